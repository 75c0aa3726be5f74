/*
 * Builds the font database on first use and answers lookups from it under one mutex. The scan runs
 * with the lock held, so concurrent first callers wait for it instead of scanning twice.
 */
#include "watermark/system_fonts/system_font_registry.h"

#include "runtime/no_destructor.h"
#include "watermark/system_fonts/fontconfig_scan.h"

namespace engine {

const FontDatabase& SystemFontRegistry::database() {
  if (!database_) database_.emplace(scan_());
  return *database_;
}

std::vector<std::string> SystemFontRegistry::family_names() {
  const std::lock_guard lock(mutex_);
  return database().family_names();
}

std::optional<std::vector<uint8_t>> SystemFontRegistry::load_face_bytes(const FontQuery& query) {
  const std::lock_guard lock(mutex_);
  // Points into the database, which is never replaced once built.
  const FontFace* face = database().best_match(query);
  if (face == nullptr) return std::nullopt;
  return read_face_file(*face);
}

SystemFontRegistry& system_font_registry() {
  static NoDestructor<SystemFontRegistry> registry(scan_installed_fonts);
  return registry.get();
}

}  // namespace engine
