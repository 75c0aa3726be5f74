// PNG through libspng, streamed from the byte source; the pixels keep the file's channels and depth.
#include <array>

#include "image/codec/decoder_support.h"
#include "image/codec/decoders.h"
#include "image/codec/exif_reader.h"
#include "image/codec/spng_context.h"

namespace engine::codec {
namespace {

struct StreamState {
  ByteSource* source;
  uint64_t offset = 0;
  std::string error;
};

// libspng asks for bytes strictly in sequence and passes no offset, so the state keeps the
// position. The request must be filled completely; 0 reports success.
int read_stream(spng_ctx*, void* user, void* dest, size_t length) {
  auto* state = static_cast<StreamState*>(user);
  auto got = state->source->read_at(state->offset, std::span(static_cast<uint8_t*>(dest), length));
  if (!got) {
    state->error = got.error();
    return SPNG_IO_ERROR;
  }
  // Fewer bytes than asked for means the source has ended. The offset stays where it was, because
  // the request was not met.
  if (*got != length) return SPNG_IO_EOF;
  state->offset += length;
  return 0;
}

// The three values belong together: format and flags must make libspng write exactly the channels
// and sample width that layout names. decode() compares the resulting sizes before it writes
// pixels.
struct PngPlan {
  PixelLayout layout;
  spng_format format;
  int flags;
};

// How to decode the file's colour type and depth so the layout matches what is stored.
PngPlan plan_for(const spng_ihdr& ihdr, bool has_trns) {
  const bool wide = ihdr.bit_depth == 16;
  switch (ihdr.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
      // A tRNS chunk marks one grey value as transparent, which takes an alpha channel to express,
      // so the output gains one that the file does not store as samples.
      if (has_trns) return {wide ? PixelLayout::LA16 : PixelLayout::LA8, wide ? SPNG_FMT_GA16 : SPNG_FMT_GA8, SPNG_DECODE_TRNS};
      // Grey of 1, 2 or 4 bits is expanded to a byte per sample by SPNG_FMT_G8. 16-bit samples
      // keep their depth through SPNG_FMT_PNG, which delivers them in the host's byte order.
      return {wide ? PixelLayout::L16 : PixelLayout::L8, wide ? SPNG_FMT_PNG : SPNG_FMT_G8, 0};
    case SPNG_COLOR_TYPE_TRUECOLOR:
      if (has_trns) return {wide ? PixelLayout::RGBA16 : PixelLayout::RGBA8, wide ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8, SPNG_DECODE_TRNS};
      return {wide ? PixelLayout::RGB16 : PixelLayout::RGB8, SPNG_FMT_PNG, 0};
    case SPNG_COLOR_TYPE_INDEXED:
      // Palette entries are 8-bit RGB whatever the index depth, so wide plays no part. With tRNS
      // the palette also carries alpha values.
      if (has_trns) return {PixelLayout::RGBA8, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS};
      return {PixelLayout::RGB8, SPNG_FMT_RGB8, 0};
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
      return {wide ? PixelLayout::LA16 : PixelLayout::LA8, SPNG_FMT_PNG, 0};
    default:
      return {wide ? PixelLayout::RGBA16 : PixelLayout::RGBA8, SPNG_FMT_PNG, 0};
  }
}

class PngDecoder final : public ImageDecoder {
 public:
  PngDecoder(SpngContext ctx, std::unique_ptr<StreamState> state, CodecLimits limits, spng_ihdr ihdr, PngPlan plan)
      : ctx_(std::move(ctx)), state_(std::move(state)), limits_(limits), ihdr_(ihdr), plan_(plan) {}

  uint32_t width() const override { return ihdr_.width; }
  uint32_t height() const override { return ihdr_.height; }
  PixelLayout layout() const override { return plan_.layout; }

  std::expected<uint32_t, std::string> orientation() override {
    spng_exif exif{};
    // A missing chunk and a failed lookup both give code 1. The data belongs to the context, so it
    // is parsed here and not kept.
    if (spng_get_exif(ctx_.get(), &exif) != 0) return 1u;
    return read_exif_orientation_code(std::span(reinterpret_cast<const uint8_t*>(exif.data), exif.length)).value_or(1);
  }

  std::expected<DecodedImage, std::string> decode() override {
    // Allocating first applies the memory limit before libspng does any pixel work.
    auto image = allocate_within("PNG", ihdr_.width, ihdr_.height, plan_.layout, limits_);
    if (!image) return std::unexpected(image.error());
    size_t expected_size = 0;
    if (const int status = spng_decoded_image_size(ctx_.get(), plan_.format, &expected_size); status != 0) {
      return std::unexpected(error_text(status));
    }
    void* out = nullptr;
    size_t out_size = 0;
    // The pixels are held in a vector whose sample type depends on the layout, while libspng wants
    // a plain address and a byte count. A 10x10 RGB16 image has 300 samples, so out_size is 600.
    std::visit([&](auto& samples) {
      out = samples.data();
      out_size = samples.size() * sizeof(samples[0]);
    }, image->pixels);
    // Catches a plan whose layout and libspng format disagree, before anything is written.
    if (expected_size != out_size) {
      return std::unexpected(fmt::format("PNG: decoded size {} does not match {} bytes", expected_size, out_size));
    }
    if (const int status = spng_decode_image(ctx_.get(), out, out_size, plan_.format, plan_.flags); status != 0) {
      return std::unexpected(error_text(status));
    }
    return std::move(*image);
  }

 private:
  // A message recorded by read_stream wins, since libspng's own code would only say that the input
  // failed.
  std::string error_text(int status) const {
    if (!state_->error.empty()) return "PNG: " + state_->error;
    return "PNG: " + spng_error_text(status);
  }

  SpngContext ctx_;
  std::unique_ptr<StreamState> state_;
  CodecLimits limits_;
  spng_ihdr ihdr_;
  PngPlan plan_;
};

}  // namespace

DecoderResult make_png_decoder(ByteSource& source, CodecLimits limits) {
  SpngContext ctx = make_spng_decoder(limits.max_alloc);
  if (!ctx) return std::unexpected(std::string("PNG: cannot create a decoder context"));
  // On the heap because libspng keeps a raw pointer to it. Moving the unique_ptr into the decoder
  // leaves the address unchanged, so reads during decode() still find it.
  auto state = std::make_unique<StreamState>(StreamState{&source, 0, {}});
  // Refers to state by reference, so it may be used only before state is moved into the decoder.
  auto fail = [&](int status) -> DecoderResult {
    return std::unexpected("PNG: " + (state->error.empty() ? spng_error_text(status) : state->error));
  };
  if (const int status = spng_set_png_stream(ctx.get(), read_stream, state.get()); status != 0) return fail(status);
  // The fall-back path forgives checksum mismatches: an image whose data still inflates is not lost.
  if (const int status = spng_set_crc_action(ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE); status != 0) return fail(status);
  // No width or height limit beyond the format's own; memory is bounded on decode.
  if (const int status = spng_set_image_limits(ctx.get(), 0x7FFFFFFF, 0x7FFFFFFF); status != 0) return fail(status);
  // The first call that reads from the source; the stream and the limits have to be set before it.
  spng_ihdr ihdr{};
  if (const int status = spng_get_ihdr(ctx.get(), &ihdr); status != 0) return fail(status);
  spng_trns trns{};
  // Any non-zero result, including a missing chunk, counts as no transparency. This must be known
  // before planning, as it decides whether the layout has alpha.
  const bool has_trns = spng_get_trns(ctx.get(), &trns) == 0;
  const PngPlan plan = plan_for(ihdr, has_trns);
  return std::make_unique<PngDecoder>(std::move(ctx), std::move(state), limits, ihdr, plan);
}

}  // namespace engine::codec
