/*
 * Builds the presentation as a column of labels, picture and button, and wraps it in a scroll area
 * inside a common dialog. A click starts the run() coroutine, which marks itself busy, awaits the
 * action and then restores the button. Where the action leads is left to the caller, who supplies
 * it.
 */
#include "page/home/title_bar/official_site_redirect_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "page/component/common/common_dialog.h"
#include "page/home/title_bar/cloud_carousel.h"

RemotePickCloudTabContent::RemotePickCloudTabContent(std::function<QCoro::Task<>()> action, QWidget* parent,
                                                     std::shared_ptr<AppClock> clock)
    : QWidget(parent), _action(std::move(action)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(15, 0, 15, 0);
  column->setSpacing(12);
  auto* headline = new QLabel(QStringLiteral("选片、交付、收款，一站完成!"), this);
  headline->setStyleSheet(QStringLiteral("color: white; font-size: 28pt; font-weight: 600;"));
  column->addWidget(headline, 0, Qt::AlignHCenter);
  auto* line = new QLabel(QStringLiteral("客户随时在线选片，照片交付方式灵活多样"), this);
  line->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.5);"));
  column->addWidget(line, 0, Qt::AlignHCenter);
  _carousel = new CloudCarousel(std::move(clock), this);
  column->addWidget(_carousel);
  _button = new QPushButton(QStringLiteral("打开「墨岚册」"), this);
  _button->setFixedSize(200, 40);
  _button->setCursor(Qt::PointingHandCursor);
  _button->setStyleSheet(QStringLiteral("QPushButton { background: #00E64B; color: black; border-radius: 4px; }"));
  column->addWidget(_button, 0, Qt::AlignHCenter);
  // The returned task is dropped: a QCoro task starts at once and runs on without its handle.
  connect(_button, &QPushButton::clicked, this, [this] { run(); });
}

QCoro::Task<> RemotePickCloudTabContent::run() {
  // An empty function counts as nothing to do, since calling it would throw.
  if (_running || !_action) co_return;
  QPointer<RemotePickCloudTabContent> self = this;
  _running = true;
  const QString label = _button->text();
  _button->setText(QStringLiteral("…"));
  co_await _action();
  // The widget may have been deleted during the wait, so no member may be touched before this
  // check.
  if (!self) co_return;
  _running = false;
  _button->setText(label);
}

std::unique_ptr<QWidget> makeOfficialSiteRedirectDialog(std::function<QCoro::Task<>()> openSite) {
  auto scroll = std::make_unique<QScrollArea>();
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the inset follow the viewport's width, from which the picture takes its height: 800 less
  // margins of 40 and 30 leaves at most 730, so about 411 high.
  scroll->setWidgetResizable(true);
  auto* inset = new QWidget;
  auto* layout = new QVBoxLayout(inset);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->addWidget(new RemotePickCloudTabContent(std::move(openSite), inset));
  scroll->setWidget(inset);
  CommonDialogOptions options;
  options.width = 800;
  options.height = 720;
  options.showHeader = false;
  options.backgroundColor = QColor(0xFF18181A);
  options.showBorder = true;
  options.showClose = true;
  return std::make_unique<CommonDialog>(std::move(options), std::move(scroll));
}
