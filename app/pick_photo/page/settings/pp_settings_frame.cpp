#include "pick_photo/page/settings/pp_settings_frame.h"

#include <QFrame>
#include <QScrollArea>

#include "page/component/common/common_dialog.h"

std::unique_ptr<CommonDialog> ppSettingsFrame(int width, int height, std::unique_ptr<QWidget> content) {
  CommonDialogOptions options;
  options.width = width;
  options.height = height;
  options.expand = true;
  options.showHeader = false;
  options.backgroundColor = QColor(0xFF18181A);
  options.showBorder = true;
  auto frame = std::make_unique<CommonDialog>(std::move(options), std::move(content));
  // The frame only caps its width: without a floor it shrinks to its content's hint and cuts off the rows
  // that are laid out for the full width.
  frame->setMinimumWidth(width);
  return frame;
}

QCoro::Task<> ppOpenSettingsFrame(QWidget* context, int width, int height, std::unique_ptr<QWidget> content) {
  co_await showCommonDialog(context, ppSettingsFrame(width, height, std::move(content)));
}

void ppFitSettingsFrame(QWidget* content, int height) {
  for (QWidget* up = content->parentWidget(); up; up = up->parentWidget()) {
    if (auto* frame = qobject_cast<CommonDialog*>(up)) {
      frame->setFixedHeight(height);
      return;
    }
  }
}

QWidget* ppScrollingSettingsTab(std::unique_ptr<QWidget> content, QMargins spacing) {
  auto* area = new QScrollArea;
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The dialog's own background shows through.
  area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  area->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  content->setAttribute(Qt::WA_TranslucentBackground);
  content->setContentsMargins(spacing);
  area->setWidget(content.release());
  return area;
}

void ppShowSettingsBar(const std::shared_ptr<ViewUtil>& view, InfoBarSeverity severity, const QString& content) {
  if (!view) return;
  InfoBarOptions options;
  options.content = content;
  options.severity = severity;
  view->showInfoBar(options);
}
