#include "live_portrait/group_photo_result_slots.h"

#include <fmt/format.h>

#include "runtime/no_destructor.h"

namespace engine {
namespace {

template <class T, class Slot>
std::expected<void, EngineError> store_outcome_in(Slot& slot, std::expected<T, EngineError> outcome,
                                                  std::string_view marker, std::string_view lock_error_text) {
  if (outcome) return slot.store(std::move(*outcome), lock_error_text);
  const std::string text = marker_form(marker, outcome.error());
  auto stored = slot.store(T(text.begin(), text.end()), lock_error_text);
  if (!stored) return stored;
  return std::unexpected(std::move(outcome.error()));
}

}  // namespace

OgpBytesSlot& ogp_preview_batch_slot() {
  static NoDestructor<OgpBytesSlot> slot("preview batch lock failed", "no preview batch result available");
  return slot.get();
}

OgpTextSlot& ogp_export_batch_slot() {
  static NoDestructor<OgpTextSlot> slot("ogp export batch lock failed", "no export batch result available");
  return slot.get();
}

OgpBytesSlot& ogp_export_batch_packed_slot() {
  static NoDestructor<OgpBytesSlot> slot("ogp export batch packed lock failed", "no export batch packed result available");
  return slot.get();
}

std::string marker_form(std::string_view marker, const EngineError& error) {
  return fmt::format("{}\n{}", marker, error.message);
}

std::expected<void, EngineError> store_job_outcome(OgpBytesSlot& slot, std::expected<std::vector<uint8_t>, EngineError> outcome,
                                                   std::string_view marker, std::string_view lock_error_text) {
  return store_outcome_in<std::vector<uint8_t>>(slot, std::move(outcome), marker, lock_error_text);
}

std::expected<void, EngineError> store_job_outcome(OgpTextSlot& slot, std::expected<std::string, EngineError> outcome,
                                                   std::string_view marker, std::string_view lock_error_text) {
  return store_outcome_in<std::string>(slot, std::move(outcome), marker, lock_error_text);
}

std::expected<std::vector<uint8_t>, EngineError> take_optimal_group_photo_export_batch_packed_result() {
  return ogp_export_batch_packed_slot().take();
}

std::expected<std::string, EngineError> take_optimal_group_photo_export_batch_result() {
  return ogp_export_batch_slot().take();
}

std::expected<std::vector<uint8_t>, EngineError> take_optimal_group_photo_preview_batch_result() {
  return ogp_preview_batch_slot().take();
}

}  // namespace engine
