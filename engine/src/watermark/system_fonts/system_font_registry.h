// The process's one font database, built by the first caller and never rescanned.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "watermark/system_fonts/font_database.h"

namespace engine {

class SystemFontRegistry {
 public:
  using Scan = std::function<std::vector<FontFace>()>;

  explicit SystemFontRegistry(Scan scan) : scan_(std::move(scan)) {}

  std::vector<std::string> family_names();
  // The file of the best matching face, read while the lock is held; none on a miss or a failed read.
  std::optional<std::vector<uint8_t>> load_face_bytes(const FontQuery& query);

 private:
  const FontDatabase& database();  // with mutex_ held

  Scan scan_;
  std::mutex mutex_;
  std::optional<FontDatabase> database_;
};

// The registry over the installed fonts.
SystemFontRegistry& system_font_registry();

}  // namespace engine
