// Entering and dropping models across the three registry maps (loaded models, session slots, sources).
#pragma once

#include <string>
#include <string_view>

#include "models/registry/model_records.h"

namespace engine {

// A generic (kind 6) model: its slot, a plain-file source of both paths and the entry. Returns the slot.
SessionSlot register_generic_model(std::string_view model_id, const std::string& resolved_path,
                                   const std::string& relative_path, ModelSession session);

// The text-recognition engine: its configuration and lanes, its "ocr" and "ocr_fast" entries and the pin
// of "ocr".
void release_text_recognition();

// Drops a deferred model and its CPU pin; other ids are left alone.
void release_deferred_model_by_id(std::string_view model_id);
// Drops a feature-held model (face_restoration, super_resolution, portrait_matting); its pin stays.
void release_feature_model(std::string_view model_id);
// Removes super_resolution's source, then its slot.
void drop_super_resolution_entries();
// Drops every basic and deferred model and their pins; feature-held models stay.
void clear_basic_and_deferred_models();

}  // namespace engine
