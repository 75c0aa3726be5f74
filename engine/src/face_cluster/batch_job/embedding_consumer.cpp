/*
 * Takes prepared photos off the channel one at a time, runs the embedder on each face and collects
 * one record per photo. Both entry points share the loop in `consume` and differ only in the
 * ConsumerReports object they pass: BatchReports feeds timing and progress units,
 * TargetPersonReports posts an item after each photo. The loop and embed_photo call these hooks at
 * fixed points, so moving a call changes what is measured or shown. The reports objects hold
 * references, and live on the stack of the entry point until the loop has ended.
 */
#include "face_cluster/batch_job/embedding_consumer.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "face/recognition/face_recognition.h"
#include "runtime/cluster_progress_post.h"
#include "runtime/face_task_registry.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kEmbeddingConsumerLogModule = "vexilo_ai_native::face_cluster::embedding_consumer";

using Clock = std::chrono::steady_clock;

// What differs between the two jobs' consumers.
class ConsumerReports {
 public:
  virtual ~ConsumerReports() = default;
  // The hooks do nothing by default, so each job overrides just the ones it reports. A new hook
  // added this way leaves the other job unchanged.
  virtual void channel_waited(Clock::duration) {}
  virtual void face_embedded(Clock::duration /*took*/, bool /*succeeded*/) {}
  virtual void face_done(uint64_t /*share*/) {}
  virtual void photo_without_faces_done() {}
  virtual void photo_done(uint64_t /*photos_done*/) {}
};

class BatchReports final : public ConsumerReports {
 public:
  BatchReports(PipelineTiming& timing, DetectionProgress& progress) : timing_(timing), progress_(progress) {}
  void channel_waited(Clock::duration waited) override { timing_.add_elapsed(PipelineStage::channel_wait, waited); }
  void face_embedded(Clock::duration took, bool succeeded) override {
    timing_.add_elapsed(PipelineStage::embedding, took);
    if (succeeded) timing_.add_count(PipelineCount::faces_embedded);
  }
  void face_done(uint64_t share) override { add_units(share); }
  void photo_without_faces_done() override { add_units(kProgressUnitsPerImage); }

 private:
  void add_units(uint64_t units) {
    // Relaxed order is enough to keep the sum exact, but it doesn't order other memory; don't use
    // this counter to signal that other data is ready.
    progress_.embedding_units.fetch_add(units, std::memory_order_relaxed);
    report_detection_progress(progress_);
  }
  PipelineTiming& timing_;
  DetectionProgress& progress_;
};

class TargetPersonReports final : public ConsumerReports {
 public:
  TargetPersonReports(const ProgressSink& sink, uint64_t image_count) : sink_(sink), image_count_(image_count) {}
  void photo_done(uint64_t photos_done) override {
    const double fraction =
        image_count_ == 0 ? 0.0 : static_cast<double>(photos_done) / static_cast<double>(image_count_);
    post_cluster_progress(sink_, "detecting", photos_done, image_count_, fraction * kDetectionStageShare,
                          fmt::format("正在处理 {} / {} 张", photos_done, image_count_));
  }

 private:
  const ProgressSink& sink_;
  uint64_t image_count_;
};

// Every face but the last gets ⌊1000 ÷ m⌋ (at least 1) while units remain; the last takes the rest, so a
// photo's shares always add up to 1000.
uint64_t face_share(uint64_t remaining, size_t face_number, size_t face_count) {
  // `face_number` counts from 1. Three faces get 333, 333 and 334. With 1500 faces the quotient is
  // 0, so the first 1000 get 1 each and the rest get 0; the min keeps `remaining` from wrapping
  // below zero.
  if (face_number == face_count) return remaining;
  return std::min(remaining, std::max<uint64_t>(kProgressUnitsPerImage / face_count, 1));
}

bridge::ImageFaceResult embed_photo(PreparedImage photo, const FaceEmbedder& embed, ConsumerReports& reports) {
  bridge::ImageFaceResult result;
  result.image_path = std::move(photo.image_path);
  result.error = std::move(photo.error);
  result.phash = std::move(photo.phash);
  // A photo that failed or has no faces still yields a record, and still pays its full 1000 units,
  // so progress can reach the end.
  if (result.error || photo.faces.empty()) {
    reports.photo_without_faces_done();
    return result;
  }
  const size_t face_count = photo.faces.size();
  uint64_t remaining = kProgressUnitsPerImage;
  for (size_t i = 0; i < face_count; ++i) {
    const PreparedFace& face = photo.faces[i];
    const auto start = Clock::now();
    auto embedding = embed(face.input);
    reports.face_embedded(Clock::now() - start, embedding.has_value());
    // A face and its embedding are added together or not at all, so index i means the same face in
    // both vectors. A failed face is left out and the photo carries on with the next one.
    if (embedding) {
      result.faces.push_back(detection_of(face.face));
      result.embeddings.push_back(std::move(*embedding));
    } else {
      log_warn(kEmbeddingConsumerLogModule, "人脸特征提取失败，跳过该脸 (img={}): {}", result.image_path, embedding.error().text());
    }
    // The share is paid whether or not the embedding succeeded; otherwise a failed face would
    // leave the photo short of 1000.
    const uint64_t share = face_share(remaining, i + 1, face_count);
    remaining -= share;
    reports.face_done(share);
  }
  return result;
}

std::vector<bridge::ImageFaceResult> consume(EmbeddingConsumerInput input, ConsumerReports& reports) {
  std::vector<bridge::ImageFaceResult> results;
  results.reserve(input.image_count);
  auto mark = Clock::now();
  // Each photo received and handled adds one record, so the size doubles as the count of photos
  // done. With an image count of 0 the channel isn't read.
  while (results.size() < input.image_count) {
    std::optional<PreparedImage> photo = input.receiver.receive();
    if (!photo) break;
    reports.channel_waited(Clock::now() - mark);
    // Checked after receiving, so a task cancelled during the wait drops the photo just received.
    // A photo already being embedded is finished first, and the records so far are returned as
    // they are; the caller must check for cancellation itself to tell a short list from a full
    // one.
    if (is_task_cancelled(input.task_id)) {
      log_info(kEmbeddingConsumerLogModule, "任务 #{} 已被取消，停止处理剩余图片", input.task_id);
      break;
    }
    results.push_back(embed_photo(std::move(*photo), input.embed, reports));
    reports.photo_done(results.size());
    // Restarted after the embedding so that the next wait covers only the time spent on the
    // channel.
    mark = Clock::now();
  }
  return results;
}

}  // namespace

FaceEmbedder recognition_embedder(std::shared_ptr<SlotModel> model) {
  // The closure shares ownership of the model, which keeps it alive for as long as the embedder or
  // a copy of it exists.
  return [model = std::move(model)](const ModelInputTensor& input) { return run_face_recognition(*model, input); };
}

std::vector<bridge::ImageFaceResult> run_embedding_consumer(EmbeddingConsumerInput input, PipelineTiming& timing,
                                                            DetectionProgress& progress) {
  BatchReports reports(timing, progress);
  return consume(std::move(input), reports);
}

std::vector<bridge::ImageFaceResult> run_target_person_embedding_consumer(EmbeddingConsumerInput input,
                                                                          const ProgressSink& sink) {
  // The image count must be read before `input` is moved on the next line.
  TargetPersonReports reports(sink, input.image_count);
  return consume(std::move(input), reports);
}

}  // namespace engine
