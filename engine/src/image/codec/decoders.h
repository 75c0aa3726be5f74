// The per-format decoders behind make_decoder; each reads its header on creation.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "image/codec/image_codec.h"

namespace engine::codec {

using DecoderResult = std::expected<std::unique_ptr<ImageDecoder>, std::string>;

DecoderResult make_jpeg_decoder(ByteSource& source, CodecLimits limits);
DecoderResult make_png_decoder(ByteSource& source, CodecLimits limits);
DecoderResult make_gif_decoder(ByteSource& source, CodecLimits limits);
DecoderResult make_webp_decoder(ByteSource& source, CodecLimits limits);
// The BMP, GIF and OpenEXR decoders hold on to the source and read pixels only in decode(), so it
// must outlive them. Creation rejects empty sizes; the allocation limit is applied in decode().
DecoderResult make_bmp_decoder(ByteSource& source, CodecLimits limits);
DecoderResult make_tiff_decoder(ByteSource& source, CodecLimits limits);
DecoderResult make_avif_decoder(ByteSource& source, CodecLimits limits);
DecoderResult make_exr_decoder(ByteSource& source, CodecLimits limits);

}  // namespace engine::codec
