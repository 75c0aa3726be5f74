// Finding the edited image in an AI image service's answer, whatever its shape: an images answer with
// Base64 fields, a chat completion with image parts or a data URL inside its text, or a generate-content
// answer with inline data. Also the type and pixel size of image bytes, read from their first bytes.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

#include "app_export.h"

// An answer body: none, raw bytes, text, or JSON already decoded.
using AiImageResponseBody = std::variant<std::monostate, QByteArray, QString, QJsonValue>;

// Malformed Base64 where an answer promised an image; the caller's attempt fails with it.
class APP_EXPORT AiImageBase64Error : public std::runtime_error {
 public:
  AiImageBase64Error();
};

// Throws AiImageBase64Error for malformed Base64 in "b64_json", inline data, an image part's source data
// or a data URL found inside a text; every other unreadable answer gives none.
APP_EXPORT std::optional<QByteArray> parseAiImageResponse(const AiImageResponseBody& body);
APP_EXPORT std::optional<QByteArray> parseAiImageFromText(const QString& text);
// Everything after the first "," of a "data:" text, decoded; none when that fails.
APP_EXPORT std::optional<QByteArray> parseAiImageFromDataUrl(const QString& text);

// "jpg", "png" or "webp" (anything unknown is "jpg").
APP_EXPORT QString aiImageFileExtension(const QByteArray& bytes);
// Width and height.
APP_EXPORT std::optional<std::pair<int, int>> aiImageDimensionsFromBytes(const QByteArray& bytes);
APP_EXPORT std::optional<std::pair<int, int>> jpegDimensionsFromBytes(const QByteArray& bytes);
APP_EXPORT std::optional<std::pair<int, int>> pngDimensionsFromBytes(const QByteArray& bytes);
