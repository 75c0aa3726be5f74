/*
 * Each run takes two bridge calls: the first starts the tool and answers with a status byte, the
 * second fetches the stored output and is made only when that byte is 0.
 */
#include "face/public_models/public_model_bridge_runs.h"

#include <optional>

#include "support/bridge_call.h"
#include "support/recording_port.h"

namespace engine::testing {

std::expected<bridge::OgpImportPipelineBatchOutput, std::string> run_group_photo_import(
    const std::vector<std::string>& paths, bool check_eyes) {
  std::vector<bridge::OgpImportPipelineImageInput> inputs;
  for (const std::string& path : paths) inputs.push_back({path, {}, {}, {}});
  // Installed here too, since a test may call this without having installed the port itself.
  RecordingPort::instance().install();
  const int64_t stream = RecordingPort::instance().new_port();
  const Bytes reply = call(bridge::FunctionId::ogp_run_import_pipeline_batch_with_progress, inputs,
                           kImportOpenThreshold, check_eyes, kImportQualityThreshold, bridge::StreamPort{stream});
  if (reply.empty() || reply.front() != 0) return std::unexpected(text_of(reply));
  // Success here covers the batch as a whole; a single photo can still carry its own `error`,
  // which callers check per image.
  return result_of<bridge::OgpImportPipelineBatchOutput>(
      call(bridge::FunctionId::ogp_take_import_pipeline_batch_result));
}

std::expected<bridge::ClusterResult, std::string> run_face_clustering(const std::vector<std::string>& paths) {
  RecordingPort::instance().install();
  const int64_t stream = RecordingPort::instance().new_port();
  // The optionals go by position: saliency filter and its threshold, whole-photo face, quality,
  // detection score, skip clustering.
  const Bytes reply = call(bridge::FunctionId::batch_process_with_progress, paths, kClusteringSimilarity, false,
                           bridge::StreamPort{stream}, std::optional<bool>{false}, std::optional<float>{},
                           std::optional<bool>{false}, std::optional<float>{kClusteringQualityThreshold},
                           std::optional<float>{0.5f}, std::optional<bool>{false});
  if (reply.empty() || reply.front() != 0) return std::unexpected(text_of(reply));
  auto result = result_of<bridge::ClusterResult>(call(bridge::FunctionId::get_last_cluster_result));
  // A reply starting with 0 can still leave a result whose `success` is false, so both are
  // checked.
  if (!result.success) return std::unexpected(result.error_message.value_or("the clustering run failed"));
  return result;
}

}  // namespace engine::testing
