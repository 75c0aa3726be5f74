#include "page/component/common/reveal_or_say.h"

#include <QDir>
#include <QFileInfo>

#include "utils/view_util.h"

namespace {

QCoro::Task<> showOrSay(QPointer<QWidget> page, std::shared_ptr<ViewUtil> view, QString path, QString folder,
                        RevealAttempt attempt) {
  auto showing = attempt(path);
  const bool shown = co_await showing;
  if (shown || !page || !view) co_return;
  view->showInfoBar({filesLieInText(folder), QString(), InfoBarSeverity::Warning, std::nullopt});
}

}  // namespace

QString filesLieInText(const QString& folder) {
  return QStringLiteral("无法打开文件管理器，文件位于：") + QDir::toNativeSeparators(QDir::cleanPath(folder));
}

QCoro::Task<> revealFileOrSay(QPointer<QWidget> page, std::shared_ptr<ViewUtil> view, QString path,
                              RevealAttempt reveal) {
  const QString folder = QFileInfo(path).absolutePath();
  return showOrSay(std::move(page), std::move(view), std::move(path), folder, std::move(reveal));
}

QCoro::Task<> openFolderOrSay(QPointer<QWidget> page, std::shared_ptr<ViewUtil> view, QString folder,
                              RevealAttempt open) {
  const QString shown = folder;
  return showOrSay(std::move(page), std::move(view), std::move(folder), shown, std::move(open));
}
