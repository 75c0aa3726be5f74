/*
 * Turns the steps of one photo into progress items and sends them to the batch's sink. Ordinary
 * items only read the shared finished counter, while the final item raises it, so final must be
 * called once per photo.
 */
#include "optimal_group_photo/import_photo_poster.h"

#include <algorithm>
#include <utility>

namespace engine {

ImportPhotoPoster::ImportPhotoPoster(ImportProgressSink sink, std::string path, uint32_t total,
                                     std::atomic<uint32_t>& finished)
    : sink_(std::move(sink)), path_(std::move(path)), total_(total), finished_(&finished) {}

void ImportPhotoPoster::post_import_item(std::string_view stage, std::string_view label, double fraction) const {
  send(stage, label, std::clamp(fraction, 0.0, 1.0), finished_->load());
}

void ImportPhotoPoster::final(std::string_view stage, std::string_view label) const {
  // fetch_add returns the old value, hence the + 1: with 2 photos finished before, this item
  // carries 3, and two photos ending together get different counts.
  send(stage, label, 1.0, finished_->fetch_add(1) + 1);
}

FaceProgressTicker::Poster ImportPhotoPoster::post_adapter() const {
  // The poster is captured by copy, so the function may outlive this object, though not the
  // batch's counter.
  return [poster = *this](std::string_view stage, std::string_view label, double fraction) {
    poster.post_import_item(stage, label, fraction);
  };
}

std::function<void(std::string_view label, double f)> ImportPhotoPoster::report_adapter(
    FaceProgressRange range) const {
  return [poster = *this, range](std::string_view label, double f) {
    // With det_start 0.2 and det_span 0.3, f = 0.5 posts 0.35; f = 1.4 is clamped to 1 and posts
    // 0.5.
    poster.post_import_item(kFacesStage, label, range.det_start + range.det_span * std::clamp(f, 0.0, 1.0));
  };
}

void ImportPhotoPoster::send(std::string_view stage, std::string_view label, double fraction,
                             uint32_t finished) const {
  sink_(bridge::OgpImportImageProgress{.image_path = path_,
                                       .state = std::string(stage),
                                       .label = std::string(label),
                                       .progress = fraction,
                                       .total = total_,
                                       .finished = finished});
}

}  // namespace engine
