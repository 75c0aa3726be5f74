// Default names of scene groups: "场景" followed by a Chinese numeral (场景一, 场景二, ...).
#pragma once

#include <QString>

#include <cstdint>

#include "app_export.h"

// 零 for 0 or less, the Chinese numeral for 1 to 99, decimal digits from 100 on.
APP_EXPORT QString fcChineseNumeral(std::int64_t n);
APP_EXPORT QString fcSceneDefaultName(std::int64_t n);
