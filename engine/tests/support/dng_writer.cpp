/*
 * Builds small DNG files from a DngSpec, with synthetic pixels whose values follow from their
 * position. Tags are collected per directory in Ifd objects, and image data is kept apart as
 * numbered blobs in a TiffFile. Tags that must point at a blob or another directory hold its index
 * until serialise knows the final positions, patches them in and writes the bytes. The same scene
 * function feeds both raw samples and gradient thumbnails, so the two show the same picture. A
 * separate helper splices an empty Exif block into a JPEG.
 */
#include "support/dng_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine::testing {
namespace {

enum TiffType : uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kSRational = 10 };

// A LONG value that becomes a file offset once the layout is known.
struct OffsetRef {
  // Tells which list the index below counts in, the blobs or the directories.
  enum Kind { blob, ifd } kind;
  size_t index;
};

struct Entry {
  uint16_t tag;
  uint16_t type;
  // Counts values, not bytes: one rational is a single value of 8 bytes.
  uint32_t count;
  std::vector<uint8_t> value;  // little-endian, filled in later for offsets
  // Stays empty unless the value is made of offsets; then it has one item per 32-bit word of the
  // value.
  std::vector<OffsetRef> offsets;
};

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Collects the tags of one directory in any order; serialise sorts them later.
class Ifd {
 public:
  void shorts(uint16_t tag, std::initializer_list<uint32_t> values) {
    Entry& e = add(tag, kShort, static_cast<uint32_t>(values.size()));
    for (uint32_t v : values) put16(e.value, v);
  }
  void longs(uint16_t tag, std::initializer_list<uint32_t> values) {
    Entry& e = add(tag, kLong, static_cast<uint32_t>(values.size()));
    for (uint32_t v : values) put32(e.value, v);
  }
  void bytes(uint16_t tag, std::initializer_list<uint8_t> values) {
    Entry& e = add(tag, kByte, static_cast<uint32_t>(values.size()));
    e.value.assign(values.begin(), values.end());
  }
  void ascii(uint16_t tag, std::string_view text) {
    // The count includes the terminating zero, so "Test DNG" counts 9.
    Entry& e = add(tag, kAscii, static_cast<uint32_t>(text.size() + 1));
    e.value.assign(text.begin(), text.end());
    e.value.push_back(0);
  }
  void rationals(uint16_t tag, uint16_t type, const std::vector<std::pair<int32_t, int32_t>>& values) {
    Entry& e = add(tag, type, static_cast<uint32_t>(values.size()));
    for (auto [num, den] : values) {
      // The cast keeps the bit pattern, so negative numerators come out as two's complement, as a
      // signed rational needs.
      put32(e.value, static_cast<uint32_t>(num));
      put32(e.value, static_cast<uint32_t>(den));
    }
  }
  // Only the count is known here. The value gets its size and contents in serialise.
  void offsets(uint16_t tag, std::vector<OffsetRef> refs) {
    Entry& e = add(tag, kLong, static_cast<uint32_t>(refs.size()));
    e.offsets = std::move(refs);
  }
  // One strip holding the whole image.
  void strip(size_t blob, uint32_t rows, uint32_t byte_count) {
    offsets(273, {{OffsetRef::blob, blob}});
    longs(278, {rows});
    longs(279, {byte_count});
  }

  std::vector<Entry>& entries() { return entries_; }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  // The reference points into the vector, so it holds only until the next add.
  Entry& add(uint16_t tag, uint16_t type, uint32_t count) {
    entries_.push_back(Entry{tag, type, count, {}, {}});
    return entries_.back();
  }
  std::vector<Entry> entries_;
};

// Little-endian TIFF: IFD0 first, the other IFDs (SubIFDs) after it, then the image data.
class TiffFile {
 public:
  size_t add_ifd() {
    ifds_.emplace_back();
    return ifds_.size() - 1;
  }
  // Adding another directory can move the stored ones, so take this reference only after the last
  // add_ifd, or fetch it anew by index.
  Ifd& ifd(size_t index) { return ifds_[index]; }
  size_t add_blob(std::vector<uint8_t> data) {
    blobs_.push_back(std::move(data));
    return blobs_.size() - 1;
  }

  std::vector<uint8_t> serialise() {
    for (Ifd& ifd : ifds_) {
      // TIFF requires the entries of a directory in ascending tag order.
      std::ranges::sort(ifd.entries(), {}, &Entry::tag);
      // Offset values get their final size before the layout, which places a value by its size:
      // one offset takes 4 bytes and stays in the entry, two take 8 and go outside.
      for (Entry& e : ifd.entries()) e.value.resize(std::max<size_t>(e.value.size(), 4 * e.offsets.size()));
    }
    const Layout layout = lay_out();
    for (Ifd& ifd : ifds_) {
      for (Entry& e : ifd.entries()) {
        for (size_t i = 0; i < e.offsets.size(); ++i) {
          const OffsetRef& ref = e.offsets[i];
          const uint32_t at = ref.kind == OffsetRef::blob ? layout.blob_at[ref.index] : layout.ifd_at[ref.index];
          std::vector<uint8_t> word;
          put32(word, at);
          // Overwrites bytes in place. The size doesn't change, so the layout computed above still
          // holds.
          std::copy(word.begin(), word.end(), e.value.begin() + static_cast<ptrdiff_t>(4 * i));
        }
      }
    }
    return write(layout);
  }

 private:
  struct Layout {
    std::vector<uint32_t> ifd_at;
    std::vector<uint32_t> blob_at;
    uint32_t end = 0;
  };

  // Keeps positions on even bytes, as TIFF asks for value offsets: 47 becomes 48, 48 stays.
  static uint32_t even(uint32_t v) { return v + (v & 1); }

  // Predicts the positions that write will produce, so both must follow the same size and padding
  // rules. A first directory with two entries, one of them with a 9-byte value, starts at 8, ends
  // its entries at 8 + 2 + 24 + 4 = 38, and its value runs to 47, so the next part starts at 48.
  Layout lay_out() const {
    Layout layout;
    uint32_t pos = 8;
    for (const Ifd& ifd : ifds_) {
      layout.ifd_at.push_back(pos);
      pos += 2 + 12 * static_cast<uint32_t>(ifd.entries().size()) + 4;
      for (const Entry& e : ifd.entries()) {
        if (e.value.size() > 4) pos = even(pos + static_cast<uint32_t>(e.value.size()));
      }
    }
    for (const auto& blob : blobs_) {
      layout.blob_at.push_back(pos);
      pos = even(pos + static_cast<uint32_t>(blob.size()));
    }
    layout.end = pos;
    return layout;
  }

  std::vector<uint8_t> write(const Layout& layout) {
    std::vector<uint8_t> out{'I', 'I', 42, 0};
    put32(out, 8);
    for (Ifd& ifd : ifds_) {
      // Taken before this directory adds anything to the output, because its outside values start
      // right after its last entry and the next-directory field.
      const uint32_t ifd_end =
          static_cast<uint32_t>(out.size()) + 2 + 12 * static_cast<uint32_t>(ifd.entries().size()) + 4;
      uint32_t data_at = ifd_end;
      std::vector<uint8_t> data;
      put16(out, static_cast<uint32_t>(ifd.entries().size()));
      for (const Entry& e : ifd.entries()) {
        put16(out, e.tag);
        put16(out, e.type);
        put32(out, e.count);
        if (e.value.size() <= 4) {
          std::vector<uint8_t> inline_value = e.value;
          inline_value.resize(4, 0);
          out.insert(out.end(), inline_value.begin(), inline_value.end());
        } else {
          put32(out, data_at);
          data.insert(data.end(), e.value.begin(), e.value.end());
          // The same padding as in lay_out; without it each later offset would be one byte off.
          if (data.size() & 1) data.push_back(0);
          data_at = ifd_end + static_cast<uint32_t>(data.size());
        }
      }
      // No next directory in the chain: the others are reached through the offsets in tag 330 of
      // the first one.
      put32(out, 0);
      out.insert(out.end(), data.begin(), data.end());
    }
    for (size_t i = 0; i < blobs_.size(); ++i) {
      // Fills the gap left by an odd-sized blob before this one, so it starts where the tags say.
      out.resize(layout.blob_at[i], 0);
      out.insert(out.end(), blobs_[i].begin(), blobs_[i].end());
    }
    out.resize(layout.end, 0);
    return out;
  }

  std::vector<Ifd> ifds_;
  std::vector<std::vector<uint8_t>> blobs_;
};

// The scene as linear fractions of white: red grows to the right, blue downwards, green stays mid-grey.
std::array<double, 3> scene_at(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  // A side of one pixel has no gradient, and width - 1 would be a zero divisor.
  const double fx = width > 1 ? static_cast<double>(x) / (width - 1) : 0.0;
  const double fy = height > 1 ? static_cast<double>(y) / (height - 1) : 0.0;
  return {0.05 + 0.85 * fx, 0.35, 0.05 + 0.85 * fy};
}

uint32_t samples_per_pixel(DngRawKind kind) { return kind == DngRawKind::linear_rgb ? 3 : 1; }

std::vector<uint8_t> raw_samples(const DngSpec& spec) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(spec.width) * spec.height * samples_per_pixel(spec.kind) * 2);
  for (uint32_t y = 0; y < spec.height; ++y) {
    for (uint32_t x = 0; x < spec.width; ++x) {
      const auto rgb = scene_at(x, y, spec.width, spec.height);
      // Scales a fraction to the white level: 0.35 with a white level of 1000 is stored as 350.
      auto put = [&](double v) { put16(out, static_cast<uint32_t>(std::lround(v * spec.white_level))); };
      switch (spec.kind) {
        // The sum is 0 on even rows and columns (red), 1 where just one of them is odd (green) and
        // 2 where both are (blue). The CFAPattern tag has to describe this same order.
        case DngRawKind::cfa_rggb: put(rgb[(y & 1) + (x & 1)]); break;  // R G / G B
        case DngRawKind::linear_rgb: for (double v : rgb) put(v); break;
        case DngRawKind::monochrome: put((rgb[0] + rgb[1] + rgb[2]) / 3); break;
      }
    }
  }
  return out;
}

std::vector<uint8_t> thumbnail_samples(const DngThumbnail& thumb) {
  std::vector<uint8_t> out;
  for (uint16_t v : thumb.samples) {
    // Any depth other than 8 is written as two bytes per sample.
    if (thumb.bits == 8) {
      out.push_back(static_cast<uint8_t>(v));
    } else {
      put16(out, v);
    }
  }
  return out;
}

// XYZ to camera for a camera that sees linear sRGB, as signed rationals over 10000.
void add_colour_tags(Ifd& ifd) {
  const std::array<double, 9> xyz_to_srgb{3.2404542, -1.5371385, -0.4985314, -0.9692660, 1.8760108,
                                          0.0415560, 0.0556434,  -0.2040259, 1.0572252};
  std::vector<std::pair<int32_t, int32_t>> matrix;
  // For example, 3.2404542 becomes 32405 / 10000.
  for (double v : xyz_to_srgb) matrix.emplace_back(static_cast<int32_t>(std::lround(v * 10000)), 10000);
  ifd.rationals(50721, kSRational, matrix);                    // ColorMatrix1
  // Equal values mean that neutral grey gives the same level in all three channels.
  ifd.rationals(50728, kRational, {{1, 1}, {1, 1}, {1, 1}});  // AsShotNeutral
  ifd.shorts(50778, {21});                                     // CalibrationIlluminant1: D65
}

void add_raw_ifd(TiffFile& file, Ifd& raw, const DngSpec& spec) {
  const uint32_t spp = samples_per_pixel(spec.kind);
  const size_t blob = file.add_blob(raw_samples(spec));
  // Zero marks the full-resolution image; the preview and the first directory carry 1, for a
  // reduced one.
  raw.longs(254, {0});
  raw.longs(256, {spec.width});
  raw.longs(257, {spec.height});
  if (spp == 3) {
    raw.shorts(258, {16, 16, 16});
  } else {
    raw.shorts(258, {16});
  }
  raw.shorts(259, {1});
  // 32803 is a colour filter array and 34892 linear raw data. Monochrome also uses the latter,
  // told apart by its single sample per pixel.
  raw.shorts(262, {spec.kind == DngRawKind::cfa_rggb ? 32803u : 34892u});
  raw.shorts(277, {spp});
  raw.shorts(284, {1});
  // Must equal the blob size: a 4 × 2 mosaic takes 4 * 2 * 1 * 2 = 16 bytes.
  raw.strip(blob, spec.height, spec.width * spec.height * spp * 2);
  if (spec.kind == DngRawKind::cfa_rggb) {
    raw.shorts(33421, {2, 2});       // CFARepeatPatternDim
    raw.bytes(33422, {0, 1, 1, 2});  // CFAPattern: RGGB
    raw.bytes(50710, {0, 1, 2});     // CFAPlaneColor
    raw.shorts(50711, {1});          // CFALayout: rectangular
  }
  raw.longs(50714, {0});  // BlackLevel
  raw.longs(50717, {spec.white_level});
}

void add_preview_ifd(TiffFile& file, Ifd& preview, const std::vector<uint8_t>& jpeg, uint32_t width,
                     uint32_t height) {
  const size_t blob = file.add_blob(jpeg);
  preview.longs(254, {1});
  preview.longs(256, {width});
  preview.longs(257, {height});
  preview.shorts(258, {8, 8, 8});
  preview.shorts(259, {7});  // JPEG
  preview.shorts(262, {6});  // YCbCr
  preview.shorts(277, {3});
  preview.shorts(284, {1});
  // The strip is the whole JPEG stream, so its length is the compressed size.
  preview.strip(blob, height, static_cast<uint32_t>(jpeg.size()));
}

void add_thumbnail_tags(TiffFile& file, Ifd& ifd0, const DngThumbnail& thumb) {
  const size_t blob = file.add_blob(thumbnail_samples(thumb));
  ifd0.longs(256, {thumb.width});
  ifd0.longs(257, {thumb.height});
  ifd0.shorts(258, {thumb.bits, thumb.bits, thumb.bits});
  ifd0.shorts(259, {1});
  ifd0.shorts(262, {2});  // RGB
  ifd0.shorts(277, {3});
  ifd0.shorts(284, {1});
  // Computed from the dimensions, so the thumbnail must hold width * height * 3 samples. For 4 × 2
  // at 16 bits that is 48 bytes.
  ifd0.strip(blob, thumb.height, thumb.width * thumb.height * 3 * (thumb.bits / 8));
}

// Width and height from the first SOFn segment of a JPEG; 0 × 0 when there is none.
std::pair<uint32_t, uint32_t> jpeg_size(const std::vector<uint8_t>& jpeg) {
  // Skips the two-byte start-of-image marker.
  size_t i = 2;
  while (i + 9 < jpeg.size() && jpeg[i] == 0xFF) {
    const uint8_t marker = jpeg[i + 1];
    const size_t length = static_cast<size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3];
    // C4, C8 and CC lie in the same range but do not start a frame.
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      // The frame header stores the height before the width, both big-endian.
      return {static_cast<uint32_t>(jpeg[i + 7]) << 8 | jpeg[i + 8],
              static_cast<uint32_t>(jpeg[i + 5]) << 8 | jpeg[i + 6]};
    }
    // The length field counts its own two bytes but not the marker, hence the extra 2.
    i += 2 + length;
  }
  return {0, 0};
}

}  // namespace

std::vector<uint8_t> with_exif_segment(const std::vector<uint8_t>& jpeg) {
  // The length 22 covers itself (2), the Exif identifier (6) and a TIFF block of 14 bytes: an
  // 8-byte header, a zero entry count and a zero next offset.
  std::vector<uint8_t> segment{0xFF, 0xE1, 0, 22, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
  put32(segment, 8);  // IFD0 right after the TIFF header
  put16(segment, 0);  // no entries
  put32(segment, 0);  // no next IFD
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + std::min<ptrdiff_t>(2, std::ssize(jpeg)));
  out.insert(out.end(), segment.begin(), segment.end());
  // The difference is the number of JPEG bytes already copied, normally 2, so the rest follows
  // with nothing lost or repeated.
  out.insert(out.end(), jpeg.begin() + static_cast<ptrdiff_t>(out.size() - segment.size()), jpeg.end());
  return out;
}

DngThumbnail gradient_thumbnail(uint32_t width, uint32_t height, uint16_t bits) {
  DngThumbnail thumb{width, height, bits, {}};
  // Full scale for the depth: green at 0.35 becomes 89 at 8 bits and 22937 at 16.
  const double top = bits == 8 ? 255.0 : 65535.0;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      for (double v : scene_at(x, y, width, height)) {
        thumb.samples.push_back(static_cast<uint16_t>(std::lround(v * top)));
      }
    }
  }
  return thumb;
}

std::vector<uint8_t> dng_bytes(const DngSpec& spec) {
  TiffFile file;
  // Must be the first directory added, because the file header points at offset 8, where the first
  // one lands.
  const size_t ifd0_index = file.add_ifd();
  const size_t raw_index = file.add_ifd();
  std::vector<OffsetRef> sub_ifds{{OffsetRef::ifd, raw_index}};
  if (spec.preview_jpeg) {
    const size_t preview_index = file.add_ifd();
    sub_ifds.push_back({OffsetRef::ifd, preview_index});
    // A JPEG without a readable frame header gives a preview directory with 0 × 0 dimensions.
    const auto [w, h] = jpeg_size(*spec.preview_jpeg);
    add_preview_ifd(file, file.ifd(preview_index), *spec.preview_jpeg, w, h);
  }
  add_raw_ifd(file, file.ifd(raw_index), spec);

  // Safe to hold from here on, since no directory is added after this point.
  Ifd& ifd0 = file.ifd(ifd0_index);
  ifd0.longs(254, {1});
  if (spec.thumbnail) add_thumbnail_tags(file, ifd0, *spec.thumbnail);
  ifd0.ascii(271, "Vexilo");
  ifd0.ascii(272, "Test DNG");
  ifd0.shorts(274, {1});
  ifd0.offsets(330, sub_ifds);
  ifd0.bytes(50706, {1, 4, 0, 0});  // DNGVersion
  ifd0.bytes(50707, {1, 1, 0, 0});  // DNGBackwardVersion
  ifd0.ascii(50708, "Vexilo Test DNG");
  add_colour_tags(ifd0);
  return file.serialise();
}

void write_dng(const std::filesystem::path& path, const DngSpec& spec) {
  const std::vector<uint8_t> bytes = dng_bytes(spec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Flushing here makes a failed write of buffered bytes show up as an exception; the stream's
  // destructor would swallow it.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace engine::testing
