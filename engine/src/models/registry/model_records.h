// What the registry holds for each kind of loaded model: a kind tag and a shared handle to the kind's
// record. Feature code asks for the record of the kind it expects; another kind counts as not loaded.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "models/onnx_runtime/session_slot.h"

namespace engine {

enum class ModelKind : uint8_t {
  face_detection = 0,
  face_recognition = 1,
  face_quality = 2,
  landmark_106 = 3,
  saliency = 4,
  ocr_fallback = 5,
  generic = 6,
  face_mesh = 7,
  rtmpose = 8,
  face_restoration = 9,
  super_resolution = 10,
  portrait_matting = 11,
  eye_classifier = 12,
  lama_inpaint = 13,
  live_portrait = 14,
  chinese_ner = 15,
};

// A model whose record is its session slot and nothing more.
struct SlotModel {
  SessionSlot slot;
};

// A model with a square input of fixed side.
struct SquareInputModel {
  SessionSlot slot;
  uint32_t input_size;
};

struct RtmposeModel {
  SessionSlot slot;
  uint32_t input_width;
  uint32_t input_height;
};

struct SuperResolutionModel {
  SessionSlot slot;
  uint8_t scale_flag;  // 1: the ×4 model, 0: the ×2 model
  uint32_t scale() const { return scale_flag != 0 ? 4 : 2; }
};

// The sub-models of live_portrait in load order, with their file names in the model folder.
enum class LivePortraitPart : uint8_t {
  appearance_feature_extractor,
  motion_extractor,
  generator,
  stitching,
  stitching_eye,
  stitching_lip,
};
inline constexpr std::array<std::string_view, 6> kLivePortraitPartFiles{
    "appearance_feature_extractor.onnx", "motion_extractor.onnx", "generator_fix_grid.onnx",
    "stitching.onnx",                    "stitching_eye.onnx",    "stitching_lip.onnx"};
inline constexpr std::string_view kLivePortraitLandmarkFile = "landmark.onnx";

struct LivePortraitLandmark {
  SessionSlot slot;
};

// Its slots are its own; they are not entered in the session-slot map.
struct LivePortraitModel {
  std::array<SessionSlot, kLivePortraitPartFiles.size()> parts;
  std::shared_ptr<LivePortraitLandmark> landmark;  // none: crops use the 106-point landmarks
  const SessionSlot& part(LivePortraitPart which) const { return parts[static_cast<size_t>(which)]; }
};

// The name recogniser of chinese_ner; its engine derives from this in its own module.
class ChineseNerModel {
 public:
  virtual ~ChineseNerModel() = default;
  virtual const SessionSlot& session_slot() const = 0;
};

// The text-recognition fall-back engine that face clustering registers as "ocr" / "ocr_fast".
class OcrFallbackEngine;

template <ModelKind K>
struct KindRecord;
template <> struct KindRecord<ModelKind::face_detection> { using type = SlotModel; };
template <> struct KindRecord<ModelKind::face_recognition> { using type = SlotModel; };
template <> struct KindRecord<ModelKind::face_quality> { using type = SlotModel; };
template <> struct KindRecord<ModelKind::landmark_106> { using type = SquareInputModel; };
template <> struct KindRecord<ModelKind::saliency> { using type = SlotModel; };
template <> struct KindRecord<ModelKind::ocr_fallback> { using type = OcrFallbackEngine; };
template <> struct KindRecord<ModelKind::generic> { using type = SessionSlotCell; };
template <> struct KindRecord<ModelKind::face_mesh> { using type = SlotModel; };
template <> struct KindRecord<ModelKind::rtmpose> { using type = RtmposeModel; };
template <> struct KindRecord<ModelKind::face_restoration> { using type = SquareInputModel; };
template <> struct KindRecord<ModelKind::super_resolution> { using type = SuperResolutionModel; };
template <> struct KindRecord<ModelKind::portrait_matting> { using type = SquareInputModel; };
template <> struct KindRecord<ModelKind::eye_classifier> { using type = SlotModel; };
template <> struct KindRecord<ModelKind::lama_inpaint> { using type = SlotModel; };
template <> struct KindRecord<ModelKind::live_portrait> { using type = LivePortraitModel; };
template <> struct KindRecord<ModelKind::chinese_ner> { using type = ChineseNerModel; };

template <ModelKind K>
using KindRecordT = typename KindRecord<K>::type;

// An entry of the loaded-model map. Copies share the record, which lives until the last copy goes, so an
// inference that began before a release finishes on its own handle.
class LoadedModel {
 public:
  template <ModelKind K>
  static LoadedModel of(std::shared_ptr<KindRecordT<K>> record) {
    return LoadedModel(K, std::move(record));
  }

  ModelKind kind() const { return kind_; }

  // The record when the entry is of kind K, else nullptr.
  template <ModelKind K>
  std::shared_ptr<KindRecordT<K>> as() const {
    if (kind_ != K) return nullptr;
    return std::static_pointer_cast<KindRecordT<K>>(handle_);
  }

  // Whether two entries share one record.
  bool same_record(const LoadedModel& other) const { return handle_ == other.handle_; }

 private:
  LoadedModel(ModelKind kind, std::shared_ptr<void> handle) : kind_(kind), handle_(std::move(handle)) {}

  ModelKind kind_;
  std::shared_ptr<void> handle_;
};

}  // namespace engine
