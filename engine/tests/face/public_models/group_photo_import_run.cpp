/*
 * Imports photos given by path in two bridge calls, the first running the batch and the second
 * taking its output, and reports a refused run as a test failure instead of an error value.
 */
#include "face/public_models/group_photo_import_run.h"

#include <gtest/gtest.h>

#include "support/bridge_call.h"
#include "support/recording_port.h"

namespace engine::testing {
namespace {

constexpr float kImportOpenThreshold = 0.9f;
constexpr float kImportQualityThreshold = 0.4f;

}  // namespace

bridge::OgpImportPipelineBatchOutput run_group_photo_import(const std::vector<std::string>& paths, bool check_eyes) {
  // The recorder is installed here, before a port is asked of it, so callers need not do so.
  RecordingPort::instance().install();
  std::vector<bridge::OgpImportPipelineImageInput> inputs;
  for (const std::string& path : paths) inputs.push_back({path, {}, {}, {}});
  const int64_t stream = RecordingPort::instance().new_port();
  const Bytes reply = call(bridge::FunctionId::ogp_run_import_pipeline_batch_with_progress, inputs,
                           kImportOpenThreshold, check_eyes, kImportQualityThreshold, bridge::StreamPort{stream});
  if (reply.at(0) != 0) {
    // ADD_FAILURE does not stop the test, so the caller goes on with the empty output.
    ADD_FAILURE() << "the import was refused: " << text_of(reply);
    return {};
  }
  return result_of<bridge::OgpImportPipelineBatchOutput>(
      call(bridge::FunctionId::ogp_take_import_pipeline_batch_result));
}

}  // namespace engine::testing
