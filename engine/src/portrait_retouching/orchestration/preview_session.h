// One photo's live retouch preview: the pipeline context the stages share between slider moves, plus what
// the session itself keeps (the picture of a deferred model build, the last colour-only render, its age).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bridge/filled_bytes.h"
#include "image/rgb8_image.h"
#include "image/working_rgb.h"
#include "portrait_retouching/orchestration/pending_inference.h"
#include "portrait_retouching/orchestration/pipeline_context.h"

namespace engine {

// Bytes of a packed preview, shared by the session that keeps them and the replies being written from them.
struct PackedBytes {
  std::shared_ptr<const uint8_t[]> data;
  std::size_t size = 0;
};

// The packed preview of one graded picture, for the requests that ask for that picture again.
struct KeptPreview {
  std::weak_ptr<const WorkingRgb> picture;
  PackedBytes packed;
};

struct PreviewSession {
  // The decoded preview, kept only while the model results are still to be built (colour-only opening).
  std::optional<Rgb8Image> deferred_image;
  // The model results of a full opening while they are built after its first frame; the faces are found
  // before that frame, the rest of the model work behind it.
  std::shared_ptr<PendingInference> pending_inference;
  // base_image, the inference cache, the last complete render's parameters, the stage outputs and caches.
  PipelineContext context;
  std::optional<Rgb8Image> color_only_image;
  // The packed `context.color_output`, kept once a full render's reply is written: a request with unchanged
  // values copies it instead of converting the picture again. A render with changed values drops it.
  std::optional<KeptPreview> kept_preview;
  std::chrono::steady_clock::time_point last_access{};
  bool inference_deferred = false;
};

// The newest stage output present (grading, Skin, Warp, stage A), else the base image.
const WorkingRgb& current_picture(const PreviewSession& session);

// The packed preview the app draws: width and height as little-endian u32, then RGBA bytes with alpha 255.
std::vector<uint8_t> pack_rgb_preview(const Rgb8Image& image);
// The same packing straight from a working image, converted and packed in one pass when the reply is
// written, into the reply itself and into `kept`, which holds the same bytes once the reply is written.
struct KeptPacking {
  bridge::FilledBytes reply;
  PackedBytes kept;
};
// "working rgb size" when the image holds too few values.
std::expected<KeptPacking, std::string> pack_working_preview(std::shared_ptr<const WorkingRgb> image);
// Bytes already packed, copied into the reply when it is written.
bridge::FilledBytes filled_bytes_of(std::vector<uint8_t> bytes);
bridge::FilledBytes filled_bytes_of(PackedBytes bytes);

// The kept packing of the session's graded picture; nothing when none is kept or it packs another picture.
std::optional<PackedBytes> kept_preview_of(const PreviewSession& session);

}  // namespace engine
