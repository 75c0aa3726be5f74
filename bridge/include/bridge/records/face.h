// Face records: detector boxes and points, and the per-photo result of face analysis.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/codec.h"

namespace bridge {

// A face box in photo pixels (origin top left): its top-left corner and size.
struct FaceBox {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  static auto fields(auto& self) { return std::tie(self.x, self.y, self.width, self.height); }
  bool operator==(const FaceBox&) const = default;
};

// The five facial points of a face (left ones on the left of the image), and the 106 dense points once computed.
struct FaceLandmark {
  Point2F left_eye;
  Point2F right_eye;
  Point2F nose;
  Point2F left_mouth;
  Point2F right_mouth;
  std::optional<std::vector<Point2F>> points;

  static auto fields(auto& self) {
    return std::tie(self.left_eye, self.right_eye, self.nose, self.left_mouth, self.right_mouth, self.points);
  }
  bool operator==(const FaceLandmark&) const = default;
};

// A face-parsing result: engine-held masks under keys the engine chooses, and the values that go with them.
struct FaceParsingData {
  Array2F32Map masks;
  std::vector<float> values;

  static auto fields(auto& self) { return std::tie(self.masks, self.values); }
  bool operator==(const FaceParsingData&) const = default;
};

// One detected face: box, detector score, points, the parsing results other engines attach, and head pose.
struct FaceDetection {
  FaceBox box;
  float score = 0;
  std::optional<FaceLandmark> landmarks;
  std::optional<FaceParsingData> parsing;
  std::optional<FaceParsingData> secondary_parsing;
  std::optional<float> pitch_deg;
  std::optional<float> yaw_deg;
  std::optional<float> roll_deg;

  static auto fields(auto& self) {
    return std::tie(self.box, self.score, self.landmarks, self.parsing, self.secondary_parsing, self.pitch_deg,
                    self.yaw_deg, self.roll_deg);
  }
  bool operator==(const FaceDetection&) const = default;
};

// Detection figures of one photo of the group-photo import; they explain a photo that ends without faces.
struct OgpImportDetectDiag {
  uint32_t raw_face_count = 0;   // faces the detector found, after the size filter
  uint32_t kept_face_count = 0;  // faces that came through the whole pipeline
  bool tiled = false;            // detection ran tile by tile on a very large photo
  float scale = 0;               // the detection scale

  static auto fields(auto& self) { return std::tie(self.raw_face_count, self.kept_face_count, self.tiled, self.scale); }
  bool operator==(const OgpImportDetectDiag&) const = default;
};

// The faces of one photo with one embedding per face, and what else its analysis learnt about the photo.
struct ImageFaceResult {
  std::string image_path;
  std::vector<FaceDetection> faces;
  std::vector<std::vector<float>> embeddings;  // same order as faces
  std::optional<std::string> error;            // why the analysis failed
  std::optional<std::vector<uint64_t>> phash;  // perceptual hash as 64-bit words
  std::optional<uint32_t> width;
  std::optional<uint32_t> height;
  std::optional<uint64_t> file_size;
  std::optional<OgpImportDetectDiag> detect_diag;

  static auto fields(auto& self) {
    return std::tie(self.image_path, self.faces, self.embeddings, self.error, self.phash, self.width, self.height,
                    self.file_size, self.detect_diag);
  }
  bool operator==(const ImageFaceResult&) const = default;
};

}  // namespace bridge
