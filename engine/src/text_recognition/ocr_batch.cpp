/*
 * Recognises the text in a list of photos and returns one JSON array of strings per photo, in the
 * order of the paths. run_ocr_batch either handles the photos one after another or spreads them
 * over a pool of engines with TBB, where the workers share a counter and the progress handle.
 * Apart from the run, a process-wide slot holds a batch's texts between store_ocr_batch and
 * take_ocr_batch.
 */
#include "text_recognition/ocr_batch.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <tbb/parallel_for.h>

#include "bridge/records/progress.h"
#include "runtime/no_destructor.h"
#include "text_recognition/ocr_lanes.h"
#include "text_recognition/ocr_photo.h"
#include "text_recognition/ocr_run_image.h"
#include "text_recognition/ocr_text_filter.h"

namespace engine {
namespace {

constexpr const char* kPoisonedSlotText = "poisoned lock: another task failed inside";

using PhotoTexts = std::expected<std::vector<std::string>, EngineError>;

EngineError slot_lock_error() { return EngineError{fmt::format("LAST_OCR_DETECT_BATCH lock: {}", kPoisonedSlotText), {}}; }

void post_ocr_batch_progress(const ProgressSink& sink, uint32_t finished, uint32_t total) {
  sink.add(bridge::OcrBatchProgress{.done = finished, .total = total});
}

// The first failing step ends the photo. An error from opening passes through as it is, while one
// from recognition goes through ocr_detect_error first.
PhotoTexts run_on_engine(const std::string& path, OcrSplitEngine& engine) {
  auto image = open_photo_for_ocr(path);
  if (!image) return std::unexpected(std::move(image.error()));
  auto blocks = ocr_run_image(*image, engine);
  if (!blocks) return std::unexpected(ocr_detect_error(blocks.error()));
  return filter_ocr_texts(std::move(*blocks), path);
}

// Ends at the first photo that fails: later ones are not started, and the texts gathered so far
// are dropped.
std::expected<std::vector<std::vector<std::string>>, EngineError> run_sequential(
    const std::vector<std::string>& paths, bool fast_ocr, const std::optional<ProgressSink>& progress) {
  std::vector<std::vector<std::string>> all;
  all.reserve(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    auto texts = ocr_detect_photo(paths[i], fast_ocr);
    if (!texts) return std::unexpected(std::move(texts.error()));
    all.push_back(std::move(*texts));
    if (progress) post_ocr_batch_progress(*progress, static_cast<uint32_t>(i + 1), static_cast<uint32_t>(paths.size()));
  }
  return all;
}

std::expected<std::vector<std::vector<std::string>>, EngineError> run_parallel(
    const std::vector<std::string>& paths, OcrEnginePool engines, std::optional<ProgressSink> progress) {
  OcrParallelBatch batch(paths, std::move(engines), std::move(progress));
  // One element per photo, allocated up front, so each worker writes only its own without a lock
  // and the input order holds however the photos finish.
  std::vector<std::optional<PhotoTexts>> results(paths.size());
  tbb::parallel_for(size_t{0}, paths.size(), [&](size_t i) { results[i] = ocr_batch_photo(batch, i); });
  // The stream closes once the batch lets go of its handle.
  batch.progress.lock()->reset();
  std::vector<std::vector<std::string>> all;
  all.reserve(paths.size());
  // By now the other photos have run even if one failed. The error returned is that of the lowest
  // index, not of the earliest failure.
  for (auto& result : results) {
    if (!*result) return std::unexpected(std::move(result->error()));
    all.push_back(std::move(**result));
  }
  return all;
}

}  // namespace

std::string ocr_texts_json(const std::vector<std::string>& texts) {
  // Compact output with non-ASCII text left as UTF-8. Invalid bytes become U+FFFD; the library's
  // default handler would throw on them.
  return nlohmann::json(texts).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

PhotoTexts ocr_batch_photo(OcrParallelBatch& batch, size_t index) {
  // Photos are dealt out by index: with three engines, photos 0, 3 and 6 go to engine 0. The pool
  // must not be empty, or the modulo divides by zero; run_ocr_batch comes here only with two or
  // more.
  PhotoTexts texts = run_on_engine(batch.paths[index], *batch.engines[index % batch.engines.size()]);
  // fetch_add returns the old value, so adding 1 gives each photo its own count from 1 to the
  // total; failed photos count as well.
  const uint32_t finished = batch.finished.fetch_add(1) + 1;
  auto progress = batch.progress.lock();
  // A broken lock or a released stream costs only the progress item; the photo's texts are still
  // returned.
  if (!progress.poisoned() && progress->has_value()) {
    post_ocr_batch_progress(**progress, finished, static_cast<uint32_t>(batch.paths.size()));
  }
  return texts;
}

std::expected<std::vector<std::string>, EngineError> run_ocr_batch(const std::vector<std::string>& paths,
                                                                   bool fast_ocr, std::optional<ProgressSink> progress) {
  const auto total = static_cast<uint32_t>(paths.size());
  if (paths.empty()) return std::vector<std::string>{};
  if (progress) post_ocr_batch_progress(*progress, 0, total);
  auto pool = ocr_engine_guard(fast_ocr);
  // Without a pool, with a single engine or with a single photo, the batch runs sequentially
  // instead of failing.
  const bool parallel = pool && pool->size() >= 2 && paths.size() >= 2;
  auto all = parallel ? run_parallel(paths, std::move(*pool), std::move(progress))
                      : run_sequential(paths, fast_ocr, progress);
  if (!all) return std::unexpected(std::move(all.error()));
  std::vector<std::string> encoded;
  encoded.reserve(all->size());
  for (const auto& texts : *all) encoded.push_back(ocr_texts_json(texts));
  return encoded;
}

OcrBatchSlot& last_ocr_detect_batch() {
  static NoDestructor<OcrBatchSlot> slot;
  return slot.get();
}

// A batch that was not taken is replaced, not added to.
std::expected<void, EngineError> store_ocr_batch(OcrBatchSlot& slot, std::vector<std::string> texts) {
  auto held = slot.lock();
  if (held.poisoned()) return std::unexpected(slot_lock_error());
  *held = std::move(texts);
  return {};
}

std::expected<std::vector<std::string>, EngineError> take_ocr_batch(OcrBatchSlot& slot) {
  auto held = slot.lock();
  if (held.poisoned()) return std::unexpected(slot_lock_error());
  if (!held->has_value()) return std::unexpected(EngineError{kNoOcrBatchResult, {}});
  std::vector<std::string> texts = std::move(**held);
  // Moving the texts out leaves the optional engaged; without the reset a second take would
  // succeed with a moved-from list instead of giving kNoOcrBatchResult.
  held->reset();
  return texts;
}

}  // namespace engine
