#include "face_cluster/face_avatar_batch.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "bridge/utf8.h"
#include "face_cluster/face_avatar_decode.h"
#include "image/image_dimensions.h"
#include "runtime/cached_memory.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kServiceModule = "vexilo_ai_native::face_cluster::service";

using Clock = std::chrono::steady_clock;

int64_t elapsed_ms(Clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

struct PhotoGroup {
  std::string path;
  std::vector<size_t> positions;  // ascending
};

std::vector<PhotoGroup> group_by_path(const std::vector<FaceAvatarRequest>& requests) {
  std::vector<PhotoGroup> groups;
  std::unordered_map<std::string_view, size_t> index;
  for (size_t position = 0; position < requests.size(); ++position) {
    const std::string& path = requests[position].image_path;
    const auto [found, added] = index.try_emplace(path, groups.size());
    if (added) groups.push_back({path, {}});
    groups[found->second].positions.push_back(position);
  }
  return groups;
}

// The file name for log lines, or the whole path when it has no plain one.
std::string path_label(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  if (name.empty() || name == "." || name == ".." || bridge::utf8_error(name)) return path;
  return name;
}

class AvatarBatch {
 public:
  AvatarBatch(const std::vector<FaceAvatarRequest>& requests, bool upper_body, DecodeBudget& budget,
              const FaceAvatarBatchProgressFn& progress)
      : requests_(requests),
        upper_body_(upper_body),
        budget_(budget),
        progress_(progress),
        results_(requests.size()),
        total_(static_cast<uint32_t>(std::min<size_t>(requests.size(), UINT32_MAX))) {}

  std::expected<FaceAvatarBatchResult, EngineError> run(const std::vector<PhotoGroup>& groups) {
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, groups.size(), 1),
        [&](const tbb::blocked_range<size_t>& range) {
          for (size_t g = range.begin(); g != range.end(); ++g) {
            if (context_.is_group_execution_cancelled()) return;
            if (auto done = run_group(groups[g]); !done) fail(std::move(done.error()));
          }
        },
        tbb::simple_partitioner(), context_);
    if (first_error_) return std::unexpected(std::move(*first_error_));
    return std::move(results_);
  }

 private:
  void fail(EngineError error) {
    {
      const std::lock_guard lock(error_mutex_);
      if (!first_error_) first_error_ = std::move(error);
    }
    context_.cancel_group_execution();
  }

  std::expected<void, EngineError> run_group(const PhotoGroup& group) {
    const auto started = Clock::now();
    const std::string label = path_label(group.path);
    const auto size = read_image_dimensions(group.path);
    if (!size) return std::unexpected(size.error());
    const AvatarBatchDecodePlan plan = plan_avatar_batch_decode(size->width, size->height);
    const DecodeBudgetGrant grant(plan.charge, budget_);

    uint32_t cut = 0;
    int64_t crop_sum_ms = 0;
    {
      const auto decode_started = Clock::now();
      const auto image = decode_batch_avatar_photo(group.path, size->width, size->height, plan.decode_side);
      if (!image) return std::unexpected(image.error());
      log_info(kServiceModule,
               "[avatar_batch] path file={} logical={}x{} decode_long_edge={} decoded={}x{} faces={} decode={}ms",
               label, size->width, size->height, plan.decode_side, image->width, image->height, group.positions.size(),
               elapsed_ms(decode_started));
      for (const size_t position : group.positions) {
        const auto crop_started = Clock::now();
        auto avatar = crop_face_avatar(*image, size->width, size->height, requests_[position], upper_body_);
        const int64_t crop_ms = elapsed_ms(crop_started);
        crop_sum_ms += crop_ms;
        if (avatar) {
          ++cut;
          log_info(kServiceModule, "[avatar_batch] face idx={} file={} via=batch_crop {}ms out={}B", position, label,
                   crop_ms, avatar->size());
          results_[position] = std::move(*avatar);
        } else {
          log_warn(kServiceModule, "[avatar_batch] face idx={} file={} batch_crop_err | {}", position, label,
                   avatar.error().text());
        }
        count_face_done();
      }
      log_info(kServiceModule, "[avatar_batch] path file={} crop_ok={} crop_sum={}ms path_total={}ms", label, cut,
               crop_sum_ms, elapsed_ms(started));
    }
    // The photo is gone by now, so the heap it used can go back to the system before the next one.
    release_cached_memory();
    return {};
  }

  // Items leave in counting order even when photos finish on several threads at once.
  void count_face_done() {
    const std::lock_guard lock(progress_mutex_);
    ++done_;
    if (progress_) progress_(bridge::FaceAvatarBatchProgress{done_, total_});
  }

  const std::vector<FaceAvatarRequest>& requests_;
  const bool upper_body_;
  DecodeBudget& budget_;
  const FaceAvatarBatchProgressFn& progress_;
  FaceAvatarBatchResult results_;  // each entry written by the one group that owns its position
  const uint32_t total_;
  std::mutex progress_mutex_;
  uint32_t done_ = 0;
  std::mutex error_mutex_;
  std::optional<EngineError> first_error_;
  tbb::task_group_context context_;
};

}  // namespace

std::expected<FaceAvatarBatchResult, EngineError> cut_face_avatar_batch(const std::vector<FaceAvatarRequest>& requests,
                                                                        bool upper_body, DecodeBudget& budget,
                                                                        const FaceAvatarBatchProgressFn& progress) {
  if (requests.empty()) return FaceAvatarBatchResult{};
  const auto started = Clock::now();
  const std::vector<PhotoGroup> groups = group_by_path(requests);
  log_info(kServiceModule, "[avatar_batch] start items={} unique_paths={} upper_body={}", requests.size(),
           groups.size(), upper_body);
  auto results = AvatarBatch(requests, upper_body, budget, progress).run(groups);
  if (results) {
    log_info(kServiceModule, "[avatar_batch] done items={} paths={} total={}ms", requests.size(), groups.size(),
             elapsed_ms(started));
  }
  return results;
}

std::expected<void, EngineError> run_face_avatar_batch(const std::vector<FaceAvatarRequest>& requests, bool upper_body,
                                                       DecodeBudget& budget, const FaceAvatarBatchProgressFn& progress,
                                                       FaceAvatarBatchSlot& slot) {
  auto results = cut_face_avatar_batch(requests, upper_body, budget, progress);
  if (!results) return std::unexpected(std::move(results.error()));
  return store_face_avatar_batch(slot, std::move(*results));
}

std::expected<void, EngineError> extract_face_avatars_batch(const std::vector<FaceAvatarRequest>& requests,
                                                            bool /*unused*/, bool upper_body,
                                                            ProgressSinkOf<bridge::FaceAvatarBatchProgress> progress) {
  const FaceAvatarBatchProgressFn post = [&progress](const bridge::FaceAvatarBatchProgress& item) {
    progress.add(item);
  };
  return run_face_avatar_batch(requests, upper_body, process_decode_budget(), post, last_face_avatar_batch());
}

}  // namespace engine
