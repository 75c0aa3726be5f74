// Where a JPEG's data stops, read from its markers without decoding: at its end-of-image marker, after its
// last scan without that marker (some cameras and editors write such files), or before the picture is all
// there. libjpeg gives the same warning for the last two, so the decoders tell them apart here.
#pragma once

#include <cstdint>
#include <span>

namespace engine {

enum class JpegDataEnd {
  end_marker,       // the data reaches its end-of-image marker
  after_last_scan,  // no end marker, but every scan the frame needs has begun; its data may still be cut
  early,            // the data stops inside a segment, or before a scan the frame needs
};

JpegDataEnd find_jpeg_data_end(std::span<const uint8_t> jpeg);

}  // namespace engine
