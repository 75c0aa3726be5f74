// The per-face model work of the inference cache: 106-point landmarks, face parsing and hair parsing.
#pragma once

#include <span>

#include "image/rgb8_image.h"
#include "models/onnx_runtime/session_slot.h"
#include "portrait_retouching/orchestration/retouch_face.h"
#include "portrait_retouching/shared/face_parsing_entry.h"

namespace engine {

struct FaceLabelMap;

// Landmarks of every face (faces without five points get none), when the landmark model is loaded.
void add_face_landmarks(const Rgb8Image& photo, std::span<RetouchFace> faces);

// Face and hair parsing of every face with the parsing model, each when asked for. Per face and part,
// failures are only logged.
void add_face_parsing(const Rgb8Image& photo, std::span<RetouchFace> faces, SessionSlotCell& parsing_model,
                      bool face_parsing, bool hair_parsing);

// The masks of `labels` that occur in the map (1.0 where the label is the id), with the inverse of the
// alignment; nothing when none occurs.
std::optional<FaceParsingEntry> parsing_entry_from_labels(const FaceLabelMap& map, std::span<const uint8_t> labels,
                                                          const std::array<float, 6>& crop_to_photo);

}  // namespace engine
