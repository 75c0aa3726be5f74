/*
 * Offers a click target for choosing the group photo and reports a left click through the callback
 * it was given. The button watches its dashed square with an event filter and keeps the hover and
 * busy state. The square reads both back from its owner when it paints, so a change of state must
 * be followed by an update of the square.
 */
#include "group_photo_roster/page/detail/gpr_pick_group_photo_button.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Paints the dashed square; the button decides its brightness.
class DashedSquare final : public QWidget {
 public:
  DashedSquare(const GprPickGroupPhotoButton& owner, QWidget* parent) : QWidget(parent), _owner(owner) {
    setFixedSize(GprPickGroupPhotoButton::kSide, GprPickGroupPhotoButton::kSide);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool lit = _owner.hovered() && !_owner.busy();
    painter.setBrush(QColor(255, 255, 255, lit ? 20 : 8));
    painter.setPen(QPen(QColor(255, 255, 255, lit ? 150 : 80), 1, Qt::DashLine));
    // The half-pixel inset keeps the 1-pixel outline inside the widget: at side 198 the path runs
    // from 0.5 to 197.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.setPen(QPen(QColor(255, 255, 255, _owner.busy() ? 60 : 200), 2, Qt::SolidLine, Qt::RoundCap));
    // In floating point the centre of 198 × 198 is (99, 99), so the arms run from 85 to 113;
    // QRect::center would give (98, 98).
    const QPointF c = QRectF(rect()).center();
    painter.drawLine(c - QPointF(14, 0), c + QPointF(14, 0));
    painter.drawLine(c - QPointF(0, 14), c + QPointF(0, 14));
  }

 private:
  const GprPickGroupPhotoButton& _owner;
};

}  // namespace

GprPickGroupPhotoButton::GprPickGroupPhotoButton(std::function<void()> onPick, QWidget* parent)
    : QWidget(parent), _onPick(std::move(onPick)) {
  auto* column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);
  column->setSpacing(12);
  _square = new DashedSquare(*this, this);
  _square->installEventFilter(this);
  column->addWidget(_square, 0, Qt::AlignHCenter);
  auto* text = new QLabel(QStringLiteral("点击导入合照（jpg,png）"), this);
  text->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 128);"));
  column->addWidget(text, 0, Qt::AlignHCenter);
}

void GprPickGroupPhotoButton::setBusy(bool busy) {
  _busy = busy;
  _square->update();
}

bool GprPickGroupPhotoButton::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _square) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
      _hovered = event->type() == QEvent::Enter;
      _square->update();
      break;
    case QEvent::MouseButtonRelease:
      // Busy blocks the pick here as well as dimming the square. The release counts as handled
      // whichever button it was.
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !_busy && _onPick) _onPick();
      return true;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}
