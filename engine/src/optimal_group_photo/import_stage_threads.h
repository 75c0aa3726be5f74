// The threads of one photo's face pipeline: the thread wrapper that keeps a stage's failure for the joiner,
// and the two stages that hand their per-face work to the shared pools (crop and prep). Refinement and
// enrichment run their stage bodies of import_face_stages.h directly.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "face/detection/detected_face.h"
#include "optimal_group_photo/import_face_pipeline.h"
#include "optimal_group_photo/import_face_stages.h"
#include "runtime/bounded_channel.h"

namespace engine {

// At most this many faces between the crop stage and refinement, and between prep and enrichment.
inline constexpr size_t kImportFacesInFlight = 12;

// A bounded channel of kImportFacesInFlight places holding as many tokens.
std::pair<ChannelSender<SlotToken>, ChannelReceiver<SlotToken>> init_import_slots();

// One stage on a plain thread of its own. An exception that ends the stage marks it failed; the probe sees
// the stage start (and may fail it there) and end.
class ImportStageThread {
 public:
  ImportStageThread(ImportStage stage, ImportPipelineProbe probe, std::move_only_function<void()> body);
  // Waits for a thread still running: a stage never outlives its pipeline.
  ~ImportStageThread();
  ImportStageThread(const ImportStageThread&) = delete;
  ImportStageThread& operator=(const ImportStageThread&) = delete;

  // Waits for the end; false when the stage failed.
  bool join();

 private:
  std::shared_ptr<std::atomic<bool>> failed_ = std::make_shared<std::atomic<bool>>(false);
  std::thread thread_;
};

// Schedules a crop job per face in face-index order on "ogp-crop", each once a slot is free; stops early on
// cancellation or when the slots disconnect. Answers its wall time in milliseconds.
double crop_stage(std::shared_ptr<ImportFaceStages> stages, std::vector<DetectedFace> faces,
                  ChannelReceiver<SlotToken> slots, ChannelSender<FaceTile> tiles, const ImportPipelineProbe& probe);

// Until the refined faces run out: an alignment job per face on "ogp-prep" once a slot is free; a skip for
// each face that arrives after a cancellation.
void prep_stage(std::shared_ptr<ImportFaceStages> stages, ChannelReceiver<RefinedFace> refined,
                ChannelReceiver<SlotToken> slots, ChannelSender<PreparedImportFace> prepared);

}  // namespace engine
