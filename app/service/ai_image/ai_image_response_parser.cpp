#include "service/ai_image/ai_image_response_parser.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include "service/ai_image/ai_image_api_vendor.h"

AiImageBase64Error::AiImageBase64Error() : std::runtime_error("无法解码图片数据：Base64 格式错误") {}

namespace {

std::optional<QByteArray> decodeBase64(const QString& text) {
  const QByteArray::FromBase64Result result =
      QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!result) return std::nullopt;
  return *result;
}

// Where a failure is the caller's business.
QByteArray decodeBase64OrThrow(const QString& text) {
  std::optional<QByteArray> bytes = decodeBase64(text);
  if (!bytes) throw AiImageBase64Error();
  return *bytes;
}

QString withoutWhiteSpace(QString text) {
  text.removeIf([](QChar c) { return c.isSpace(); });
  return text;
}

std::optional<QJsonObject> firstObjectOf(const QJsonValue& list) {
  if (!list.isArray() || list.toArray().isEmpty()) return std::nullopt;
  const QJsonValue first = list.toArray().first();
  if (!first.isObject()) return std::nullopt;
  return first.toObject();
}

std::optional<QByteArray> imageOfContentPart(const QJsonObject& part) {
  const QString type = aiImageJsonText(part.value(QLatin1String("type")));
  if (type == QLatin1String("image_url") && part.value(QLatin1String("image_url")).isObject()) {
    return parseAiImageFromDataUrl(aiImageJsonText(part.value(QLatin1String("image_url"))[QLatin1String("url")]));
  }
  if (type == QLatin1String("image") && part.value(QLatin1String("source")).isObject()) {
    const QString data = aiImageJsonText(part.value(QLatin1String("source"))[QLatin1String("data")]);
    if (!data.isEmpty()) return decodeBase64OrThrow(data);
  }
  return std::nullopt;
}

std::optional<QByteArray> imageOfChoices(const QJsonValue& choices) {
  const std::optional<QJsonObject> first = firstObjectOf(choices);
  if (!first || !first->value(QLatin1String("message")).isObject()) return std::nullopt;
  const QJsonValue content = first->value(QLatin1String("message"))[QLatin1String("content")];
  if (content.isString()) return parseAiImageFromText(content.toString());
  if (!content.isArray()) return std::nullopt;
  for (const QJsonValue& part : content.toArray()) {
    if (!part.isObject()) continue;
    if (std::optional<QByteArray> image = imageOfContentPart(part.toObject())) return image;
  }
  return std::nullopt;
}

std::optional<QByteArray> imageOfData(const QJsonValue& data) {
  const std::optional<QJsonObject> first = firstObjectOf(data);
  if (!first) return std::nullopt;
  const QString b64 = aiImageJsonText(first->value(QLatin1String("b64_json")));
  if (b64.isEmpty()) return std::nullopt;
  return decodeBase64OrThrow(withoutWhiteSpace(b64));
}

std::optional<QByteArray> imageOfCandidates(const QJsonValue& candidates) {
  const std::optional<QJsonObject> first = firstObjectOf(candidates);
  if (!first || !first->value(QLatin1String("content")).isObject()) return std::nullopt;
  const QJsonValue parts = first->value(QLatin1String("content"))[QLatin1String("parts")];
  if (!parts.isArray()) return std::nullopt;
  for (const QJsonValue& partValue : parts.toArray()) {
    if (!partValue.isObject()) continue;
    const QJsonObject part = partValue.toObject();
    QJsonValue inline_ = part.value(QLatin1String("inlineData"));
    if (inline_.isUndefined()) inline_ = part.value(QLatin1String("inline_data"));
    const QString data = inline_.isObject() ? aiImageJsonText(inline_[QLatin1String("data")]) : QString();
    if (!data.isEmpty()) return decodeBase64OrThrow(data);
    if (part.contains(QLatin1String("text"))) {
      if (std::optional<QByteArray> image = parseAiImageFromText(aiImageJsonText(part.value(QLatin1String("text"))))) {
        return image;
      }
    }
  }
  return std::nullopt;
}

std::optional<QByteArray> imageOfJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  if (std::optional<QByteArray> image = imageOfChoices(object.value(QLatin1String("choices")))) return image;
  if (std::optional<QByteArray> image = imageOfData(object.value(QLatin1String("data")))) return image;
  return imageOfCandidates(object.value(QLatin1String("candidates")));
}

quint32 bigEndian16(const QByteArray& bytes, qsizetype offset) {
  return (quint32(quint8(bytes[offset])) << 8) | quint8(bytes[offset + 1]);
}

quint32 bigEndian32(const QByteArray& bytes, qsizetype offset) {
  return (bigEndian16(bytes, offset) << 16) | bigEndian16(bytes, offset + 2);
}

bool isStartOfFrame(quint8 marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

std::optional<QByteArray> parseAiImageResponse(const AiImageResponseBody& body) {
  if (const auto* bytes = std::get_if<QByteArray>(&body)) return *bytes;
  if (const auto* text = std::get_if<QString>(&body)) return parseAiImageFromText(*text);
  if (const auto* json = std::get_if<QJsonValue>(&body)) return imageOfJson(*json);
  return std::nullopt;
}

std::optional<QByteArray> parseAiImageFromText(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  static const QRegularExpression dataUrl(QStringLiteral("data:image/[^;]+;base64,([A-Za-z0-9+/=\\s]+)"));
  if (const QRegularExpressionMatch match = dataUrl.match(text); match.hasMatch()) {
    return decodeBase64OrThrow(withoutWhiteSpace(match.captured(1)));
  }
  static const QRegularExpression longRun(QStringLiteral("[A-Za-z0-9+/=]{500,}"));
  if (const QRegularExpressionMatch match = longRun.match(text); match.hasMatch()) return decodeBase64(match.captured());
  return std::nullopt;
}

std::optional<QByteArray> parseAiImageFromDataUrl(const QString& text) {
  const qsizetype comma = text.indexOf(u',');
  if (!text.startsWith(QLatin1String("data:")) || comma < 0) return std::nullopt;
  return decodeBase64(text.mid(comma + 1));
}

QString aiImageFileExtension(const QByteArray& bytes) {
  if (bytes.startsWith("\xFF\xD8")) return QStringLiteral("jpg");
  if (bytes.size() >= 8 && bytes.startsWith("\x89PNG")) return QStringLiteral("png");
  if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return QStringLiteral("webp");
  return QStringLiteral("jpg");
}

std::optional<std::pair<int, int>> aiImageDimensionsFromBytes(const QByteArray& bytes) {
  if (std::optional<std::pair<int, int>> size = jpegDimensionsFromBytes(bytes)) return size;
  return pngDimensionsFromBytes(bytes);
}

std::optional<std::pair<int, int>> jpegDimensionsFromBytes(const QByteArray& bytes) {
  const qsizetype length = bytes.size();
  if (length < 4 || !bytes.startsWith("\xFF\xD8")) return std::nullopt;
  qsizetype offset = 2;
  while (offset + 9 < length) {
    if (quint8(bytes[offset]) != 0xFF) {
      ++offset;
      continue;
    }
    const quint8 marker = quint8(bytes[offset + 1]);
    if (marker == 0xD9 || marker == 0xDA || offset + 3 >= length) return std::nullopt;
    const quint32 segmentLength = bigEndian16(bytes, offset + 2);
    if (segmentLength < 2) return std::nullopt;
    if (isStartOfFrame(marker)) {
      if (offset + 8 >= length) return std::nullopt;
      const int height = int(bigEndian16(bytes, offset + 5));
      const int width = int(bigEndian16(bytes, offset + 7));
      if (width >= 1 && height > 0) return std::pair{width, height};
      return std::nullopt;
    }
    offset += segmentLength + 2;
  }
  return std::nullopt;
}

std::optional<std::pair<int, int>> pngDimensionsFromBytes(const QByteArray& bytes) {
  if (bytes.size() <= 23 || !bytes.startsWith("\x89PNG") || bytes.mid(12, 4) != "IHDR") return std::nullopt;
  const quint32 width = bigEndian32(bytes, 16);
  const quint32 height = bigEndian32(bytes, 20);
  if (width == 0 || height == 0 || width > quint32(INT_MAX) || height > quint32(INT_MAX)) return std::nullopt;
  return std::pair{int(width), int(height)};
}
