#include "optimal_group_photo/import_stage_threads.h"

#include <chrono>
#include <exception>
#include <string>
#include <utility>

#include "optimal_group_photo/import_stage_pools.h"
#include "runtime/face_task_registry.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::chrono::milliseconds kCropSlotWait{50};

void notify_probe(const ImportPipelineProbe& probe, ImportPipelineEvent event, uint64_t value) {
  if (probe) probe(event, value);
}

// An exception in a crop is a failed crop: the face is skipped, so it still ends in one outcome.
void guarded_crop_job(const ImportFaceStages& stages, const DetectedFace& face, uint64_t face_index,
                      const ChannelSender<FaceTile>& tiles) {
  try {
    crop_tile_job(stages, face, face_index, tiles);
  } catch (const std::exception& error) {
    log_warn(kImportPipelineLogModule, "[ogp 导入] 裁剪 tile 失败 face#{}: {}", face_index, error.what());
    tiles.send(FaceTile{face_index, std::nullopt});
  }
}

void guarded_align_job(ImportFaceStages& stages, RefinedFace face, const ChannelSender<PreparedImportFace>& prepared) {
  const uint64_t face_index = face.face_index;
  try {
    align_face_job(stages, std::move(face), prepared);
  } catch (const std::exception& error) {
    log_warn(kImportPipelineLogModule, "[ogp 导入] 112 对齐/tensor 失败 face#{}: {}", face_index, error.what());
    prepared.send(PreparedImportFace{face_index, std::nullopt});
  }
}

// A free slot for the next crop; false when the task is cancelled or the slots disconnect.
bool take_crop_slot(ChannelReceiver<SlotToken>& slots, uint64_t task_id, const ImportPipelineProbe& probe,
                    uint64_t scheduled) {
  if (slots.receive_for(std::chrono::milliseconds(0))) return true;
  if (slots.closed()) return false;
  notify_probe(probe, ImportPipelineEvent::crop_slot_wait, scheduled);
  while (!is_task_cancelled(task_id)) {
    if (slots.receive_for(kCropSlotWait)) return true;
    if (slots.closed()) return false;
  }
  return false;
}

}  // namespace

std::pair<ChannelSender<SlotToken>, ChannelReceiver<SlotToken>> init_import_slots() {
  auto slots = make_bounded_channel<SlotToken>(kImportFacesInFlight);
  for (size_t i = 0; i < kImportFacesInFlight; ++i) slots.first.send(SlotToken{});
  return slots;
}

ImportStageThread::ImportStageThread(ImportStage stage, ImportPipelineProbe probe, std::move_only_function<void()> body)
    : thread_([stage, probe = std::move(probe), body = std::move(body), failed = failed_]() mutable {
        try {
          notify_probe(probe, ImportPipelineEvent::stage_started, static_cast<uint64_t>(stage));
          body();
        } catch (...) {
          // Reported by join() as the stage's failure.
          failed->store(true);
        }
        // The stage lets go of its channel ends now, not when the thread's state goes.
        body = nullptr;
        notify_probe(probe, ImportPipelineEvent::stage_ended, static_cast<uint64_t>(stage));
      }) {}

ImportStageThread::~ImportStageThread() { (void)join(); }

bool ImportStageThread::join() {
  if (thread_.joinable()) thread_.join();
  return !failed_->load();
}

double crop_stage(std::shared_ptr<ImportFaceStages> stages, std::vector<DetectedFace> faces,
                  ChannelReceiver<SlotToken> slots, ChannelSender<FaceTile> tiles, const ImportPipelineProbe& probe) {
  const auto start = std::chrono::steady_clock::now();
  const uint64_t task_id = stages->settings.task_id;
  for (uint64_t i = 0; i < faces.size(); ++i) {
    if (is_task_cancelled(task_id) || !take_crop_slot(slots, task_id, probe, i)) break;
    enqueue_import_crop_job([stages, face = std::move(faces[i]), i, tiles, job = stages->jobs.start(stages)] {
      guarded_crop_job(*stages, face, i, tiles);
    });
    notify_probe(probe, ImportPipelineEvent::crop_scheduled, i);
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void prep_stage(std::shared_ptr<ImportFaceStages> stages, ChannelReceiver<RefinedFace> refined,
                ChannelReceiver<SlotToken> slots, ChannelSender<PreparedImportFace> prepared) {
  while (auto face = refined.receive()) {
    if (!slots.receive()) return;
    if (is_task_cancelled(stages->settings.task_id)) {
      prepared.send(PreparedImportFace{face->face_index, std::nullopt});
      continue;
    }
    enqueue_import_prep_job([stages, face = std::move(*face), prepared, job = stages->jobs.start(stages)]() mutable {
      guarded_align_job(*stages, std::move(face), prepared);
    });
  }
}

}  // namespace engine
