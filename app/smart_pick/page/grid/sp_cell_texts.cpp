#include "smart_pick/page/grid/sp_cell_texts.h"

#include <QTextLayout>

namespace {

QFont pixelFont(int pixels, QFont::Weight weight) {
  QFont font;
  font.setPixelSize(pixels);
  font.setWeight(weight);
  return font;
}

}  // namespace

SpCellTexts::SpCellTexts()
    : _styles{{{pixelFont(10, QFont::DemiBold), QFontMetricsF(pixelFont(10, QFont::DemiBold))},
               {pixelFont(9, QFont::Normal), QFontMetricsF(pixelFont(9, QFont::Normal))},
               {pixelFont(11, QFont::Normal), QFontMetricsF(pixelFont(11, QFont::Normal))}}} {
  _lines.setMaxCost(kMaxLines);
}

SpCellLine SpCellTexts::line(SpCellTextStyle style, const QString& text, double width) {
  const Key key{style, text, width};
  if (const SpCellLine* kept = _lines.object(key)) return *kept;
  const QFontMetricsF& measure = metrics(style);
  // Measuring is cheaper than eliding, so the text is cut only when it does not fit.
  const double advance = measure.horizontalAdvance(text);
  const bool fits = width < 0 || advance <= width;
  SpCellLine laidOut{.text = QStaticText(fits ? text : measure.elidedText(text, Qt::ElideRight, width)),
                     .advance = advance};
  if (!fits) laidOut.advance = measure.horizontalAdvance(laidOut.text.text());
  QTextLayout layout(laidOut.text.text(), font(style));
  layout.beginLayout();
  const QTextLine measured = layout.createLine();
  layout.endLayout();
  laidOut.ascent = measured.ascent();
  laidOut.height = measured.height();
  laidOut.text.setTextFormat(Qt::PlainText);
  laidOut.text.prepare(QTransform(), font(style));
  _lines.insert(key, new SpCellLine(laidOut));
  return laidOut;
}
