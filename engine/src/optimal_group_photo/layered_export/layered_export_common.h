// What the layered PSD and the material pack exports share: their argument check, the long-side limit, the
// names of replaced faces, the base photo brought to the export size, and whole-file writes.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "live_portrait/export_base.h"
#include "runtime/engine_error.h"

namespace engine {

// The writer's side limit, also the long side of an export asked for at full size.
inline constexpr uint32_t kLayeredExportMaxSide = 30000;

// A progress fraction of an export.
using ExportReportFn = std::function<void(double fraction)>;

// "layer_names 长度 {names} 与 ops {ops} 不一致" when the counts differ.
std::expected<void, EngineError> check_layer_name_count(size_t names, size_t ops);

// 0 and anything at or above the limit give the limit.
uint32_t layered_export_long_side(uint32_t max_long_side);

// The name at `index` when there is one and it is not empty, else "人物" and index + 1.
std::string replaced_face_label(std::span<const std::string> names, size_t index);

struct OpenedExportBase {
  ExportBase base;        // at the export size, with its scale over the opened photo
  uint32_t opened_width;  // the opened photo's size
  uint32_t opened_height;
};

// Whether the export base is the opened photo itself, unscaled, so that it can stand in for its file.
bool export_base_is_opened_photo(const OpenedExportBase& opened);

// The photo opened and brought to the export's long side; the opener's error unchanged.
std::expected<OpenedExportBase, EngineError> open_export_base(const std::string& base_path, uint32_t max_long_side);

// Creates the file's missing folders (their error is the system's text), then writes the bytes beside the
// path and renames them over it: "创建 {path}" with the system's text as cause when that fails, so no half
// file is ever left at the path.
std::expected<void, EngineError> write_whole_export_file(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace engine
