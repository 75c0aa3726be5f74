#include "page/component/model_download/single_model_page_parts.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include "page/component/common/view_util_dialogs.h"
#include "page/component/model_download/single_model_imports.h"
#include "page/component/model_download/single_model_readiness.h"

void SingleModelPageTasks::keep(QCoro::Task<> task) {
  std::erase_if(_tasks, [](const QCoro::Task<>& running) { return running.isReady(); });
  _tasks.push_back(std::move(task));
}

void showSingleModelInfoBar(ViewUtil& view, InfoBarSeverity severity, const QString& title, const QString& text) {
  InfoBarOptions options;
  options.content = text;
  options.title = title;
  options.severity = severity;
  view.showInfoBar(options);
}

QCoro::Task<bool> askSingleModelClose(QWidget* page, QString content) {
  ConfirmDialogOptions question;
  question.content = std::move(content);
  auto asking = ViewUtilDialogs::askConfirmation(page, QStringLiteral("确定关闭吗？"), std::move(question));
  co_return co_await asking;
}

void replaceSingleModelEmptyArea(QWidget*& area, QWidget* holder, const SingleModelEmptyAreaParts& parts,
                                 const SingleModelEmptyAreaSpec& spec) {
  const QString shows = QStringLiteral("%1 %2").arg(static_cast<int>(parts.readiness.view())).arg(spec.downloadKey);
  constexpr const char* kShows = "singleModelAreaShows";
  if (area && area->property(kShows).toString() == shows) return;
  if (area) {
    area->hide();
    area->deleteLater();
  }
  area = buildSingleModelEmptyArea(parts, spec, holder);
  area->setProperty(kShows, shows);
  holder->layout()->addWidget(area);
}

DesktopImageDropTarget* singleModelDropTarget(QWidget* content, SingleModelImports& imports,
                                              std::shared_ptr<bool> alive,
                                              DesktopImageDropTarget::TopmostProbe isTopmost, QWidget* parent) {
  return new DesktopImageDropTarget(
      content,
      [&imports, alive](std::vector<DropItem> items) -> QCoro::Task<> {
        if (!*alive) co_return;
        auto handling = imports.drop(std::move(items));
        co_await handling;
      },
      std::move(isTopmost), std::nullopt, parent);
}

QVBoxLayout* singleModelSidePanel(QWidget* parent, int width, QWidget*& panel) {
  panel = new QWidget(parent);
  panel->setObjectName(QStringLiteral("sidePanel"));
  panel->setFixedWidth(width);
  panel->setAttribute(Qt::WA_StyledBackground);
  panel->setStyleSheet(QStringLiteral("#sidePanel { background: #262626; }"));
  return new QVBoxLayout(panel);
}
