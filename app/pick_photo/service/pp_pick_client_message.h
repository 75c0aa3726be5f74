// The messages a browser sends on a pick connection, decoded from one text frame: a JSON object nested at
// most four deep, its integers read leniently (numbers truncated, decimal texts parsed, nothing outside
// 64 bits), and every value brought into its range before anything is stored: status 0..1, stars 0..5,
// flag 0..2, recommended 0..1, tags at most 512 and a remark at most 140 characters.
#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <variant>

#include "app_export.h"
#include "pick_photo/service/pp_pick_quota.h"

namespace pp_client_limits {
inline constexpr int kMaxDepth = 4;
inline constexpr qsizetype kMaxTags = 512;
inline constexpr qsizetype kMaxRemark = 140;  // the remark box's limit
}  // namespace pp_client_limits

enum class PpPhotoField { Status, Stars, Flag, Recommended };

struct APP_EXPORT PpPhotoValueMessage {
  PpPhotoField field = PpPhotoField::Status;
  std::int64_t imageId = 0;
  std::int64_t value = 0;  // within the field's range
  bool operator==(const PpPhotoValueMessage&) const = default;
};

struct APP_EXPORT PpTagsRemarkMessage {
  std::int64_t imageId = 0;
  std::optional<QString> tags;
  std::optional<QString> remark;
  bool operator==(const PpTagsRemarkMessage&) const = default;
};

struct APP_EXPORT PpSelectPackagesMessage {
  PpPackageIds packageIds;
  bool operator==(const PpSelectPackagesMessage&) const = default;
};

struct APP_EXPORT PpConfirmPickMessage {
  PpPackageIds selectedPackageIds;
  bool operator==(const PpConfirmPickMessage&) const = default;
};

struct APP_EXPORT PpRevokePickMessage {
  bool operator==(const PpRevokePickMessage&) const = default;
};

using PpPickClientMessage =
    std::variant<PpPhotoValueMessage, PpTagsRemarkMessage, PpSelectPackagesMessage, PpConfirmPickMessage, PpRevokePickMessage>;

// None for a frame that is no JSON object, nests too deep, has an unknown type or misses a value it needs.
APP_EXPORT std::optional<PpPickClientMessage> ppDecodePickClientMessage(const QByteArray& frame);

// `_asInt`: an integer as it is, a number truncated toward zero, any other value's text parsed as a decimal
// integer; none for null, a failed parse or a value outside 64 bits.
APP_EXPORT std::optional<std::int64_t> ppClientInteger(const nlohmann::json& value);
// An array's readable elements without duplicates; empty for anything else.
APP_EXPORT PpPackageIds ppClientIdSet(const nlohmann::json& value);
// Whether brackets outside strings nest deeper than `maxDepth`; a cheap scan before any parse.
APP_EXPORT bool ppJsonNestsDeeperThan(const QByteArray& text, int maxDepth);
