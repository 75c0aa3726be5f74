#include "utils/system_file_chooser.h"

#include <QApplication>
#include <QDebug>
#include <QPointer>
#include <QWidget>

#include "utils/chooser_type_ahead.h"
#include "utils/portal_file_chooser_wire.h"
#include "utils/widget_file_dialog.h"

namespace {

// The window the chooser goes over. The active window can be one already hidden: a chooser just closed stays
// active until the window system moves the activation, and is deleted soon after with every window it owns.
// Its nearest shown owner is the window the user is at.
QWidget* windowBehindChooser() {
  QWidget* window = QApplication::activeWindow();
  while (window != nullptr && !window->isVisible()) {
    QWidget* owner = window->parentWidget();
    window = owner != nullptr ? owner->window() : nullptr;
  }
  return window;
}

}  // namespace

SystemFileChooser::SystemFileChooser(std::function<QDBusConnection()> bus, ChooserFolderMemory memory)
    : _portal(std::move(bus)), _memory(std::move(memory)) {}

QCoro::Task<QStringList> SystemFileChooser::choose(std::shared_ptr<SystemFileChooser> chooser,
                                                   FileChooserRequest request) {
  // Before the first wait: keys typed from now on are the chooser's. The portal's dialog is another
  // program's, so what it takes ahead is only kept from the window behind.
  ChooserTypeAhead typeAhead;
  const QPointer<QWidget> window = windowBehindChooser();
  if (request.startFolder.isEmpty()) request.startFolder = chooser->_memory.recall();
  const FileChooserRequest::Kind kind = request.kind;
  auto probing = chooser->_portal.offers(kind);
  if (co_await probing) {
    const QString parent = portalParentWindow(QGuiApplication::platformName(), window ? window->internalWinId() : 0);
    auto asking = chooser->_portal.ask(request, parent);
    const PortalFileChooser::Answer answer = co_await asking;
    if (answer) {
      chooser->_memory.remember(chooserAnswerFolder(kind, *answer));
      co_return *answer;
    }
    qWarning().noquote() << QStringLiteral("桌面文件选择器失败，改用应用内对话框: ") + answer.error();
  }
  auto showing = runWidgetFileDialog(window.data(), std::move(request), &typeAhead);
  const QStringList chosen = co_await showing;
  chooser->_memory.remember(chooserAnswerFolder(kind, chosen));
  co_return chosen;
}

namespace {

FileChooserRequest chooserRequest(FileChooserRequest::Kind kind, FilePickerTypeGroup types = {},
                                  QString suggestedName = {}, QString startFolder = {}) {
  return {.kind = kind, .types = std::move(types), .suggestedName = std::move(suggestedName),
          .startFolder = std::move(startFolder)};
}

QCoro::Task<std::optional<QString>> firstChosenPath(QCoro::Task<QStringList> choosing) {
  const QStringList chosen = co_await choosing;
  if (chosen.isEmpty() || chosen.constFirst().isEmpty()) co_return std::nullopt;
  co_return chosen.constFirst();
}

}  // namespace

FilePickers fileChooserPickers(std::shared_ptr<SystemFileChooser> chooser) {
  using Kind = FileChooserRequest::Kind;
  return FilePickers{
      .pickFiles =
          [chooser](FilePickerTypeGroup group) {
            return SystemFileChooser::choose(chooser, chooserRequest(Kind::OpenFiles, std::move(group)));
          },
      .pickFolder =
          [chooser] { return firstChosenPath(SystemFileChooser::choose(chooser, chooserRequest(Kind::Folder))); },
      .pickFolderAt =
          [chooser](QString startFolder) {
            return firstChosenPath(
                SystemFileChooser::choose(chooser, chooserRequest(Kind::Folder, {}, {}, std::move(startFolder))));
          },
      .pickOpenFile =
          [chooser](FilePickerTypeGroup group) {
            return firstChosenPath(
                SystemFileChooser::choose(chooser, chooserRequest(Kind::OpenFile, std::move(group))));
          },
      .pickSavePath =
          [chooser](QString suggestedName, FilePickerTypeGroup group) {
            return firstChosenPath(SystemFileChooser::choose(
                chooser, chooserRequest(Kind::SaveFile, std::move(group), std::move(suggestedName))));
          },
  };
}
