/*
 * Decodes a browser's text frame into one typed message or none. The frame is scanned for depth
 * before the JSON parser sees it, then its "type" picks the reader for the remaining members. A
 * missing or unreadable image id or mark value refuses the whole message, while an out-of-range
 * mark is clamped and a long text is cut. Unreadable package ids are left out, so a package
 * message without any list still decodes, with an empty set.
 */
#include "pick_photo/service/pp_pick_client_message.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "pick_photo/service/pp_query_values.h"

namespace {

using Json = nlohmann::json;

// Ties a message type to the member that holds its value, the field it sets and the highest value
// kept; the lowest is 0 for all of them.
struct PhotoType {
  const char* type;
  const char* valueKey;
  PpPhotoField field;
  std::int64_t max;
};

constexpr PhotoType kPhotoTypes[] = {{"setStatus", "status", PpPhotoField::Status, 1},
                                     {"setStars", "stars", PpPhotoField::Stars, 5},
                                     {"setFlag", "flag", PpPhotoField::Flag, 2},
                                     {"setRecommended", "recommended", PpPhotoField::Recommended, 1}};

std::optional<std::int64_t> member(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  return ppClientInteger(*found);
}

// Whole characters, never half of a surrogate pair.
QString cut(const QString& text, qsizetype characters) {
  // Counted in UTF-32, where a character outside the basic plane is one unit rather than the two
  // it takes in a QString.
  std::u32string wide = text.toStdU32String();
  if (static_cast<qsizetype>(wide.size()) <= characters) return text;
  wide.resize(static_cast<std::size_t>(characters));
  return QString::fromStdU32String(wide);
}

// A guest's text without control characters but line breaks and tabs: a NUL would end the stored text
// there, and the rest draw as nothing or as boxes.
QString withoutControls(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text)
    if (c.category() != QChar::Other_Control || c == u'\n' || c == u'\t') kept.append(c);
  return kept;
}

// Absent and null give none; a text loses its control characters and is cut; anything else refuses the
// message.
std::optional<std::optional<QString>> textOrNull(const Json& object, const char* key, qsizetype limit) {
  // The outer optional says whether the message stands, the inner one whether there is a text.
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::optional<QString>();
  if (!found->is_string()) return std::nullopt;
  // Controls go before the cut, so they use up none of the limit.
  return std::optional<QString>(cut(withoutControls(QString::fromStdString(found->get<std::string>())), limit));
}

std::optional<PpPickClientMessage> tagsRemark(const Json& object) {
  const std::optional<std::int64_t> imageId = member(object, "imageId");
  if (!imageId) return std::nullopt;
  const auto tags = textOrNull(object, "tags", pp_client_limits::kMaxTags);
  const auto remark = textOrNull(object, "remark", pp_client_limits::kMaxRemark);
  if (!tags || !remark) return std::nullopt;
  return PpTagsRemarkMessage{*imageId, *tags, *remark};
}

std::optional<PpPickClientMessage> photoValue(const Json& object, const PhotoType& type) {
  const std::optional<std::int64_t> imageId = member(object, "imageId");
  const std::optional<std::int64_t> value = member(object, type.valueKey);
  if (!imageId || !value) return std::nullopt;
  // 7 stars become 5, and -1 becomes 0.
  return PpPhotoValueMessage{type.field, *imageId, std::clamp<std::int64_t>(*value, 0, type.max)};
}

const Json& memberOrNull(const Json& object, const char* key) {
  // Static, because the function returns a reference that must outlive the call.
  static const Json null;
  const auto found = object.find(key);
  return found == object.end() ? null : *found;
}

}  // namespace

std::optional<std::int64_t> ppClientInteger(const Json& value) {
  if (value.is_null()) return std::nullopt;
  // is_number_integer is also true for unsigned numbers, which have their own branch for values
  // above the signed range.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto unsignedValue = value.get<std::uint64_t>();
    if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(unsignedValue);
  }
  if (value.is_number_float()) {
    // 2.9 gives 2 and -2.9 gives -2.
    const double truncated = std::trunc(value.get<double>());
    // ±2^63 are exact doubles; a number that reads as one of them (a longer literal rounds to it) or lies
    // beyond, or NaN, is outside 64 bits.
    if (!(truncated > -9223372036854775808.0 && truncated < 9223372036854775808.0)) return std::nullopt;
    return static_cast<std::int64_t>(truncated);
  }
  // A string is parsed without its quotes, which dump would have kept. Booleans, arrays and
  // objects go in as their JSON text.
  const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
  return ppDecimalInteger(QString::fromStdString(text));
}

PpPackageIds ppClientIdSet(const Json& value) {
  PpPackageIds ids;
  if (!value.is_array()) return ids;
  for (const Json& element : value)
    if (const auto id = ppClientInteger(element)) ids.insert(*id);
  return ids;
}

bool ppJsonNestsDeeperThan(const QByteArray& text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    // Brackets inside strings do not count, so {"a":"[[[["} has depth 1. A backslash keeps the
    // next character from closing the string.
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') {
      // With a limit of 4, the fifth bracket open at once ends the scan.
      if (++depth > maxDepth) return true;
    } else if (c == '}' || c == ']') --depth;
  }
  return false;
}

std::optional<PpPickClientMessage> ppDecodePickClientMessage(const QByteArray& frame) {
  if (ppJsonNestsDeeperThan(frame, pp_client_limits::kMaxDepth)) return std::nullopt;
  // With exceptions off, malformed text yields a discarded value, which is no object and is
  // refused by the next check.
  const Json object = Json::parse(frame.constData(), frame.constData() + frame.size(), nullptr, false);
  if (!object.is_object()) return std::nullopt;
  const auto type = object.find("type");
  if (type == object.end() || !type->is_string()) return std::nullopt;
  const std::string name = type->get<std::string>();
  for (const PhotoType& photoType : kPhotoTypes)
    if (name == photoType.type) return photoValue(object, photoType);
  if (name == "setTagsRemark") return tagsRemark(object);
  if (name == "setSelectedUpsellPackages") return PpSelectPackagesMessage{ppClientIdSet(memberOrNull(object, "packageIds"))};
  if (name == "confirmPick") return PpConfirmPickMessage{ppClientIdSet(memberOrNull(object, "selectedPackageIds"))};
  if (name == "revokePick") return PpRevokePickMessage{};
  return std::nullopt;
}
