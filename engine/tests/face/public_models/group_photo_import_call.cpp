/*
 * Starts the batch import with one bridge call that streams its progress to a new port, then
 * collects the output with a second call; a refused start comes back as an error text.
 */
#include "face/public_models/group_photo_import_call.h"

#include "support/bridge_call.h"

namespace engine::testing {

std::expected<bridge::OgpImportPipelineBatchOutput, std::string> run_group_photo_import(
    const std::vector<bridge::OgpImportPipelineImageInput>& inputs) {
  const int64_t stream = RecordingPort::instance().new_port();
  const Bytes reply = call(bridge::FunctionId::ogp_run_import_pipeline_batch_with_progress, inputs,
                           kImportOpenThreshold, true, kImportQualityThreshold, bridge::StreamPort{stream});
  // The empty reply is tested first because front() on an empty container is undefined.
  if (reply.empty() || reply.front() != 0) return std::unexpected(text_of(reply));
  return result_of<bridge::OgpImportPipelineBatchOutput>(
      call(bridge::FunctionId::ogp_take_import_pipeline_batch_result));
}

}  // namespace engine::testing
