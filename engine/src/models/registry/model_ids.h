// The model ids the app checks at start-up, in the order of the bridge replies and of the clear walk.
#pragma once

#include <array>
#include <string_view>

namespace engine {

// Loaded at start-up and resident.
inline constexpr std::array<std::string_view, 9> kBasicModelIds{
    "face_detection", "face_recognition", "face_quality", "landmark_106", "saliency",
    "face_parsing",   "face_mesh",        "dinov2_scene", "eye_classifier"};

// Loaded on demand for a feature pack and releasable one by one; "ocr" stands for the whole
// text-recognition engine.
inline constexpr std::array<std::string_view, 10> kDeferredModelIds{
    "ocr",            "chinese_ner",     "live_portrait", "portrait_generator", "skin_seg",
    "flaw_detection", "flaw_inpainting", "rtmpose",       "fbbr",               "lama_inpaint"};

// Loaded and released by their own features; in neither list.
inline constexpr std::array<std::string_view, 3> kFeatureModelIds{"face_restoration", "super_resolution",
                                                                  "portrait_matting"};

bool is_basic_model_id(std::string_view model_id);
bool is_deferred_model_id(std::string_view model_id);
bool is_feature_model_id(std::string_view model_id);

}  // namespace engine
