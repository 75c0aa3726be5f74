#include "text_contrast_probe.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <functional>

#include "wcag_contrast.h"

namespace theme_test {
namespace {

// The text's contrast is the third-highest of its pixels: a glyph's core has many pixels at the full
// contrast, while one or two stray pixels cannot carry a text that does not show.
constexpr int kProbeRankedPixel = 3;

// Makes the owner's texts transparent for as long as it lives. A widget's own style sheet wins over every
// other rule for it, and colour alone moves nothing.
class HiddenTexts {
 public:
  explicit HiddenTexts(QWidget& owner) : _owner(owner), _sheet(owner.styleSheet()) {
    // A sheet of bare declarations is for the widget itself; written as a rule it can take another one.
    const QString rules = _sheet.contains(QLatin1Char('{')) ? _sheet : QStringLiteral("* { %1 }").arg(_sheet);
    owner.setStyleSheet(rules + QStringLiteral("\n* { color: transparent; selection-color: transparent; }"));
  }
  ~HiddenTexts() { _owner.setStyleSheet(_sheet); }
  HiddenTexts(const HiddenTexts&) = delete;
  HiddenTexts& operator=(const HiddenTexts&) = delete;

 private:
  QWidget& _owner;
  QString _sheet;
};

QImage probePicture(QWidget& window) { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

TextSpot wholeWidgetSpot(const QString& name, QWidget* widget) {
  return TextSpot{name, widget, widget->rect(), widget->isEnabled() ? kTextContrast : kSteppedBackContrast};
}

// The window is rendered as it is and again with the spot's texts transparent, nothing else changed. The
// pixels that differ in the spot's area are the text's, and in the second picture the same pixels show
// what lies behind the text, whatever it is (a fill, a gradient, a selection). Each such pixel gives a
// contrast of text over its own background; anti-aliased edges give less than the glyphs' cores. A text
// drawn in its background's colour changes no pixel and measures 1.
MeasuredContrast measureTextContrast(const TextSpot& spot) {
  QWidget* window = spot.owner->window();
  const QImage shown = probePicture(*window);
  QImage bare;
  {
    const HiddenTexts hidden(spot.colouredBy != nullptr ? *spot.colouredBy : *spot.owner);
    bare = probePicture(*window);
  }
  const qreal scale = shown.devicePixelRatio();
  const QRect inWindow(spot.owner->mapTo(window, spot.area.topLeft()), spot.area.size());
  const QRect area =
      QRect((inWindow.topLeft() * scale), inWindow.size() * scale).intersected(shown.rect()).intersected(bare.rect());
  std::vector<double> ratios;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb text = shown.pixel(x, y);
      const QRgb behind = bare.pixel(x, y);
      if (text != behind) ratios.push_back(contrastRatio(QColor(text), QColor(behind)));
    }
  }
  MeasuredContrast measured;
  measured.textPixels = static_cast<int>(ratios.size());
  if (ratios.size() < static_cast<std::size_t>(kProbeRankedPixel)) return measured;
  std::nth_element(ratios.begin(), ratios.begin() + (kProbeRankedPixel - 1), ratios.end(), std::greater<>());
  measured.ratio = ratios[kProbeRankedPixel - 1];
  return measured;
}

std::vector<TextSpot> textSpotsUnder(QWidget& root) {
  std::vector<TextSpot> spots;
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(&root)) continue;
    QString text;
    double required = widget->isEnabled() ? kTextContrast : kSteppedBackContrast;
    if (const auto* label = qobject_cast<QLabel*>(widget)) {
      text = label->text();
    } else if (const auto* button = qobject_cast<QAbstractButton*>(widget)) {
      text = button->text();
    } else if (const auto* field = qobject_cast<QLineEdit*>(widget)) {
      text = field->text();
      if (text.isEmpty()) {
        text = field->placeholderText();
        required = kSteppedBackContrast;
      }
    }
    if (text.isEmpty()) continue;
    spots.push_back(
        TextSpot{QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), text), widget,
                 widget->rect(), required});
  }
  return spots;
}

}  // namespace theme_test
