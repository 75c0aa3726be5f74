/*
 * Draws the seed pill and opens its thanks panel when the pointer enters. The panel is a child of
 * the top-level window, not of the badge, and deletes itself. The badge watches it through a
 * QPointer that turns null on deletion, which is what lets a later entry open a new panel. The
 * panel's text comes from seedThanksText, turned into rich text here.
 */
#include "page/home/title_bar/title_bar_seed_badge.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "page/component/common/popup_placement.h"
#include "page/component/icon_font/icon_font.h"
#include "page/home/title_bar/title_bar_rules.h"

namespace {
const QString kSeedGreen = QStringLiteral("#00E64B");

// The thanks panel: closes itself when the pointer leaves it or on Escape.
class SeedThanksFlyout : public QFrame {
 public:
  SeedThanksFlyout(std::optional<qint64> seedDay, QWidget* window) : QFrame(window) {
    setObjectName(QStringLiteral("seedThanks"));
    setStyleSheet(QStringLiteral("#seedThanks { background: #2B2B2E; border: 1px solid rgba(255,255,255,0.1);"
                                 " border-radius: 8px; }"));
    setMaximumWidth(TitleBarSeedBadge::kFlyoutMaxWidth);
    // Key presses go to the focused widget, so the panel must be able to take focus for Escape to
    // reach it.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    auto* head = new QHBoxLayout;
    head->addWidget(new IconFont(IconNames::zhongzi, 14, kSeedGreen, this));
    auto* title = new QLabel(QStringLiteral("尊贵的种子用户"), this);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 12pt; font-weight: 600;"));
    head->addWidget(title, 1);
    column->addLayout(head);
    auto* rule = new QFrame(this);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.08); border: none;"));
    column->addWidget(rule);
    auto* thanks = new QLabel(seedThanksHtml(seedDay), this);
    thanks->setObjectName(QStringLiteral("seedThanksText"));
    thanks->setWordWrap(true);
    thanks->setTextFormat(Qt::RichText);
    thanks->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.68); font-size: 12pt;"));
    column->addWidget(thanks);
  }

 protected:
  void leaveEvent(QEvent* event) override {
    // Deletion is deferred to the event loop because this handler is still running in the object
    // and calls the base class next.
    deleteLater();
    QFrame::leaveEvent(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      deleteLater();
      return;
    }
    QFrame::keyPressEvent(event);
  }
};
}  // namespace

QString seedThanksHtml(std::optional<qint64> seedDay) {
  QString html;
  for (const ThanksSpan& span : seedThanksText(seedDay)) {
    // Each part is escaped because the label reads the result as rich text; only the highlighted
    // part gets markup.
    html += span.highlighted
                ? QStringLiteral("<span style=\"color:#00E64B; font-weight:600\">%1</span>").arg(span.text.toHtmlEscaped())
                : span.text.toHtmlEscaped();
  }
  return html;
}

TitleBarSeedBadge::TitleBarSeedBadge(std::optional<qint64> seedDay, QWidget* parent)
    : QWidget(parent), _seedDay(seedDay) {
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 8, 0);
  row->setSpacing(3);
  row->addWidget(new IconFont(IconNames::zhongzi, 14, kSeedGreen, this));
  auto* label = new QLabel(QStringLiteral("种子"), this);
  label->setObjectName(QStringLiteral("seedLabel"));
  label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.78); font-size: 10pt; font-weight: 500;"));
  row->addWidget(label);
}

TitleBarSeedBadge::~TitleBarSeedBadge() {
  // The window owns the panel, so it would outlive the badge. The pointer is null if the panel has
  // already gone.
  if (_flyout) _flyout->deleteLater();
}

void TitleBarSeedBadge::enterEvent(QEnterEvent* event) {
  _hovered = true;
  update();
  showFlyout();
  QWidget::enterEvent(event);
}

// Only the pill's look changes here. The panel stays open so that the pointer can move across the
// gap into it; its own leave event closes it.
void TitleBarSeedBadge::leaveEvent(QEvent* event) {
  _hovered = false;
  update();
  QWidget::leaveEvent(event);
}

void TitleBarSeedBadge::showFlyout() {
  // Non-null until the panel is really destroyed, so an entry while its deletion is pending opens
  // nothing.
  if (_flyout) return;
  QWidget* host = window();
  auto* flyout = new SeedThanksFlyout(_seedDay, host);
  // The panel needs its final size before the placement below can use it.
  flyout->adjustSize();
  // The badge's rectangle is mapped into the window's coordinates, because the panel is positioned
  // relative to that parent.
  flyout->move(popupTopLeftAtAnchor(QRect(mapTo(host, QPoint(0, 0)), size()), flyout->size(), kFlyoutGap, host->rect()));
  flyout->show();
  flyout->raise();
  _flyout = flyout;
  ++_opened;
}

void TitleBarSeedBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(255, 255, 255, _hovered ? 51 : 36), 1));
  painter.setBrush(QColor(255, 255, 255, _hovered ? 23 : 15));
  // The half-pixel inset centres the 1-pixel pen inside the widget, so the border is not cut off
  // at the edges.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kHeight / 2.0, kHeight / 2.0);
}
