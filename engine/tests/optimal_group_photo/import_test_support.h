// What the import worker and batch tests share: a sink that records the items and can act on the k-th
// one, cancelling the running imports without waiting, photo records and a small opened photo.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/records/group_photo_import.h"
#include "image/decoded_image.h"
#include "optimal_group_photo/import_photo_poster.h"
#include "runtime/face_task_registry.h"
#include "support/cancel_without_waiting.h"

namespace engine::testing {

// Items as posted, in order; `on_item` runs (outside the lock) after each one is recorded.
class ImportItemLog {
 public:
  ImportProgressSink sink() {
    return [this](const bridge::OgpImportImageProgress& item) {
      size_t count = 0;
      {
        std::lock_guard lock(mutex_);
        items_.push_back(item);
        count = items_.size();
      }
      changed_.notify_all();
      if (on_item) on_item(item, count);
    };
  }
  void clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
  }
  std::vector<bridge::OgpImportImageProgress> items() const {
    std::lock_guard lock(mutex_);
    return items_;
  }
  // Blocks until `count` items satisfy `matches`.
  void wait_for(size_t count, const std::function<bool(const bridge::OgpImportImageProgress&)>& matches) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
      size_t found = 0;
      for (const auto& item : items_) found += matches(item) ? 1 : 0;
      return found >= count;
    });
  }

  std::function<void(const bridge::OgpImportImageProgress& item, size_t count)> on_item;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<bridge::OgpImportImageProgress> items_;
};

// Marks every running import cancelled without waiting for it to end.
inline void cancel_imports_without_waiting() { cancel_tasks_without_waiting(kOgpImportTaskType); }

// A photo of a batch: its source path and, for a RAW source, its working file; no size hint.
inline bridge::OgpImportPipelineImageInput import_input(std::string path,
                                                       std::optional<std::string> working_path = std::nullopt,
                                                       std::optional<uint32_t> width = std::nullopt,
                                                       std::optional<uint32_t> height = std::nullopt) {
  bridge::OgpImportPipelineImageInput input;
  input.path = std::move(path);
  input.width_hint = width;
  input.height_hint = height;
  input.working_path = std::move(working_path);
  return input;
}

inline DecodedImage small_rgb_photo(uint32_t width, uint32_t height) {
  return DecodedImage{.width = width,
                      .height = height,
                      .layout = PixelLayout::RGB8,
                      .pixels = std::vector<uint8_t>(size_t{width} * height * 3, 128)};
}

}  // namespace engine::testing
