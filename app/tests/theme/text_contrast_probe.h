// How well a text stands out from what lies behind it, measured in the rendered window.
#pragma once

#include <QRect>
#include <QString>

#include <vector>

class QWidget;

namespace theme_test {

// A text to measure: the widget that draws it and where it lies.
struct TextSpot {
  QString name;
  QWidget* owner = nullptr;  // shows the text
  QRect area;                // where the text lies, in the owner's coordinates
  double required = 4.5;     // the least contrast it needs
  // Whose colours the text is drawn in, when not the owner's: a pop-up's or an embedded field's container.
  // Its texts and its children's are hidden for the bare picture.
  QWidget* colouredBy = nullptr;
};

inline constexpr double kTextContrast = 4.5;
// Placeholders and disabled controls step back, and still need this much.
inline constexpr double kSteppedBackContrast = 3.0;

// The whole widget; the contrast needed follows whether it is enabled.
TextSpot wholeWidgetSpot(const QString& name, QWidget* widget);

struct MeasuredContrast {
  double ratio = 1.0;  // 1 when no text shows
  int textPixels = 0;  // pixels the text changes
};

MeasuredContrast measureTextContrast(const TextSpot& spot);

// Every visible label, field and button with text under `root`, each its own spot; placeholders and
// disabled widgets need the lesser contrast.
std::vector<TextSpot> textSpotsUnder(QWidget& root);

}  // namespace theme_test
