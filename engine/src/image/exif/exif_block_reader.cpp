#include "image/exif/exif_block_reader.h"

#include <exception>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <string_view>

#include "image/jpeg/jpeg_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr uint16_t kIfdType = 13;

// Exiv2's set-up is not thread-safe: done once, with a lock for its XMP namespace registry, and its
// warnings about damaged files go to the debug log rather than stderr.
void prepare_exiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    static std::mutex xmp_registry;
    Exiv2::XmpParser::initialize(
        [](void* data, bool lock) {
          auto* mutex = static_cast<std::mutex*>(data);
          if (lock) {
            mutex->lock();
          } else {
            mutex->unlock();
          }
        },
        &xmp_registry);
    Exiv2::enableBMFF(true);
    Exiv2::LogMsg::setHandler([](int, const char* message) {
      log_debug(kImageUtilsLogModule, "[EXIF] exiv2: {}", std::string_view(message).substr(0, 500));
    });
  });
}

struct Placement {
  ExifContext context;
  uint8_t directory;
};

// Exiv2 names the directories by group; maker notes and sub-images have groups of their own.
std::optional<Placement> placement_of(const std::string& group) {
  if (group == "Image") return Placement{ExifContext::Tiff, 0};
  if (group == "Thumbnail") return Placement{ExifContext::Tiff, 1};
  if (group == "Photo") return Placement{ExifContext::Exif, 0};
  if (group == "GPSInfo") return Placement{ExifContext::Gps, 0};
  if (group == "Iop") return Placement{ExifContext::Interop, 0};
  return std::nullopt;
}

ExifField field_from(const Exiv2::Exifdatum& datum, Placement placement) {
  ExifField field;
  field.tag = datum.tag();
  field.context = placement.context;
  field.directory = placement.directory;
  // An IFD-typed value is a 32-bit offset, which TIFF 6 writes as LONG.
  const auto type = static_cast<uint16_t>(datum.typeId());
  field.type = type == kIfdType ? static_cast<uint16_t>(ExifType::Long) : type;
  field.value.resize(static_cast<size_t>(datum.size()));
  if (!field.value.empty()) field.value.resize(static_cast<size_t>(datum.copy(field.value.data(), Exiv2::bigEndian)));
  const uint32_t type_size = exif_type_size(field.type);
  field.count =
      type_size == 0 ? static_cast<uint32_t>(datum.count()) : static_cast<uint32_t>(field.value.size() / type_size);
  return field;
}

}  // namespace

std::optional<ExifBlock> read_exif_block(const std::string& path) {
  prepare_exiv2();
  try {
    const auto image = Exiv2::ImageFactory::open(path);
    if (image.get() == nullptr) return std::nullopt;
    image->readMetadata();
    const Exiv2::ExifData& data = image->exifData();
    if (data.empty()) return std::nullopt;
    ExifBlock block;
    block.reserve(data.count());
    for (const Exiv2::Exifdatum& datum : data) {
      if (const auto placement = placement_of(datum.groupName())) block.push_back(field_from(datum, *placement));
    }
    return block;
  } catch (const std::exception& error) {
    log_debug(kImageUtilsLogModule, "[EXIF] 无法读取 EXIF: {} | {}", path, error.what());
    return std::nullopt;
  }
}

}  // namespace engine
