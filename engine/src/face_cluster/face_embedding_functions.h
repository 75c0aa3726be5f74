// Single-face building blocks of the bridge table: the embedding of the face inside a given box of a
// photo, and the similarity of two embeddings.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "face/detection/detected_face.h"
#include "runtime/engine_error.h"

namespace engine {

// The dot product summed in list order in single precision from −0; "Length mismatch" for unequal lengths.
std::expected<float, EngineError> embedding_similarity(const std::vector<float>& a, const std::vector<float>& b);

// Bridge function calculateSimilarity: the same product widened for the wire.
std::expected<double, EngineError> calculate_similarity(std::vector<float> a, std::vector<float> b);

// Bridge function extractFaceEmbedding: the box (photo pixels after orientation) cut out, clamped to the
// photo and resized to 112 × 112, without detection or alignment, then embedded. Errors: "人脸识别模型未加载"
// (before the photo is opened), the photo's, the crop's, the recognition's.
std::expected<std::vector<float>, EngineError> extract_face_embedding(std::string image_path, FaceBox box);

}  // namespace engine
