/*
 * Stacks a hand-painted box above a caption and turns a left click on the box into a menu with two
 * entries. The box keeps its own hover flag, paints itself from it and passes the global position
 * of a tap to the button, which opens the menu there through its flyout controller. The entries
 * run the callbacks the button was constructed with.
 */
#include "page/component/common/ogp_pick_image_button.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"

namespace {

// The dotted box: border and ground brighter while the pointer is over it; a release inside it taps.
class DottedBox final : public QWidget {
 public:
  DottedBox(std::function<void(QPoint)> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
    setFixedSize(OgpPickImageButton::kBoxSide, OgpPickImageButton::kBoxSide);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("pickImageBox"));
  }
  bool hovered() const { return _hovered; }

 protected:
  void enterEvent(QEnterEvent*) override { _setHovered(true); }
  void leaveEvent(QEvent*) override { _setHovered(false); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Qt delivers the release to the widget that got the press, even when the pointer has left it
    // since. The rectangle test therefore drops a press that was dragged off the box.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      _onTap(event->globalPosition().toPoint());
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen strokes half its width on each side of the path. The inset turns the 198 px box into a
    // 194 px frame, so the outer half of the 2 px border stays inside the widget and is not
    // clipped.
    const QRectF frame = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, _hovered ? 0.10f : 0.05f));
    painter.drawRoundedRect(frame, 4, 4);
    // Flat caps: square ones would grow each dash by the pen width and close the gaps.
    QPen dots(QBrush(QColor::fromRgbF(1, 1, 1, _hovered ? 0.80f : 0.30f)), 2, Qt::CustomDashLine, Qt::FlatCap);
    dots.setDashPattern({2, 1});  // dashes of 4 and gaps of 2 at a width of 2
    painter.setPen(dots);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 4, 4);
    // The add icon of size 24.
    const QPointF centre = QRectF(rect()).center();
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, _hovered ? 0.9f : 0.6f), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre - QPointF(12, 0), centre + QPointF(12, 0));
    painter.drawLine(centre - QPointF(0, 12), centre + QPointF(0, 12));
  }

 private:
  void _setHovered(bool hovered) {
    _hovered = hovered;
    update();
  }
  std::function<void(QPoint)> _onTap;
  bool _hovered = false;
};

}  // namespace

OgpPickImageButton::OgpPickImageButton(OgpPickImageActions actions, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(20);
  _box = new DottedBox([this](QPoint globalPos) { showPickMenu(globalPos); }, this);
  column->addWidget(_box, 0, Qt::AlignHCenter);
  _caption = new QLabel(QStringLiteral("点击导入照片"), this);
  _caption->setAlignment(Qt::AlignHCenter);
  _caption->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;")
                              .arg(QColor::fromRgba(app_style::kSecondaryText).name(QColor::HexArgb)));
  column->addWidget(_caption, 0, Qt::AlignHCenter);
}

// The menu is anchored to the box, a child that QWidget's destructor deletes after this body.
// Closing it here happens while the box still exists.
OgpPickImageButton::~OgpPickImageButton() { _flyout.dismissIfOpen(); }

// The cast holds because only the constructor sets _box, and it stores a DottedBox there.
bool OgpPickImageButton::isHovered() const { return static_cast<const DottedBox*>(_box)->hovered(); }

void OgpPickImageButton::showPickMenu(QPoint globalPos) {
  if (!_box->isVisible() || _box->width() <= 0 || _box->height() <= 0) return;
  MenuItem folder;
  folder.text = QStringLiteral("选择文件夹");
  folder.onPressed = _actions.selectFolder;
  MenuItem photos;
  photos.text = QStringLiteral("选择照片");
  photos.onPressed = _actions.selectPhotos;
  _flyout.showMenu(_box, globalPos, {folder, photos}, {.barrierColor = QColor(0, 0, 0, 26)});
}
