// Puts a chosen PNG in place as a watermark folder's "wm_custom.png": refused when it is larger than
// 200 KiB or does not decode as a PNG, before anything is written; otherwise written beside the old image
// and renamed over it, so a failed write keeps the old image.
#pragma once

#include <QString>

#include <cstdint>
#include <expected>

#include "app_export.h"

inline constexpr std::int64_t kPpWatermarkPngMaxBytes = 204800;
inline constexpr char kPpWatermarkImageFile[] = "wm_custom.png";
inline constexpr char kPpWatermarkTooLarge[] = "PNG 大小不能超过 200KB";
inline constexpr char kPpWatermarkUnreadable[] = "PNG 图片无法读取";

// The installed file's path, or the message to show.
APP_EXPORT std::expected<QString, QString> ppInstallWatermarkPng(const QString& chosenFile, const QString& folder);
