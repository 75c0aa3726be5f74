/*
 * Turns two shared unit counters into one progress item, or into nothing when the item would tell
 * the app nothing new. A caller advances a counter and then reports; the report reads both
 * counters, locks the gate, works out position, text and fraction, and compares them with the last
 * posted item. The gate's state changes only when an item is posted, and the lock is held through
 * the post.
 */
#include "face_cluster/preprocess/detection_progress.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "bridge/records/cluster.h"
#include "runtime/cluster_progress_post.h"
#include "runtime/lock_or_recover.h"

namespace engine {
namespace {

// The two weights add up to 1, so two full counters fill the detection stage's share of the bar.
constexpr double kDetectionUnitsWeight = 0.55;
constexpr double kEmbeddingUnitsWeight = 0.45;
constexpr double kMinFractionStep = 0.00005;

// A total of 0 is read as 1 to avoid dividing by zero; a counter past its total still gives 1.
double share(uint64_t done, uint64_t total) {
  return std::min(static_cast<double>(done) / static_cast<double>(std::max<uint64_t>(total, 1)), 1.0);
}

uint64_t saturating_add(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

struct ProgressLine {
  uint64_t current = 0;
  uint64_t total = 0;
  std::string text;
  // Used only for the duplicate check; the posted item carries current and total.
  uint64_t sub_done = 0;
  uint64_t sub_total = 0;
};

ProgressLine describe(uint64_t photo, uint64_t photos, std::optional<TilePosition> tile,
                      std::optional<ProgressMessage> message) {
  if (message && message->total == 0) return {photo, photos, std::move(message->text), message->done, 0};
  // An own total of 1 matches neither message case, so a 1/1 message falls through to the tile or
  // photo text.
  if (message && message->total >= 2) {
    return {std::min(message->done, message->total), message->total, std::move(message->text), message->done,
            message->total};
  }
  if (tile && tile->count > 1) {
    return {photo, photos, fmt::format("正在处理 {} / {} 张，{} / {} 分块", photo, photos, tile->index, tile->count)};
  }
  return {photo, photos, fmt::format("正在处理 {} / {} 张", photo, photos)};
}

// True when the item would show the app nothing new.
bool is_redundant(const DetectionGateState& last, const ProgressLine& line, double fraction) {
  const bool same_counts =
      line.sub_total == 0 || (line.sub_done == last.last_done && line.sub_total == last.last_total);
  // The step is measured from the last posted fraction, so skipped small advances add up until one
  // passes.
  return line.text == last.last_message && same_counts && !(fraction > last.last_fraction + kMinFractionStep);
}

}  // namespace

uint64_t progress_units_total(uint64_t image_count) {
  return image_count > std::numeric_limits<uint64_t>::max() / kProgressUnitsPerImage
             ? std::numeric_limits<uint64_t>::max()
             : image_count * kProgressUnitsPerImage;
}

void report_detection_progress(DetectionProgress& progress, std::optional<TilePosition> tile,
                               std::optional<ProgressMessage> message) {
  const uint64_t a = progress.detection_units.load();
  const uint64_t b = progress.embedding_units.load();
  const uint64_t photos = std::max<uint64_t>(progress.image_count, 1);
  if (photos > 1) {
    // Several photos run at once: one photo's windows or faces would interleave with another's counts.
    tile.reset();
    message.reset();
  }
  auto gate = lock_or_recover(progress.gate, "detection_progress_gate");
  // Counters read by another thread a moment earlier may be behind what was posted: the bar never goes back.
  const double fraction =
      std::max(gate->last_fraction, kDetectionStageShare * (kDetectionUnitsWeight * share(a, progress.units_total) +
                                                            kEmbeddingUnitsWeight * share(b, progress.units_total)));
  // A photo is worth 1000 units in each counter, hence 2000 here. With 3 photos, a = 2000 and b =
  // 1000 give 3000 / 2000 + 1 = 2; when all 6000 are in, 4 is capped to 3.
  const uint64_t reached = std::min(saturating_add(a, b) / (2 * kProgressUnitsPerImage) + 1, photos);
  const uint64_t photo = std::max(gate->last_photo, reached);
  ProgressLine line = describe(photo, photos, tile, std::move(message));
  if (is_redundant(*gate, line, fraction)) return;
  gate->last_message = line.text;
  gate->last_fraction = fraction;
  gate->last_done = line.sub_done;
  gate->last_total = line.sub_total;
  gate->last_photo = photo;
  // Posted under the gate, so items reach the app in the order the gate admitted them.
  progress.sink.add(bridge::ClusterProgress{"detecting", line.current, line.total, fraction, std::move(line.text)});
}

}  // namespace engine
