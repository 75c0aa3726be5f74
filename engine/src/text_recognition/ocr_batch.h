// Text recognition of several photos: one after another, or in parallel over a lane's engines, with
// an optional progress stream; and LAST_OCR_DETECT_BATCH, where the batch with progress leaves its texts.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "runtime/engine_error.h"
#include "runtime/poisonable.h"
#include "runtime/progress_sink.h"
#include "text_recognition/ocr_split_engine.h"

namespace engine {

// A photo's texts as a compact JSON array of strings: "[]", "[\"王五\",\"A\"]".
std::string ocr_texts_json(const std::vector<std::string>& texts);

// What the tasks of one parallel batch share.
struct OcrParallelBatch {
  OcrParallelBatch(const std::vector<std::string>& photo_paths, OcrEnginePool pool, std::optional<ProgressSink> sink)
      : paths(photo_paths), engines(std::move(pool)), progress(std::move(sink)) {}

  const std::vector<std::string>& paths;
  OcrEnginePool engines;
  std::atomic<uint32_t> finished{0};
  Poisonable<std::optional<ProgressSink>> progress;
};

// The photo at `index` on engine index mod pool size; counts it and posts (finished, total) when the batch
// has a progress stream, whether it succeeded or not.
std::expected<std::vector<std::string>, EngineError> ocr_batch_photo(OcrParallelBatch& batch, size_t index);

// One JSON array per path, in path order; the first failing photo in path order fails the batch.
std::expected<std::vector<std::string>, EngineError> run_ocr_batch(const std::vector<std::string>& paths,
                                                                   bool fast_ocr, std::optional<ProgressSink> progress);

using OcrBatchSlot = Poisonable<std::optional<std::vector<std::string>>>;
inline constexpr const char* kNoOcrBatchResult = "no OCR batch result";

// LAST_OCR_DETECT_BATCH.
OcrBatchSlot& last_ocr_detect_batch();
// Errors: "LAST_OCR_DETECT_BATCH lock: {}" when a holder failed inside.
std::expected<void, EngineError> store_ocr_batch(OcrBatchSlot& slot, std::vector<std::string> texts);
// Errors: "no OCR batch result", "LAST_OCR_DETECT_BATCH lock: {}".
std::expected<std::vector<std::string>, EngineError> take_ocr_batch(OcrBatchSlot& slot);

}  // namespace engine
