/*
 * Builds a photo's JSON by appending to the caller's buffer, so what is already in it stays and
 * the caller supplies whatever separates one object from the next. Keys come as ready literals
 * with their punctuation, numbers go through to_chars, and texts are quoted and escaped run by
 * run.
 */
#include "pick_photo/service/pp_photo_json_text.h"

#include <array>
#include <charconv>
#include <cstddef>

namespace {

template <std::size_t N>
void appendLiteral(QByteArray& text, const char (&literal)[N]) {
  // N counts the literal's closing NUL, which must not reach the text.
  text.append(literal, N - 1);
}

void appendInteger(QByteArray& text, std::int64_t value) {
  // The longest value, the lowest 64-bit one, takes 20 characters with its sign, so to_chars
  // cannot run out of room and its error code is not looked at.
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  text.append(digits.data(), end - digits.data());
}

// Valid UTF-8 in (QString's own conversion gives nothing else), so only the bytes below 0x20, quotes and
// backslashes change: the short escapes where JSON has one, else \u00xx in lower-case hex.
void appendQuoted(QByteArray& text, const QString& value) {
  static constexpr char kHex[] = "0123456789abcdef";
  const QByteArray utf8 = value.toUtf8();
  text.append('"');
  // Start of the run not yet copied; plain bytes are appended a whole run at a time, when an
  // escape or the end is reached.
  qsizetype plainFrom = 0;
  for (qsizetype i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    text.append(utf8.constData() + plainFrom, i - plainFrom);
    plainFrom = i + 1;
    switch (byte) {
      case '"': appendLiteral(text, "\\\""); break;
      case '\\': appendLiteral(text, "\\\\"); break;
      case '\b': appendLiteral(text, "\\b"); break;
      case '\f': appendLiteral(text, "\\f"); break;
      case '\n': appendLiteral(text, "\\n"); break;
      case '\r': appendLiteral(text, "\\r"); break;
      case '\t': appendLiteral(text, "\\t"); break;
      default: {
        const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
        text.append(escape, sizeof escape);
      }
    }
  }
  // The bytes after the last escape, or the whole text when nothing needed one.
  text.append(utf8.constData() + plainFrom, utf8.size() - plainFrom);
  text.append('"');
}

void appendTextOrNull(QByteArray& text, const std::optional<QString>& value) {
  if (value) appendQuoted(text, *value);
  else appendLiteral(text, "null");
}

template <std::size_t N>
void appendField(QByteArray& text, const char (&key)[N], std::int64_t value) {
  appendLiteral(text, key);
  appendInteger(text, value);
}

}  // namespace

void ppAppendPhotoJson(QByteArray& text, const PpImage& photo) {
  appendField(text, "{\"id\":", photo.id);
  appendLiteral(text, ",\"name\":");
  appendQuoted(text, photo.name);
  appendField(text, ",\"width\":", photo.width);
  appendField(text, ",\"height\":", photo.height);
  appendField(text, ",\"status\":", photo.status);
  appendField(text, ",\"stars\":", photo.stars);
  appendField(text, ",\"flag\":", photo.flag);
  appendField(text, ",\"recommended\":", photo.recommended);
  appendLiteral(text, ",\"tags\":");
  appendTextOrNull(text, photo.tags);
  appendLiteral(text, ",\"remark\":");
  appendTextOrNull(text, photo.remark);
  text.append('}');
}
