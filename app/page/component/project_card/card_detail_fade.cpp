#include "page/component/project_card/card_detail_fade.h"

#include <QPalette>
#include <algorithm>

#include "page/component/project_card/card_glyphs.h"

namespace {

void fadePaletteText(QWidget& widget, double opacity) {
  QPalette palette = widget.palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      QColor colour = palette.color(group, role);
      colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
      palette.setColor(group, role, colour);
    }
  }
  widget.setPalette(palette);
}

}  // namespace

void fadeCardDetails(QWidget& details, double opacity) {
  const double kept = std::clamp(opacity, 0.0, 1.0);
  // Children inherit the faded palette unless they set their own. Those are faded first, deepest first, so
  // that none is faded twice: once faded, their roles are their own and no longer follow their parent's.
  const QList<QWidget*> children = details.findChildren<QWidget*>();
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    if ((*child)->testAttribute(Qt::WA_SetPalette)) fadePaletteText(**child, kept);
    if (auto* glyph = qobject_cast<CardGlyphWidget*>(*child)) glyph->setOpacity(glyph->opacity() * kept);
  }
  fadePaletteText(details, kept);
  if (auto* glyph = qobject_cast<CardGlyphWidget*>(&details)) glyph->setOpacity(glyph->opacity() * kept);
}
