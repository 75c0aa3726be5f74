#include "server/http/http_byte_range.h"

#include <algorithm>
#include <optional>

namespace {

// Up to 18 digits, so that the value and any sum below stay within 64 bits.
std::optional<std::uint64_t> decimal(const QByteArray& digits) {
  if (digits.isEmpty() || digits.size() > 18) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

struct Spec {
  std::optional<std::uint64_t> first;  // none: a suffix of `last` bytes
  std::optional<std::uint64_t> last;   // none: to the end
};

// "bytes=a-b", "bytes=a-" or "bytes=-n"; none for anything else, several ranges included.
std::optional<Spec> parseSingle(const QByteArray& field) {
  const QByteArray trimmed = field.trimmed();
  if (!trimmed.toLower().startsWith("bytes=")) return std::nullopt;
  const QByteArray spec = trimmed.mid(6).trimmed();
  if (spec.contains(',')) return std::nullopt;
  const qsizetype dash = spec.indexOf('-');
  if (dash < 0) return std::nullopt;
  const QByteArray left = spec.left(dash).trimmed();
  const QByteArray right = spec.mid(dash + 1).trimmed();
  Spec parsed;
  if (!left.isEmpty() && !(parsed.first = decimal(left))) return std::nullopt;
  if (!right.isEmpty() && !(parsed.last = decimal(right))) return std::nullopt;
  if (!parsed.first && !parsed.last) return std::nullopt;
  if (parsed.first && parsed.last && *parsed.last < *parsed.first) return std::nullopt;
  return parsed;
}

// An If-Range names the representation the client holds a part of: a strong entity tag or the date it
// was last modified, compared as sent.
bool stillMatches(const QByteArray& ifRange, const HttpAnswer& answer) {
  if (ifRange.isEmpty()) return true;
  const QByteArray wanted = ifRange.trimmed();
  if (wanted.startsWith("W/")) return false;
  if (wanted.startsWith('"')) return wanted == answer.header("ETag");
  return !answer.header("Last-Modified").isEmpty() && wanted == answer.header("Last-Modified");
}

QByteArray number(std::uint64_t value) { return QByteArray::number(static_cast<qulonglong>(value)); }

}  // namespace

HttpRangeAsk HttpRangeAsk::of(const HttpRequestView& request) {
  // Ranges are defined for GET only; a HEAD still learns that they are accepted.
  if (request.method != "GET") return {};
  return {request.header("Range"), request.header("If-Range")};
}

HttpBodyWindow applyByteRange(const HttpRangeAsk& ask, HttpAnswer& answer, std::uint64_t size) {
  const HttpBodyWindow whole{0, size};
  if (answer.status != 200) return whole;
  answer.setHeader("Accept-Ranges", "bytes");
  if (ask.range.isEmpty() || !stillMatches(ask.ifRange, answer)) return whole;
  const std::optional<Spec> spec = parseSingle(ask.range);
  if (!spec) return whole;

  HttpBodyWindow window;
  if (!spec->first) {
    const std::uint64_t suffix = std::min(*spec->last, size);
    window = {size - suffix, suffix};
  } else if (*spec->first < size) {
    const std::uint64_t last = spec->last ? std::min(*spec->last, size - 1) : size - 1;
    window = {*spec->first, last - *spec->first + 1};
  }
  if (window.length == 0) {
    answer.status = 416;
    answer.setHeader("Content-Range", "bytes */" + number(size));
    answer.body.clear();
    answer.filePath.reset();
    answer.openFile.reset();
    return {};
  }
  answer.status = 206;
  answer.setHeader("Content-Range",
                   "bytes " + number(window.first) + '-' + number(window.first + window.length - 1) + '/' + number(size));
  if (!answer.filePath && !answer.openFile)
    answer.body = answer.body.mid(static_cast<qsizetype>(window.first), static_cast<qsizetype>(window.length));
  return window;
}
