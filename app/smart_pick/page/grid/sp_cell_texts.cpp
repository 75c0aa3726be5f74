/*
 * Turns a text, a style and a width into a measured line, and keeps the result in a cache that
 * later calls copy from.
 */
#include "smart_pick/page/grid/sp_cell_texts.h"

#include <QTextLayout>

namespace {

// `text` on one line, measured over the fonts its glyphs come from.
SpCellLine measuredLine(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  QTextOption oneLine;
  oneLine.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(oneLine);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e6);
  layout.endLayout();
  return {.text = QStaticText(text), .advance = line.naturalTextWidth(), .ascent = line.ascent(), .height = line.height()};
}

}  // namespace

QFont spPixelFont(int pixels, QFont::Weight weight) {
  QFont font;
  font.setPixelSize(pixels);
  font.setWeight(weight);
  return font;
}

// The order follows SpCellTextStyle (name, detail, chip), whose value is the index into the array.
SpCellTexts::SpCellTexts()
    : _styles{{{spPixelFont(10, QFont::DemiBold), QFontMetricsF(spPixelFont(10, QFont::DemiBold))},
               {spPixelFont(9, QFont::Normal), QFontMetricsF(spPixelFont(9, QFont::Normal))},
               {spPixelFont(11, QFont::Normal), QFontMetricsF(spPixelFont(11, QFont::Normal))}}} {
  // Lines are inserted at the default cost of 1, so the maximum cost is a number of lines.
  _lines.setMaxCost(kMaxLines);
}

SpCellLine SpCellTexts::line(SpCellTextStyle style, const QString& text, double width) {
  const Key key{style, text, width};
  if (const SpCellLine* kept = _lines.object(key)) return *kept;
  SpCellLine laidOut = measuredLine(text, font(style));
  // Measuring is cheaper than eliding, so the text is cut only when it does not fit.
  if (width >= 0 && laidOut.advance > width) {
    // Measured again so that the advance and heights describe the cut text; the key still holds
    // the full one.
    laidOut = measuredLine(metrics(style).elidedText(text, Qt::ElideRight, width), font(style));
  }
  // Plain text is set before preparing, or a file name that looks like markup could be laid out as
  // rich text.
  laidOut.text.setTextFormat(Qt::PlainText);
  laidOut.text.prepare(QTransform(), font(style));
  // The cache gets its own copy, so the returned line stays valid after an eviction.
  _lines.insert(key, new SpCellLine(laidOut));
  return laidOut;
}
