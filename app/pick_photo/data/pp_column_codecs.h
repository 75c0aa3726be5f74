// Encodings of the pick columns that hold JSON or colours.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <set>

#include "app_export.h"

namespace pp_codecs {

inline constexpr std::int64_t kOpaqueWhite = 4294967295;

// Chosen package ids: "[2,5,9]" in ascending order; the empty set is NULL.
APP_EXPORT std::optional<QString> encodePackageIds(const std::set<std::int64_t>& ids);
// NULL, empty or malformed text, a non-array, or any element that is not a number within the 64-bit
// range gives the empty set; fractions are truncated.
APP_EXPORT std::set<std::int64_t> decodePackageIds(const std::optional<QString>& text);

// Service lines: a JSON array of strings, UTF-8 as is; the empty list is NULL.
APP_EXPORT std::optional<QString> encodeServices(const QStringList& services);
// NULL, empty or malformed text or a non-array gives the empty list; other elements take their text form.
APP_EXPORT QStringList decodeServices(const std::optional<QString>& text);

// wm_text_color in its text form: NULL or anything but a whole 64-bit integer reads as opaque white.
APP_EXPORT std::int64_t decodeTextColor(const std::optional<QString>& text);

}  // namespace pp_codecs
