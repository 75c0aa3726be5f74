/*
 * Serialises a field list in two passes: the first sorts the fields into directories and computes
 * where each directory will start, the second writes the bytes. The offsets must be known before
 * anything is written, because IFD0 points forward to directories laid out after it.
 * directory_bytes predicts exactly what write_directory emits, so a change to the entry layout or
 * the padding has to be made in both. Pointer fields go in as zero placeholders of their final
 * size and are patched between the passes.
 */
#include "image/exif/exif_tiff_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <span>

namespace engine {
namespace {

constexpr uint16_t kExifPointerTag = 34665;
constexpr uint16_t kGpsPointerTag = 34853;
constexpr uint16_t kInteropPointerTag = 40965;
constexpr size_t kEntryBytes = 12;
constexpr size_t kInlineBytes = 4;

// Tags whose data the writer builds itself or does not carry.
bool left_out(const ExifField& field) {
  // Pointer tags are matched per context, so a field with the same number in another context is
  // kept.
  if (field.context == ExifContext::Exif) return field.tag == kInteropPointerTag;
  if (field.context != ExifContext::Tiff) return false;
  constexpr std::array<uint16_t, 8> kTiffTags = {273, 279, 324, 325, 513, 514, kExifPointerTag, kGpsPointerTag};
  return std::find(kTiffTags.begin(), kTiffTags.end(), field.tag) != kTiffTags.end();
}

std::string write_error(std::string_view detail) { return fmt::format("EXIF 写入失败: {}", detail); }

// The directories in the order they are laid out.
enum Directory : size_t { kIfd0, kExif, kGps, kInterop, kIfd1, kDirectoryCount };

using Directories = std::array<std::vector<ExifField>, kDirectoryCount>;

std::expected<Directory, std::string> directory_of(const ExifField& field) {
  // This test comes first so that the Tiff branch below only has to tell 0 from 1.
  if (field.directory > 1) return std::unexpected(write_error(fmt::format("目录过多 (目录 {})", field.directory)));
  if (field.context == ExifContext::Tiff) return field.directory == 0 ? kIfd0 : kIfd1;
  if (field.directory != 0) return std::unexpected(write_error("缩略图目录不能带子目录字段"));
  switch (field.context) {
    case ExifContext::Exif:
      return kExif;
    case ExifContext::Gps:
      return kGps;
    case ExifContext::Interop:
      return kInterop;
    case ExifContext::Tiff:
      break;
  }
  return kIfd0;
}

std::expected<void, std::string> check_value(const ExifField& field) {
  const uint32_t size = exif_type_size(field.type);
  if (size == 0) {
    return std::unexpected(write_error(fmt::format("无法写入类型为 {} 的字段 0x{:04X}", field.type, field.tag)));
  }
  // The product is taken in 64 bits: a count of 0x20000000 with 8-byte items would wrap to 0 in 32
  // bits and match an empty value.
  if (field.value.size() != static_cast<uint64_t>(field.count) * size) {
    return std::unexpected(write_error(fmt::format("字段 0x{:04X} 的值长度与个数不符", field.tag)));
  }
  return {};
}

std::expected<Directories, std::string> sort_into_directories(const ExifBlock& fields) {
  Directories directories;
  for (const ExifField& field : fields) {
    // Skipping comes before the checks, so a field that is dropped anyway cannot fail the write,
    // whatever its directory number or value.
    if (left_out(field)) continue;
    const auto directory = directory_of(field);
    if (!directory) return std::unexpected(directory.error());
    if (auto valid = check_value(field); !valid) return std::unexpected(valid.error());
    directories[*directory].push_back(field);
  }
  // Placeholders; the offsets are filled in once the layout is known.
  if (!directories[kInterop].empty()) {
    // The innermost directory goes first: its pointer makes the Exif directory non-empty, which in
    // turn earns that one a pointer in IFD0. In the reverse order, a block with interoperability
    // fields but no Exif fields would lose them.
    directories[kExif].push_back(exif_long_field(kInteropPointerTag, ExifContext::Exif, 0));
  }
  if (!directories[kExif].empty()) directories[kIfd0].push_back(exif_long_field(kExifPointerTag, ExifContext::Tiff, 0));
  if (!directories[kGps].empty()) directories[kIfd0].push_back(exif_long_field(kGpsPointerTag, ExifContext::Tiff, 0));
  // Tested after the pointers are added, so an IFD0 holding nothing but a pointer counts as
  // filled.
  if (directories[kIfd0].empty()) return std::unexpected(write_error("主图目录为空"));
  for (auto& directory : directories) {
    // Sorting after the placeholders are in puts the pointers at their place in tag order too.
    std::stable_sort(directory.begin(), directory.end(),
                     [](const ExifField& a, const ExifField& b) { return a.tag < b.tag; });
  }
  return directories;
}

// Adds the lowest bit: 5 becomes 6, and 6 stays 6.
uint64_t padded(uint64_t length) { return length + (length & 1); }

// The directory with its out-of-line values.
uint64_t directory_bytes(const std::vector<ExifField>& fields) {
  // Entry count, entries and next-directory offset. One field with a 5-byte value takes 2 + 12 + 4
  // + 6 = 24 bytes.
  uint64_t bytes = 2 + kEntryBytes * fields.size() + 4;
  for (const ExifField& field : fields) {
    if (field.value.size() > kInlineBytes) bytes += padded(field.value.size());
  }
  return bytes;
}

// The field is found by tag, and the only match is the placeholder, since left_out drops pointers
// from the input. For an empty directory no placeholder exists and nothing happens.
void set_pointer(std::vector<ExifField>& fields, uint16_t tag, uint32_t offset) {
  for (ExifField& field : fields) {
    if (field.tag == tag && field.type == static_cast<uint16_t>(ExifType::Long) && field.count == 1) {
      field.value = exif_long_field(tag, field.context, offset).value;
      return;
    }
  }
}

void put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, static_cast<uint16_t>(value >> 16));
  put16(out, static_cast<uint16_t>(value));
}

// The caller must append directories in layout order without gaps, because value offsets are taken
// from the current size of the output. A directory with one entry starting at 8 puts its first
// long value at 8 + 2 + 12 + 4 = 26.
void write_directory(std::vector<uint8_t>& out, const std::vector<ExifField>& fields, uint32_t next_directory) {
  // Out-of-line values start right after the entries and the next-directory offset.
  uint32_t data_offset = static_cast<uint32_t>(out.size() + 2 + kEntryBytes * fields.size() + 4);
  put16(out, static_cast<uint16_t>(fields.size()));
  for (const ExifField& field : fields) {
    put16(out, field.tag);
    put16(out, field.type);
    put32(out, field.count);
    if (field.value.size() > kInlineBytes) {
      put32(out, data_offset);
      // This step has to match the zero byte appended after odd values below, or later offsets
      // would point one byte off.
      data_offset += static_cast<uint32_t>(padded(field.value.size()));
    } else {
      // Short values sit at the front of the four bytes with zeros behind: a single Short of 1 is
      // written as 00 01 00 00.
      std::array<uint8_t, kInlineBytes> inline_value{};
      std::copy(field.value.begin(), field.value.end(), inline_value.begin());
      out.insert(out.end(), inline_value.begin(), inline_value.end());
    }
  }
  put32(out, next_directory);
  // The same order and the same size test as in the first loop, so each value lands at the offset
  // its entry announced.
  for (const ExifField& field : fields) {
    if (field.value.size() <= kInlineBytes) continue;
    out.insert(out.end(), field.value.begin(), field.value.end());
    if (field.value.size() & 1) out.push_back(0);
  }
}

}  // namespace

std::expected<std::vector<uint8_t>, std::string> write_exif_tiff(const ExifBlock& fields) {
  auto directories = sort_into_directories(fields);
  if (!directories) return std::unexpected(directories.error());

  std::array<uint32_t, kDirectoryCount> offsets{};
  uint64_t end = 8;
  for (size_t d = 0; d < kDirectoryCount; ++d) {
    const auto& directory = (*directories)[d];
    if (directory.empty()) continue;
    if (directory.size() > UINT16_MAX) return std::unexpected(write_error("目录字段过多"));
    // The cast loses nothing: end starts at 8, the header size, and was checked against the 32-bit
    // limit after the previous directory.
    offsets[d] = static_cast<uint32_t>(end);
    end += directory_bytes(directory);
    if (end > UINT32_MAX) return std::unexpected(write_error("值列表过长"));
  }
  // Patching replaces one Long by another, so the sizes behind the computed offsets still hold.
  set_pointer((*directories)[kIfd0], kExifPointerTag, offsets[kExif]);
  set_pointer((*directories)[kIfd0], kGpsPointerTag, offsets[kGps]);
  set_pointer((*directories)[kExif], kInteropPointerTag, offsets[kInterop]);

  std::vector<uint8_t> out = {'M', 'M', 0, 42, 0, 0, 0, 8};
  out.reserve(static_cast<size_t>(end));
  for (size_t d = 0; d < kDirectoryCount; ++d) {
    const auto& directory = (*directories)[d];
    if (directory.empty()) continue;
    // Only IFD0 chains onward, to IFD1; the offset stays 0, meaning no further directory, when
    // IFD1 is empty.
    write_directory(out, directory, d == kIfd0 ? offsets[kIfd1] : 0);
  }
  return out;
}

}  // namespace engine
