// The colours of the app's dark theme and its one style sheet, which every page and dialog shares.
#pragma once

#include <QColor>
#include <QString>

#include "app_export.h"

namespace app_style {
inline constexpr QRgb kAccentGreen = 0xFF2BC87F;
inline constexpr QRgb kDialogBackground = 0xFF272729;
inline constexpr QRgb kHeaderBackground = 0xFF232326;
inline constexpr QRgb kBorder = 0xFF3B3B3B;
inline constexpr QRgb kInfoBarBackground = 0xFF2C2C2E;
inline constexpr QRgb kText = 0xFFFFFFFF;
inline constexpr QRgb kSecondaryText = 0xB3FFFFFF;
inline constexpr QRgb kButtonBackground = 0xFF3A3A3C;
// The palette's further colours: the page behind everything, text fields and lists, and the texts that
// step back (placeholders, disabled controls).
inline constexpr QRgb kPageBackground = 0xFF101012;
// The accent darkened for selections: white text stays readable on it, as it does not on the accent.
inline constexpr QRgb kSelection = 0xFF1B7D4F;
inline constexpr QRgb kInputBackground = 0xFF1C1C1E;
inline constexpr QRgb kPlaceholderText = 0x80FFFFFF;
inline constexpr QRgb kDisabledText = 0x73FFFFFF;
// The edge of a check box: against the page and the dialogs at 3:1 at least, as a control's edge needs.
inline constexpr QRgb kCheckBoxEdge = 0xFF8A8A8E;
inline constexpr QRgb kDisabledCheckBoxEdge = 0xFF4A4A4E;
inline constexpr QRgb kControlLight = 0xFF5A5A5C;
inline constexpr QRgb kControlMidlight = 0xFF48484A;
inline constexpr QRgb kShadow = 0xFF000000;
inline constexpr int kCornerRadius = 8;

// `colour` with its alpha set to `opacity` (0..1).
inline QColor withOpacity(QColor colour, double opacity) {
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

// The colour as a style sheet writes it (#AARRGGBB).
inline QString styleSheetColour(QRgb rgba) { return QColor::fromRgba(rgba).name(QColor::HexArgb); }

// The size of text no widget sizes for itself.
inline constexpr int kDefaultTextPixelSize = 14;
}  // namespace app_style

// Object names the style sheet styles.
namespace app_style_names {
inline constexpr char kFilledButton[] = "filledButton";
inline constexpr char kPlainButton[] = "plainButton";
inline constexpr char kDialogTitle[] = "dialogTitle";
inline constexpr char kDialogBody[] = "dialogBody";
}  // namespace app_style_names

// The style sheet of the whole app, for what its palette (app_theme.h) cannot say: the object names above,
// the menus' shapes, the tool tips' frame, and scroll areas that show the surface they lie on. The host sets
// both on the application once.
APP_EXPORT QString appStyleSheet();
