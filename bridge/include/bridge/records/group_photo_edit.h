// Group-photo edit records: face replacements, expression edits, the edit timeline, AI repaint and strokes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/codec.h"
#include "bridge/records/face.h"

namespace bridge {

// The fourteen slider values of an expression edit; `crop_factor` is the edit's crop scale.
struct OgpExpressionControls {
  float rotate_pitch = 0;
  float rotate_yaw = 0;
  float rotate_roll = 0;
  float blink = 0;
  float eyebrow = 0;
  float wink_left = 0;
  float wink_right = 0;
  float pupil_x = 0;
  float pupil_y = 0;
  float aaa = 0;
  float eee = 0;
  float woo = 0;
  float smile = 0;
  float crop_factor = 0;

  static auto fields(auto& self) {
    return std::tie(self.rotate_pitch, self.rotate_yaw, self.rotate_roll, self.blink, self.eyebrow, self.wink_left,
                    self.wink_right, self.pupil_x, self.pupil_y, self.aaa, self.eee, self.woo, self.smile,
                    self.crop_factor);
  }
  bool operator==(const OgpExpressionControls&) const = default;
};

// One face replacement (fusion mode 0 smart, 1 direct) or expression edit (mode 2) on a base photo.
struct OgpReplaceOp {
  std::string donor_image_path;
  FaceDetection target_face;
  FaceDetection donor_face;
  uint32_t fusion_mode = 0;
  bool replace_eyes_only = false;
  bool identity_enhance = false;
  float expression_weight = 0;
  float eye_retarget_weight = 0;
  float lip_retarget_weight = 0;
  float face_sharpen_amount = 0;
  float crop_scale = 0;
  std::optional<OgpExpressionControls> expression_controls;  // present for an expression edit

  static auto fields(auto& self) {
    return std::tie(self.donor_image_path, self.target_face, self.donor_face, self.fusion_mode, self.replace_eyes_only,
                    self.identity_enhance, self.expression_weight, self.eye_retarget_weight, self.lip_retarget_weight,
                    self.face_sharpen_amount, self.crop_scale, self.expression_controls);
  }
  bool operator==(const OgpReplaceOp&) const = default;
};

// Where an AI repaint patch belongs: the uploaded crop, the user's selection, the upload scale, the uploaded
// patch's size and the size the outside service returned (0 when unknown).
struct OgpAiInpaintCropContext {
  double crop_left = 0;
  double crop_top = 0;
  double crop_width = 0;
  double crop_height = 0;
  double selection_left = 0;
  double selection_top = 0;
  double selection_width = 0;
  double selection_height = 0;
  double upload_scale = 0;
  uint32_t upload_patch_width = 0;
  uint32_t upload_patch_height = 0;
  uint32_t api_output_width = 0;
  uint32_t api_output_height = 0;

  static auto fields(auto& self) {
    return std::tie(self.crop_left, self.crop_top, self.crop_width, self.crop_height, self.selection_left,
                    self.selection_top, self.selection_width, self.selection_height, self.upload_scale,
                    self.upload_patch_width, self.upload_patch_height, self.api_output_width, self.api_output_height);
  }
  bool operator==(const OgpAiInpaintCropContext&) const = default;
};

// One step of a photo's edit timeline: a run of face replacements (kind 0) or one AI repaint patch (kind 1).
struct OgpFusionComposeStep {
  uint32_t kind = 0;
  std::vector<OgpReplaceOp> ops;         // kind 0, in blend order
  std::string patch_path;                // kind 1
  OgpAiInpaintCropContext crop_context;  // kind 1

  static auto fields(auto& self) { return std::tie(self.kind, self.ops, self.patch_path, self.crop_context); }
  bool operator==(const OgpFusionComposeStep&) const = default;
};

// An earlier AI repaint patch to apply again.
struct OgpAiInpaintPriorEdit {
  std::string patch_path;
  OgpAiInpaintCropContext crop_context;

  static auto fields(auto& self) { return std::tie(self.patch_path, self.crop_context); }
  bool operator==(const OgpAiInpaintPriorEdit&) const = default;
};

// One committed retouch stroke in preview pixels: clone stamp (kind 0), eraser (1) or blur (2).
struct OgpCloneStampStroke {
  std::vector<float> points;  // flat x, y pairs
  float brush_radius = 0;
  float source_x = 0;
  float source_y = 0;
  float opacity = 0;
  float hardness = 0;
  uint32_t kind = 0;
  uint32_t commit_seq = 0;

  static auto fields(auto& self) {
    return std::tie(self.points, self.brush_radius, self.source_x, self.source_y, self.opacity, self.hardness,
                    self.kind, self.commit_seq);
  }
  bool operator==(const OgpCloneStampStroke&) const = default;
};

// One retouch layer of a layered PSD as the app's stroke drawing made it over the document's composite: its name,
// its rectangle on the canvas and its pixels as straight (not premultiplied) RGBA, row after row.
struct OgpPsdStrokeLayer {
  std::string name;
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;

  static auto fields(auto& self) {
    return std::tie(self.name, self.left, self.top, self.width, self.height, self.rgba);
  }
  bool operator==(const OgpPsdStrokeLayer&) const = default;
};

// The prepared upload of an AI repaint: patch and mask to upload, where the crop lies, its source pixels as a
// packed RGBA buffer, and the padding the engine added to the canvas.
struct OgpAiInpaintUploadResult {
  std::vector<uint8_t> patch_jpeg;
  std::vector<uint8_t> mask_png;
  OgpAiInpaintCropContext crop_context;
  std::vector<uint8_t> source_packed_rgba;
  uint32_t canvas_pad_x = 0;
  uint32_t canvas_pad_y = 0;

  static auto fields(auto& self) {
    return std::tie(self.patch_jpeg, self.mask_png, self.crop_context, self.source_packed_rgba, self.canvas_pad_x,
                    self.canvas_pad_y);
  }
  bool operator==(const OgpAiInpaintUploadResult&) const = default;
};

// The source region of an AI repaint as a packed RGBA buffer, with the current replacements and strokes applied.
struct OgpInpaintFusionRoiResult {
  std::vector<uint8_t> packed_rgba;
  uint32_t origin_x = 0;
  uint32_t origin_y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool jpeg_roi = false;  // only the region of the base JPEG was decoded

  static auto fields(auto& self) {
    return std::tie(self.packed_rgba, self.origin_x, self.origin_y, self.width, self.height, self.jpeg_roi);
  }
  bool operator==(const OgpInpaintFusionRoiResult&) const = default;
};

}  // namespace bridge
