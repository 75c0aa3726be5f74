// The dark theme's colours by role, as the home frame's rail and title bar use them.
#pragma once

#include <QColor>

namespace home_theme {
inline const QColor kSelectedGreen{0x00, 0xE6, 0x4B};
inline const QColor kSecondaryText{255, 255, 255, 200};
inline const QColor kTertiaryText{255, 255, 255, 139};
inline const QColor kSubtleSecondaryFill{255, 255, 255, 15};
inline const QColor kSubtleTertiaryFill{255, 255, 255, 10};
inline const QColor kSubtleTransparentFill{255, 255, 255, 0};
inline const QColor kDivider{255, 255, 255, 21};
inline constexpr QRgb kEmptyArea = 0xFF101012;
}  // namespace home_theme
