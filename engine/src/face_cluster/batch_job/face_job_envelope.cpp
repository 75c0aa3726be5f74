#include "face_cluster/batch_job/face_job_envelope.h"

#include <string>

#include <fmt/format.h>

#include "face_cluster/batch_job/batch_result_forms.h"
#include "face_cluster/clustering/last_cluster_result.h"
#include "runtime/panic_message.h"
#include "runtime/cluster_progress_post.h"

namespace engine {

FaceJobOutcome settle_face_job_outcome(FaceJobOutcome outcome) {
  if (!outcome) {
    std::string chain = outcome.error().message;
    for (const std::string& cause : outcome.error().causes) chain += ": " + cause;
    store_failed_cluster_result(last_cluster_result(), std::move(chain));
  }
  return outcome;
}

FaceJobOutcome settle_escaped_face_job_failure(const std::exception_ptr& failure) {
  std::string text = fmt::format("分片处理异常: {}", panic_message_text(failure));
  store_failed_cluster_result(last_cluster_result(), text);
  return std::unexpected(EngineError{std::move(text), {}});
}

bridge::ClusterResult settle_cancelled_face_job(const ProgressSink& sink, uint64_t images) {
  post_cluster_progress(sink, "cancelled", 0, images, 0.0, kCancelledText);
  bridge::ClusterResult cancelled = cancelled_cluster_result(images);
  store_cluster_result(last_cluster_result(), cancelled);
  return cancelled;
}

}  // namespace engine
