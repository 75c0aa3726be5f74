/*
 * Builds a narrow vertical strip of four icon buttons on a dark rounded panel. The constructor
 * moves each callback of the given actions into its own button, so a click runs the callback
 * directly and the column itself keeps none of them. Two glyphs come from the icon font and two
 * from drawnGlyph. The buttons have no background until hovered, so the panel drawn by paintEvent
 * shows through behind them.
 */
#include "jigsaw/page/jigsaw_action_column.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "page/component/icon_font/icon_font.h"

namespace {

// Together with the 5 px margins left and right this fills the column exactly: 30 + 2 * 5 = 40 =
// kWidth, so the values must change together.
constexpr int kButtonSide = 30;

// The swap and delete glyphs drawn as lines: the toolkit's own icon font is not installed here.
QPixmap drawnGlyph(bool swap, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Coordinates are fractions of the side, so the shapes scale with it; the 1.4 pen width does
  // not.
  const double s = size;
  if (swap) {
    p.drawLine(QPointF(s * 0.15, s * 0.35), QPointF(s * 0.85, s * 0.35));
    p.drawLine(QPointF(s * 0.65, s * 0.15), QPointF(s * 0.85, s * 0.35));
    p.drawLine(QPointF(s * 0.85, s * 0.65), QPointF(s * 0.15, s * 0.65));
    p.drawLine(QPointF(s * 0.35, s * 0.85), QPointF(s * 0.15, s * 0.65));
  } else {
    p.drawRect(QRectF(s * 0.25, s * 0.3, s * 0.5, s * 0.6));
    p.drawLine(QPointF(s * 0.15, s * 0.3), QPointF(s * 0.85, s * 0.3));
    p.drawLine(QPointF(s * 0.4, s * 0.15), QPointF(s * 0.6, s * 0.15));
  }
  return pixmap;
}

QPushButton* actionButton(const QPixmap& glyph, const QString& name, std::function<void()> act, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setFixedSize(kButtonSide, kButtonSide);
  button->setIcon(QIcon(glyph));
  button->setIconSize(glyph.size());
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent}"
                                       "QPushButton:hover{background:rgba(255,255,255,25);border-radius:4px}"));
  // An empty callback is allowed: the click then does nothing.
  QObject::connect(button, &QPushButton::clicked, parent, [act = std::move(act)] {
    if (act) act();
  });
  return button;
}

}  // namespace

JigsawActionColumn::JigsawActionColumn(JigsawPhotoActions actions, QWidget* parent) : QWidget(parent) {
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(5, 5, 5, 5);
  column->setSpacing(5);
  column->addWidget(actionButton(IconFont::render(IconNames::zuoyoufanzhuan_huaban_1, QStringLiteral("white"), 18),
                                 QStringLiteral("flipHorizontal"), std::move(actions.flipHorizontal), this));
  column->addWidget(actionButton(IconFont::render(IconNames::chuizhifanzhuan_huaban_1, QStringLiteral("white"), 18),
                                 QStringLiteral("flipVertical"), std::move(actions.flipVertical), this));
  column->addWidget(actionButton(drawnGlyph(true, 16), QStringLiteral("replace"), std::move(actions.replace), this));
  column->addWidget(actionButton(drawnGlyph(false, 16), QStringLiteral("remove"), std::move(actions.remove), this));
  // The preview places the column with move() and no layout, so it must take its own height here:
  // 4 * 30 + 3 * 5 + 2 * 5 = 145.
  adjustSize();
}

void JigsawActionColumn::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The translucent panel is shifted 2 px right and down and the opaque one is painted over it,
  // which leaves a shadow edge on the right and bottom only.
  painter.setBrush(QColor(0, 0, 0, 77));
  painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, 0, 0), 4, 4);
  painter.setBrush(QColor::fromRgba(0xFF232326));
  painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, -2, -2), 4, 4);
}
