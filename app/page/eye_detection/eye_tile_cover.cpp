#include "page/eye_detection/eye_tile_cover.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct CoverSample {
  int first = 0;
  int second = 0;
  quint32 weight = 0;  // of the second, 0 to 256
};

// Where each of `count` picture pixels samples a source line of `sourceCount` pixels, centred, at `scale`.
std::vector<CoverSample> coverSamples(int count, int sourceCount, double scale) {
  std::vector<CoverSample> samples(std::size_t(std::max(count, 0)));
  for (int k = 0; k < count; ++k) {
    const double at = std::clamp((k + 0.5 - count / 2.0) / scale + sourceCount / 2.0 - 0.5, 0.0, sourceCount - 1.0);
    const int first = int(at);
    samples[std::size_t(k)] = {.first = first,
                               .second = std::min(first + 1, sourceCount - 1),
                               .weight = quint32(std::lround((at - first) * 256))};
  }
  return samples;
}

// Two premultiplied pixels mixed, all four channels at once, with `weight` (0 to 256) of the second.
quint32 mixPixels(quint32 first, quint32 second, quint32 weight) {
  const quint32 keep = 256 - weight;
  const quint32 redBlue = (((first & 0xFF00FFu) * keep + (second & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
  const quint32 alphaGreen = (((first >> 8) & 0xFF00FFu) * keep + ((second >> 8) & 0xFF00FFu) * weight) & 0xFF00FF00u;
  return redBlue | alphaGreen;
}

#if defined(__SSE2__)
// The channels of two pixels as 16-bit lanes, mixed: each lane's sum is at most 255 × 256, so it fits.
inline __m128i mixLanes(__m128i first, __m128i second, __m128i keep, __m128i weight) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(first, keep), _mm_mullo_epi16(second, weight)), 8);
}

// Four pixels of `first` mixed with four of `second`, with the weights of the low pair and of the high pair.
inline __m128i mixFour(__m128i first, __m128i second, __m128i keepLow, __m128i weightLow, __m128i keepHigh,
                       __m128i weightHigh) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = mixLanes(_mm_unpacklo_epi8(first, zero), _mm_unpacklo_epi8(second, zero), keepLow, weightLow);
  const __m128i high =
      mixLanes(_mm_unpackhi_epi8(first, zero), _mm_unpackhi_epi8(second, zero), keepHigh, weightHigh);
  return _mm_packus_epi16(low, high);
}
#endif

// `count` pixels of two source lines mixed with one weight of the second.
void mixLines(const quint32* upper, const quint32* lower, quint32* out, std::size_t count, quint32 weight) {
  std::size_t k = 0;
#if defined(__SSE2__)
  const __m128i keep = _mm_set1_epi16(short(256 - weight));
  const __m128i second = _mm_set1_epi16(short(weight));
  for (; k + 4 <= count; k += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + k));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), mixFour(a, b, keep, second, keep, second));
  }
#endif
  for (; k < count; ++k) out[k] = mixPixels(upper[k], lower[k], weight);
}

// The columns' weights as 16-bit lanes, four lanes (one pixel) a column, for the vector road.
struct ColumnLanes {
  std::vector<quint16> keep;
  std::vector<quint16> weight;
};

ColumnLanes columnLanes(const std::vector<CoverSample>& columns) {
  ColumnLanes lanes;
  lanes.keep.reserve(columns.size() * 4);
  lanes.weight.reserve(columns.size() * 4);
  for (const CoverSample& column : columns) {
    lanes.keep.insert(lanes.keep.end(), 4, quint16(256 - column.weight));
    lanes.weight.insert(lanes.weight.end(), 4, quint16(column.weight));
  }
  return lanes;
}

// A picture line picked from a mixed line: each column mixes its two pixels of `mixed` (indexed from `from`).
// The vector road reads each column's pixel and the one after it at once: where the two are one pixel (the
// source's last column) its weight is 0, so the one after, which `mixed` holds one of past its end, adds
// nothing.
void pickColumns(const quint32* mixed, int from, const std::vector<CoverSample>& columns, const ColumnLanes& lanes,
                 quint32* out) {
  std::size_t k = 0;
#if defined(__SSE2__)
  const auto pair = [&](std::size_t column) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mixed + (columns[column].first - from)));
  };
  for (; k + 4 <= columns.size(); k += 4) {
    // [a0 a1 b0 b1] and [a2 a3 b2 b3]: each column's first and second pixel.
    const __m128i low = _mm_shuffle_epi32(_mm_unpacklo_epi64(pair(k), pair(k + 1)), _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i high = _mm_shuffle_epi32(_mm_unpacklo_epi64(pair(k + 2), pair(k + 3)), _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i a = _mm_unpacklo_epi64(low, high);
    const __m128i b = _mm_unpackhi_epi64(low, high);
    const auto* keep = reinterpret_cast<const __m128i*>(lanes.keep.data() + 4 * k);
    const auto* weight = reinterpret_cast<const __m128i*>(lanes.weight.data() + 4 * k);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                     mixFour(a, b, _mm_loadu_si128(keep), _mm_loadu_si128(weight), _mm_loadu_si128(keep + 1),
                             _mm_loadu_si128(weight + 1)));
  }
#endif
  for (; k < columns.size(); ++k)
    out[k] = mixPixels(mixed[columns[k].first - from], mixed[columns[k].second - from], columns[k].weight);
}

}  // namespace

QImage coverEyeTilePicture(const QImage& thumbnail, QSize size) {
  if (thumbnail.isNull() || size.isEmpty()) return {};
  const bool direct =
      thumbnail.format() == QImage::Format_RGB32 || thumbnail.format() == QImage::Format_ARGB32_Premultiplied;
  const QImage source = direct ? thumbnail : thumbnail.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage picture(size, QImage::Format_ARGB32_Premultiplied);
  const double scale = std::max(double(size.width()) / source.width(), double(size.height()) / source.height());
  const std::vector<CoverSample> columns = coverSamples(size.width(), source.width(), scale);
  const std::vector<CoverSample> rows = coverSamples(size.height(), source.height(), scale);
  const ColumnLanes lanes = columnLanes(columns);
  const int from = columns.front().first;
  // One pixel more than the columns read, for the vector road's pairs (see pickColumns).
  std::vector<quint32> mixed(std::size_t(columns.back().second - from + 2));
  for (int y = 0; y < size.height(); ++y) {
    const CoverSample& row = rows[std::size_t(y)];
    mixLines(reinterpret_cast<const quint32*>(source.constScanLine(row.first)) + from,
             reinterpret_cast<const quint32*>(source.constScanLine(row.second)) + from, mixed.data(),
             mixed.size() - 1, row.weight);
    pickColumns(mixed.data(), from, columns, lanes, reinterpret_cast<quint32*>(picture.scanLine(y)));
  }
  return picture;
}
