// The progress items of one photo of an import batch. Items carry the photo's source path and the batch's
// running count of photos that reached a final state; each photo ends with exactly one final item.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "bridge/records/group_photo_import.h"
#include "optimal_group_photo/face_progress.h"

namespace engine {

// Where a batch's items go; an item the app no longer takes is dropped there.
using ImportProgressSink = std::function<void(const bridge::OgpImportImageProgress& item)>;

inline constexpr std::string_view kImportFailedStage = "failed";
inline constexpr std::string_view kImportCompletedStage = "completed";

class ImportPhotoPoster {
 public:
  // `finished` is the batch's counter and must outlive the poster.
  ImportPhotoPoster(ImportProgressSink sink, std::string path, uint32_t total, std::atomic<uint32_t>& finished);

  // An item with the fraction within [0, 1] and the current finished count.
  void post_import_item(std::string_view stage, std::string_view label, double fraction) const;
  // Counts the photo as finished, then posts its item at 1.
  void final(std::string_view stage, std::string_view label) const;

  // What the face pipeline posts through: items unchanged.
  FaceProgressTicker::Poster post_adapter() const;
  // A detection report: ("faces", label, det_start + det_span × f), f within [0, 1].
  std::function<void(std::string_view label, double f)> report_adapter(FaceProgressRange range) const;

 private:
  void send(std::string_view stage, std::string_view label, double fraction, uint32_t finished) const;

  ImportProgressSink sink_;
  std::string path_;
  uint32_t total_;
  std::atomic<uint32_t>* finished_;
};

}  // namespace engine
