// The 106 dense landmark points of a face as stored in landmarks_106_json: a compact JSON array of 106
// [x, y] pairs in photo pixels. Anything else reads as no points and is stored as NULL.
#pragma once

#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

#include "app_export.h"

inline constexpr std::size_t kOgpLandmark106Count = 106;

APP_EXPORT std::optional<QString> encodeOgpLandmarks106(const std::optional<std::vector<QPointF>>& points);
// None for NULL, empty or broken text, another count, or any element that is not two numbers.
APP_EXPORT std::optional<std::vector<QPointF>> decodeOgpLandmarks106(const std::optional<QString>& text);
