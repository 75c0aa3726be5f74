/*
 * Finds an EXIF block in a JPEG by walking its marker segments, and reads single integer tags from
 * such a block through Exiv2. The two halves meet in the block's bytes: find_jpeg_exif_block
 * returns them without the "Exif" prefix, and read_exif_integer accepts them with or without it.
 * Failures of either kind come back as an empty optional, because callers get no error text.
 */
#include "image/codec/exif_reader.h"

#include <array>
#include <cstring>
#include <exception>
#include <mutex>

#include <exiv2/exif.hpp>
#include <exiv2/error.hpp>

#include "runtime/logging.h"

namespace engine::codec {
namespace {

constexpr std::string_view kLogModule = "vexilo_ai_native::common::exif";
constexpr std::array<uint8_t, 6> kExifHeader = {'E', 'x', 'i', 'f', 0, 0};

// Exiv2 writes its warnings about damaged blocks to stderr by default; they belong in our debug log.
void route_exiv2_messages() {
  static std::once_flag once;
  // The handler is global to the process, so it is installed once however many threads read tags.
  std::call_once(once, [] {
    Exiv2::LogMsg::setHandler([](int, const char* message) {
      log_debug(kLogModule, "[EXIF] exiv2: {}", std::string_view(message).substr(0, 500));
    });
  });
}

std::string key_for(ExifTagQuery query) {
  const char* group = query.directory == ExifDirectory::Image ? "Image" : "Photo";
  return Exiv2::ExifKey(query.tag, group).key();
}

}  // namespace

std::optional<uint32_t> read_exif_integer(std::span<const uint8_t> block, ExifTagQuery query) {
  if (block.size() >= kExifHeader.size() && std::memcmp(block.data(), kExifHeader.data(), kExifHeader.size()) == 0) {
    block = block.subspan(kExifHeader.size());
  }
  // A TIFF header alone takes 8 bytes, and the parser receives the length as 32 bits.
  if (block.size() < 8 || block.size() > UINT32_MAX) return std::nullopt;
  route_exiv2_messages();
  try {
    Exiv2::ExifData data;
    Exiv2::ExifParser::decode(data, block.data(), static_cast<uint32_t>(block.size()));
    // key_for runs inside the try block because Exiv2 throws when it cannot build a key.
    const auto found = data.findKey(Exiv2::ExifKey(key_for(query)));
    // The count is checked before value 0 is read, as a tag may be present without values.
    if (found == data.end() || found->count() < 1) return std::nullopt;
    const Exiv2::TypeId type = found->typeId();
    if (type != Exiv2::unsignedShort && !(query.allow_long && type == Exiv2::unsignedLong)) return std::nullopt;
    const long value = found->toLong(0);
    if (value < 0) return std::nullopt;
    return static_cast<uint32_t>(value);
  } catch (const std::exception& error) {
    // A damaged block reads as one without the tag.
    log_debug(kLogModule, "[EXIF] unreadable block: {}", error.what());
    return std::nullopt;
  }
}

std::optional<uint32_t> read_exif_orientation_code(std::span<const uint8_t> block) {
  return read_exif_integer(block, {ExifDirectory::Image, 0x0112, true});
}

std::optional<std::vector<uint8_t>> find_jpeg_exif_block(ByteSource& source, uint64_t start) {
  std::array<uint8_t, 2> soi{};
  if (!source.read_exact(start, soi) || soi[0] != 0xFF || soi[1] != 0xD8) return std::nullopt;
  uint64_t position = start + 2;
  for (;;) {
    std::array<uint8_t, 4> head{};
    if (!source.read_exact(position, head) || head[0] != 0xFF) return std::nullopt;
    const uint8_t marker = head[1];
    if (marker == 0xFF) {  // fill byte
      position += 1;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
    // These markers stand alone, with no length field after them, so only their two bytes are
    // skipped.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      position += 2;
      continue;
    }
    const uint16_t length = static_cast<uint16_t>(head[2] << 8 | head[3]);
    if (length < 2) return std::nullopt;
    // The length counts its own two bytes, so at least 8 are needed before the prefix can be
    // compared.
    if (marker == 0xE1 && length >= 2 + kExifHeader.size()) {
      auto payload = source.read_vector(position + 4, length - 2u);
      if (!payload || payload->size() != length - 2u) return std::nullopt;
      if (std::memcmp(payload->data(), kExifHeader.data(), kExifHeader.size()) == 0) {
        payload->erase(payload->begin(), payload->begin() + kExifHeader.size());
        return std::move(*payload);
      }
    }
    // Other segments, including APP1 ones with a different prefix, are stepped over. A marker at 2
    // with length 16 has its payload at 6 to 19 and the next marker at 20.
    position += 2u + length;
  }
}

}  // namespace engine::codec
