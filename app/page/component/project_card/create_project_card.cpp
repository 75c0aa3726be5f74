/*
 * Builds two push buttons for starting a project, each handing its click to a callback given at
 * construction. The card takes its measures from a cell or from fixed numbers, and both ways meet
 * in one private constructor that lays out icon and text. The dashed square places its icon by
 * hand and has no visible text. Both read the hover state anew at each paint and keep no copy of
 * it.
 */
#include "page/component/project_card/create_project_card.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "page/component/common/shared_drawn_picture.h"
#include "page/component/project_card/card_glyphs.h"
#include "page/component/project_card/card_text_label.h"
#include "page/component/project_card/card_sizes.h"

namespace {

const QColor kCardFill(255, 255, 255, 13);
const QColor kCardFillHovered(255, 255, 255, 26);

}  // namespace

// Only the cell's width scales the contents: at 300 wide, over the base of 200, the icon is 36,
// the gap 15 and the text 21 pixels.
CreateProjectCard::CreateProjectCard(QSizeF cell, std::function<void()> onClick, QWidget* parent)
    : CreateProjectCard(Look{cell, 24 * cell.width() / project_card_sizes::kBaseWidth,
                             10 * cell.width() / project_card_sizes::kBaseWidth,
                             project_card_sizes::px(14 * cell.width() / project_card_sizes::kBaseWidth)},
                        std::move(onClick)) {
  // The private constructor takes no parent, so the card joins its parent only here.
  setParent(parent);
}

std::unique_ptr<CreateProjectCard> CreateProjectCard::fixedSize(std::function<void()> onClick) {
  constexpr double side = project_card_sizes::kFixedSide;
  return std::unique_ptr<CreateProjectCard>(
      new CreateProjectCard(Look{QSizeF(side, side), 24, 10, std::nullopt}, std::move(onClick)));
}

CreateProjectCard::CreateProjectCard(const Look& look, std::function<void()> onClick) {
  setFixedSize(look.size.toSize());
  setCursor(Qt::PointingHandCursor);
  // Makes Qt repaint the button when the pointer enters or leaves; paintEvent relies on that to
  // switch fills.
  setAttribute(Qt::WA_Hover);
  setAccessibleName(QStringLiteral("创建项目"));
  auto* column = new QVBoxLayout(this);
  column->setSpacing(project_card_sizes::px(look.spacing));
  // This stretch and the one at the end share the spare height, keeping icon and text centred.
  column->addStretch();
  auto* plus = new CardGlyphWidget(CardGlyph::Plus, look.iconSize, Qt::white, this);
  column->addWidget(plus, 0, Qt::AlignHCenter);
  _label = new CardTextLabel(QStringLiteral("创建项目"), this);
  _label->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (look.fontPixelSize) {
    QFont font = _label->font();
    font.setPixelSize(*look.fontPixelSize);
    _label->setFont(font);
  }
  column->addWidget(_label, 0, Qt::AlignHCenter);
  column->addStretch();
  connect(this, &QAbstractButton::clicked, this, [onClick = std::move(onClick)] {
    if (onClick) onClick();
  });
}

void CreateProjectCard::paintEvent(QPaintEvent*) {
  const bool hovered = underMouse();
  // The drawing reads only the hover state and the box, so nothing particular to one card enters
  // the picture.
  const QPixmap ground = sharedDrawnPicture(
      QStringLiteral("create_project_card"), hovered ? 1 : 0, size(), devicePixelRatioF(),
      [hovered](QPainter& painter, const QRectF& box) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath rounded;
        rounded.addRoundedRect(box, 4, 4);
        painter.fillPath(rounded, hovered ? kCardFillHovered : kCardFill);
      });
  QPainter(this).drawPixmap(QPointF(0, 0), ground);
}

DashedCreateSquare::DashedCreateSquare(std::function<void()> onClick, QWidget* parent) : QAbstractButton(parent) {
  setFixedSize(kSide, kSide);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setAccessibleName(QStringLiteral("点击创建项目"));
  auto* plus = new CardGlyphWidget(CardGlyph::Plus, 32, QColor(255, 255, 255, 179), this);
  plus->move((kSide - plus->width()) / 2, (kSide - plus->height()) / 2);
  connect(this, &QAbstractButton::clicked, this, [onClick = std::move(onClick)] {
    if (onClick) onClick();
  });
}

void DashedCreateSquare::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool hovered = underMouse();
  QPainterPath box;
  // The half-pixel inset keeps the whole 1-pixel outline inside the widget; on the bare edge, half
  // its width would be cut off.
  box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  painter.fillPath(box, hovered ? QColor(255, 255, 255, 20) : QColor(255, 255, 255, 8));
  QPen dashes(hovered ? QColor(255, 255, 255, 153) : QColor(255, 255, 255, 77), 1);
  // Dash lengths count in pen widths: with a pen of 1, 4 pixels drawn and 2 left open.
  dashes.setDashPattern({4, 2});
  painter.setPen(dashes);
  painter.drawPath(box);
}
