// The lines of text the grid's cells draw (file names, sizes, issue chips), laid out once and kept by their
// text, style and the width they must fit, so that a cell painted again only places the glyphs laid out
// before. A line that does not fit its width is kept cut with an ellipsis. What is kept is found by the text
// itself, so a renamed or changed photo finds its new line, never the old one.
#pragma once

#include <QCache>
#include <QFont>
#include <QFontMetricsF>
#include <QStaticText>
#include <QString>

#include <array>

#include "app_export.h"

// The font of the cells' texts: sized in pixels, so that a cell looks the same at every screen's scale.
APP_EXPORT QFont spPixelFont(int pixels, QFont::Weight weight = QFont::Normal);

enum class SpCellTextStyle { name, detail, chip };

struct SpCellLine {
  QStaticText text;    // drawn from its top: the line's ascent above its baseline
  double advance = 0;  // the width of the text shown, cut or not
  // Over every font its glyphs come from (a fallback font's for CJK text is taller than the style's own).
  double ascent = 0;
  double height = 0;
};

class APP_EXPORT SpCellTexts {
 public:
  static constexpr int kMaxLines = 20000;  // a few kilobytes each at most

  SpCellTexts();

  const QFont& font(SpCellTextStyle style) const { return _styles[index(style)].font; }
  const QFontMetricsF& metrics(SpCellTextStyle style) const { return _styles[index(style)].metrics; }
  // `text` in `style`, cut with an ellipsis when wider than `width` (no limit when negative).
  SpCellLine line(SpCellTextStyle style, const QString& text, double width = -1);
  int keptLines() const { return _lines.size(); }

 private:
  struct Style {
    QFont font;
    QFontMetricsF metrics;
  };
  struct Key {
    SpCellTextStyle style;
    QString text;
    double width;
    bool operator==(const Key&) const = default;
  };
  friend size_t qHash(const Key& key, size_t seed) {
    return qHashMulti(seed, static_cast<int>(key.style), key.text, key.width);
  }
  static std::size_t index(SpCellTextStyle style) { return static_cast<std::size_t>(style); }

  std::array<Style, 3> _styles;
  QCache<Key, SpCellLine> _lines;
};
