#include "page/component/model_download/single_model_page_parts.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>

#include "page/component/common/view_util_dialogs.h"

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
  if (area) {
    area->hide();
    area->deleteLater();
  }
  area = buildSingleModelEmptyArea(parts, spec, holder);
  holder->layout()->addWidget(area);
}
