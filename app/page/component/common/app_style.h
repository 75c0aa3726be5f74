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
inline constexpr int kCornerRadius = 8;
}  // namespace app_style

// Object names the style sheet styles.
namespace app_style_names {
inline constexpr char kFilledButton[] = "filledButton";
inline constexpr char kPlainButton[] = "plainButton";
inline constexpr char kDialogTitle[] = "dialogTitle";
inline constexpr char kDialogBody[] = "dialogBody";
}  // namespace app_style_names

// The style sheet of the whole app; the host sets it on the application once.
APP_EXPORT QString appStyleSheet();
