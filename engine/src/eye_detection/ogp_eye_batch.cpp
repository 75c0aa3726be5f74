/*
 * Checks the shots of a batch for closed eyes in parallel and keeps one output per input. The
 * batch normalizes the threshold, announces the total, lets the workers run check_one_shot and
 * stores the outputs once they have all finished. The workers share two atomic counters and the
 * progress stream, while each writes only its own output element. A shot that fails is recorded in
 * its output and does not stop the others.
 */
#include "eye_detection/ogp_eye_batch.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "eye_detection/eye_result_slots.h"
#include "face/eyes/eye_service_log.h"
#include "face/eyes/service.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr const char* kStage = "ogp_eye_batch";

bridge::OgpEyeBatchOutput failed_shot(const std::string& path, std::string error) {
  bridge::OgpEyeBatchOutput output;
  output.image_path = path;
  output.error = std::move(error);
  return output;
}

}  // namespace

bridge::ClusterProgress ogp_eye_batch_progress_item(uint64_t done, uint64_t total, std::string message) {
  const double quotient = static_cast<double>(done) / static_cast<double>(total);
  // 3 of 4 gives 0.75. 0 / 0 is NaN and must be caught before std::min; a positive count over 0 is
  // infinity, which the minimum turns into 1.
  const double fraction = std::isnan(quotient) ? 1.0 : std::min(quotient, 1.0);
  return {kStage, std::min(done, total), total, fraction, std::move(message)};
}

void emit_ogp_eye_batch_progress(const ProgressSink& stream, uint64_t done, uint64_t total, std::string message) {
  stream.add(ogp_eye_batch_progress_item(done, total, std::move(message)));
}

bridge::OgpEyeBatchOutput check_one_shot(const bridge::OgpEyeBatchInput& input, uint64_t total, float threshold,
                                         OgpEyeBatchCounters& counters, const ProgressSink& stream) {
  // fetch_add returns the count before the addition, so the + 1 gives this shot its own number,
  // starting at 1. The number follows the order in which workers start, not the input order.
  const uint64_t started = counters.started.fetch_add(1) + 1;
  // The item's counts use the finished shots, so starting a shot does not move the bar; only the
  // message names the started one.
  emit_ogp_eye_batch_progress(stream, counters.done.load(), total,
                              fmt::format("正在检测第 {} 张照片是否闭眼",
                                          format_progress_count(std::min(started, total), total)));
  auto judged = eye_state_for_face_boxes(input.image_path, input.face_boxes, nullptr, threshold);
  bridge::OgpEyeBatchOutput output;
  if (judged) {
    output = {input.image_path, std::move(judged->eye_state), std::move(judged->min_open_per_face),
              std::move(judged->closed_per_face), std::nullopt};
  } else {
    const std::string error = judged.error().text();
    log_warn(kEyeServiceLogModule, "[ogp] eye batch 单张失败 {}: {}", input.image_path, error);
    output = failed_shot(input.image_path, error);
  }
  // Failed shots count as done too, so the count still reaches the total. Counting and sending are
  // separate steps, so items from parallel shots can arrive out of order.
  const uint64_t done = counters.done.fetch_add(1) + 1;
  emit_ogp_eye_batch_progress(stream, done, total,
                              fmt::format("已完成 {} 张闭眼检测", format_progress_count(done, total)));
  return output;
}

std::expected<void, EngineError> detect_ogp_eye_state_batch(const std::vector<bridge::OgpEyeBatchInput>& inputs,
                                                            const ProgressSink& stream, float threshold) {
  threshold = normalize_closed_threshold(threshold);
  const uint64_t total = inputs.size();
  if (inputs.empty()) {
    // An empty list is stored, so a later take finds this batch's result and not that of an
    // earlier one.
    auto stored = last_ogp_eye_batch().store({});
    if (!stored) return stored;
    stream.add(bridge::ClusterProgress{kStage, 0, 0, 1.0, "无照片可检查"});
    return {};
  }
  stream.add(bridge::ClusterProgress{kStage, 0, total, 0.0, fmt::format("共 {} 张照片要检测闭眼", total)});

  // Sized before the loop, so that workers assign to separate elements without a lock and the
  // vector never reallocates under them.
  std::vector<bridge::OgpEyeBatchOutput> outputs(inputs.size());
  OgpEyeBatchCounters counters;
  tbb::parallel_for(tbb::blocked_range<size_t>(0, inputs.size()), [&](const tbb::blocked_range<size_t>& range) {
    for (size_t i = range.begin(); i != range.end(); ++i) {
      outputs[i] = check_one_shot(inputs[i], total, threshold, counters, stream);
    }
  });
  return last_ogp_eye_batch().store(std::move(outputs));
}

}  // namespace engine
