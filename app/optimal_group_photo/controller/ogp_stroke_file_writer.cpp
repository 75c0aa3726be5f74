/*
 * Lets the newest request for a file win: every write or deletion must first claim the path with
 * its generation under the lock, and one that comes too late returns success untouched.
 */
#include "optimal_group_photo/controller/ogp_stroke_file_writer.h"

#include "utils/app_file_system.h"

bool OgpStrokeFileWriter::_claim(const QString& path, std::uint64_t generation) {
  // A path seen first starts at 0, and issued generations start at 1, so its first request passes.
  std::uint64_t& newest = _newestWritten[path];
  if (generation <= newest) return false;
  // Also when the write then fails: an older list must not land after a newer one was asked for.
  newest = generation;
  return true;
}

std::expected<void, QString> OgpStrokeFileWriter::write(const QString& path, std::uint64_t generation,
                                                        const std::vector<OgpRetouchStroke>& strokes) {
  std::lock_guard lock(_mutex);
  if (!_claim(path, generation)) return {};
  return ogpSaveCloneStampStrokes(path, strokes);
}

std::expected<void, QString> OgpStrokeFileWriter::remove(const QString& path) {
  // Numbered before waiting for the lock: strokes numbered after this call outrank the deletion
  // even if they are written first.
  const std::uint64_t generation = nextGeneration();
  std::lock_guard lock(_mutex);
  if (!_claim(path, generation)) return {};
  AppFileSystem& fileSystem = AppFileSystem::current();
  if (!fileSystem.exists(path)) return {};
  auto removed = fileSystem.removeFile(path);
  if (!removed) return std::unexpected(removed.error().message());
  return {};
}
