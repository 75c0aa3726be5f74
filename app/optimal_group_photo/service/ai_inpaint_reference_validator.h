// Checks on the reference photos of an AI repaint: size, format by signature, count and total size by preset.
// Each message starts with the file's display name.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "service/ai_image/ai_image_model_preset.h"

inline constexpr std::int64_t kAiInpaintReferenceTotalMaxBytes = 41'943'040;  // presets other than image2
inline constexpr int kAiInpaintReferenceMaxCount = 15;

APP_EXPORT std::int64_t aiInpaintReferenceMaxBytesFor(AiImageModelPreset preset);
// "50MB" or "15MB".
APP_EXPORT QString aiInpaintReferenceMaxMbLabel(AiImageModelPreset preset);
// JPEG, PNG or WebP by their first bytes.
APP_EXPORT bool aiInpaintReferenceFormatSupported(const QByteArray& bytes);
APP_EXPORT std::optional<QString> validateAiInpaintReferenceBytes(const QByteArray& bytes, const QString& path,
                                                                  AiImageModelPreset preset);
// Reads the length and the first 16 bytes only.
APP_EXPORT std::optional<QString> validateAiInpaintReferenceFile(const QString& path, AiImageModelPreset preset);
// The first message of the files, then the total size for presets other than image2.
APP_EXPORT std::optional<QString> validateAiInpaintReferencePathList(const QStringList& paths,
                                                                     AiImageModelPreset preset);

struct APP_EXPORT OgpAiInpaintReferenceFilterResult {
  QStringList accepted;
  QStringList rejected;  // messages
};

// Newly chosen paths, at most maxCount accepted; repeated and empty ones are skipped without a message.
APP_EXPORT OgpAiInpaintReferenceFilterResult filterAiInpaintReferencePaths(const QStringList& candidates, int maxCount,
                                                                           AiImageModelPreset preset);
// "参考图总体积超过 40MB，请减少张数或压缩图片".
APP_EXPORT QString aiInpaintReferenceTotalTooLargeMessage();
