#include "pick_photo/service/pp_wm_revision.h"

#include <QByteArray>

namespace {

constexpr std::uint64_t kOffsetBasis = 14695981039346656037ULL;
constexpr std::uint64_t kPrime = 1099511628211ULL;

void mix(std::uint64_t& hash, const QByteArray& bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= kPrime;
  }
}

// Each value ends with a separator, and a null text is a byte no text value starts with, so that
// neighbouring values cannot trade characters.
QByteArray field(std::int64_t value) { return QByteArray::number(static_cast<qlonglong>(value)) + '\x1f'; }
QByteArray field(const std::optional<QString>& text) { return (text ? 't' + text->toUtf8() : QByteArray("n")) + '\x1f'; }

}  // namespace

std::int64_t ppWmRevision(const PpPickOptions& settings) {
  std::uint64_t hash = kOffsetBasis;
  mix(hash, field(settings.wmEnabled));
  mix(hash, field(settings.wmType));
  mix(hash, field(settings.wmLayout));
  mix(hash, field(settings.wmGridIndex));
  mix(hash, field(settings.wmOpacity));
  mix(hash, field(settings.wmText));
  mix(hash, field(settings.wmTextColor));
  mix(hash, field(settings.wmImageFile));
  return static_cast<std::int64_t>(hash & static_cast<std::uint64_t>(kPpWmRevisionMask));
}
