/*
 * Carries an image size through one detector pass: letterbox_geometry fixes the scale and padding,
 * the row functions write the normalised planar tensor, and the nine heads are decoded, sorted,
 * suppressed and mapped back with that same geometry. Candidates stay in input pixels, unclamped,
 * until scrfd_to_photo. Suppression relies on the descending order that decoding leaves. The
 * choice of windows at the end depends on the photo's size alone.
 */
#include "face/detection/scrfd_geometry.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "runtime/saturating_cast.h"

namespace engine {
namespace {

constexpr int64_t kSide = kScrfdInputSide;
constexpr size_t kPlane = size_t{kScrfdInputSide} * kScrfdInputSide;
constexpr std::array<int64_t, 3> kStrides{8, 16, 32};
constexpr int64_t kAnchorsPerCell = 2;
constexpr float kSuppressIou = 0.4f;
constexpr uint32_t kWindowLongSide = 6000;
constexpr float kWindowAspect = 16.0f / 9.0f;

// Padding is grey 0.5, which the normalisation turns into 0.
float normalise(float v) { return (v - 0.5f) * 2.0f; }

// NaN needs its own test because std::max and std::min, with v as first argument, would pass it
// through.
float clamp_coordinate(float v, float limit) {
  if (std::isnan(v)) return 0.0f;
  return std::min(std::max(v, 0.0f), limit);
}

// Strides 8, 16 and 32 give 12800, 3200 and 800 rows.
int64_t rows_for_stride(int64_t stride) {
  const int64_t grid = kSide / stride;
  return grid * grid * kAnchorsPerCell;
}

std::expected<void, std::string> check_head(const ScrfdHead& head, size_t index, int64_t rows, int64_t columns) {
  // Larger heads are accepted, since decoding steps by each head's own column count. Once this
  // holds, decode_stride can index without bounds checks; the size comparisons come first, so a
  // negative count never reaches the unsigned product.
  if (head.rows < rows || head.columns < columns ||
      head.values.size() < static_cast<size_t>(head.rows) * static_cast<size_t>(head.columns)) {
    return std::unexpected(fmt::format("SCRFD 输出格式错误: 输出 {} 为 {}x{}，至少需要 {}x{}", index, head.rows,
                                       head.columns, rows, columns));
  }
  return {};
}

void decode_stride(const ScrfdHead& scores, const ScrfdHead& boxes, const ScrfdHead& points, int64_t stride,
                   float threshold, std::vector<ScrfdCandidate>& out) {
  const int64_t grid = kSide / stride;
  const float s = static_cast<float>(stride);
  for (int64_t j = 0, rows = rows_for_stride(stride); j < rows; ++j) {
    const float score = scores.values[static_cast<size_t>(j * scores.columns)];
    // Written as a negation so that a NaN score is dropped too, which also keeps the later sort's
    // comparison valid.
    if (!(score > threshold)) continue;
    const int64_t location = j / kAnchorsPerCell;
    // Because grid times stride is 640, the remainder gives the column and the division the row.
    // At stride 8, row 163 is location 81, so the cell lies at (8, 8).
    const float cx = static_cast<float>((location * stride) % kSide);
    const float cy = static_cast<float>(stride * (location / grid));
    const float* d = boxes.values.data() + j * boxes.columns;
    const float* k = points.values.data() + j * points.columns;
    // The four box values are distances to the left, top, right and bottom edges in units of the
    // stride. From (8, 8) at stride 8, distances 2, 1, 3, 4 give corners (-8, 0) and (32, 40).
    ScrfdCandidate c{cx - d[0] * s, cy - d[1] * s, cx + d[2] * s, cy + d[3] * s, {}, score};
    for (size_t p = 0; p < c.points.size(); ++p) c.points[p] = {cx + k[2 * p] * s, cy + k[2 * p + 1] * s};
    out.push_back(c);
  }
}

float inclusive_iou(const ScrfdCandidate& a, const ScrfdCandidate& b) {
  // Corners count as covered pixels, so 0 to 9 is 10 wide. Two 10 by 10 boxes shifted by 5 share
  // 50 of 150, an overlap of 0.33, and both survive.
  const float iw = std::max(std::min(a.x2, b.x2) - std::max(a.x1, b.x1) + 1.0f, 0.0f);
  const float ih = std::max(std::min(a.y2, b.y2) - std::max(a.y1, b.y1) + 1.0f, 0.0f);
  const float inter = iw * ih;
  const float area_a = (a.x2 - a.x1 + 1.0f) * (a.y2 - a.y1 + 1.0f);
  const float area_b = (b.x2 - b.x1 + 1.0f) * (b.y2 - b.y1 + 1.0f);
  return inter / (area_a + area_b - inter);
}

}  // namespace

// The part of the 640 × 640 input the resized image covers (it never reaches past the input's edge).
struct LetterboxArea {
  uint32_t rows;
  uint32_t cols;
  // The inner min keeps the unsigned subtraction from wrapping when a pad exceeds the input side;
  // the area is then empty.
  explicit LetterboxArea(const LetterboxGeometry& g)
      : rows(std::min<uint32_t>(g.new_height, kScrfdInputSide - std::min(g.pad_y, kScrfdInputSide))),
        cols(std::min<uint32_t>(g.new_width, kScrfdInputSide - std::min(g.pad_x, kScrfdInputSide))) {}
};

// A 4000 by 3000 photo gets scale 0.16, size 640 by 480, pad_x 0 and pad_y 80. Images smaller than
// the input are enlarged, as the scale may exceed 1.
LetterboxGeometry letterbox_geometry(uint32_t width, uint32_t height) {
  const float side = static_cast<float>(kScrfdInputSide);
  const float sx = side / static_cast<float>(width);
  const float sy = side / static_cast<float>(height);
  LetterboxGeometry g;
  g.scale = std::isnan(sx) ? sy : std::min(sx, sy);
  g.new_width = round_u32(static_cast<float>(width) * g.scale);
  g.new_height = round_u32(static_cast<float>(height) * g.scale);
  // Signed arithmetic turns a size rounded past 640 into a pad of 0 instead of a huge unsigned
  // one. An odd remainder goes to the right or bottom: 427 columns leave 106 and 107.
  g.pad_x = static_cast<uint32_t>(std::max<int64_t>(0, (kSide - int64_t{g.new_width}) / 2));
  g.pad_y = static_cast<uint32_t>(std::max<int64_t>(0, (kSide - int64_t{g.new_height}) / 2));
  return g;
}

std::vector<float> letterbox_tensor(std::span<const float> resized, uint32_t channels, float value_scale,
                                    const LetterboxGeometry& g) {
  std::vector<float> tensor(kLetterboxTensorSize, 0.0f);
  const size_t row_samples = size_t{g.new_width} * channels;
  // Too few samples yield an all-grey input rather than an error. The zero fill above also
  // supplies the border, so zero_letterbox_border is not needed here.
  if (resized.size() < row_samples * g.new_height) return tensor;
  for (uint32_t y = 0; y < g.new_height; ++y) {
    letterbox_row(resized.subspan(y * row_samples, row_samples), y, channels, value_scale, g, tensor);
  }
  return tensor;
}

// Here y counts rows of the resized image, not of the input. The row must hold new_width times
// channels samples, and rows beyond the covered area are ignored.
void letterbox_row(std::span<const float> row, uint32_t y, uint32_t channels, float value_scale,
                   const LetterboxGeometry& g, std::span<float> tensor) {
  const LetterboxArea area(g);
  if (y >= area.rows) return;
  const float* src = row.data();
  const size_t row_base = size_t{g.pad_y + y} * kScrfdInputSide + g.pad_x;
  for (uint32_t x = 0; x < area.cols; ++x, src += channels) {
    const float alpha = channels == 4 ? src[3] / value_scale : 1.0f;
    for (size_t c = 0; c < 3; ++c) {
      const float v = src[c] / value_scale;
      // Blending happens before normalising: white at alpha 0.5 becomes 0.75 and is stored as 0.5,
      // while a fully transparent pixel becomes 0, like the padding.
      tensor[c * kPlane + row_base + x] = normalise(alpha * v + (1.0f - alpha) * 0.5f);
    }
  }
}

void zero_letterbox_border(const LetterboxGeometry& g, std::span<float> tensor) {
  const LetterboxArea area(g);
  const auto zero = [&](size_t from, size_t count) {
    for (size_t c = 0; c < 3; ++c) std::fill_n(tensor.begin() + c * kPlane + from, count, 0.0f);
  };
  const uint32_t image_end_y = g.pad_y + area.rows;
  // Full-width bands above and below the image go first, then the strips beside it, so the regions
  // do not overlap.
  zero(0, size_t{std::min(g.pad_y, kScrfdInputSide)} * kScrfdInputSide);
  zero(size_t{image_end_y} * kScrfdInputSide, size_t{kScrfdInputSide - image_end_y} * kScrfdInputSide);
  for (uint32_t y = g.pad_y; y < image_end_y; ++y) {
    const size_t row_base = size_t{y} * kScrfdInputSide;
    zero(row_base, g.pad_x);
    zero(row_base + g.pad_x + area.cols, kScrfdInputSide - g.pad_x - area.cols);
  }
}

std::expected<std::vector<ScrfdCandidate>, std::string> decode_scrfd_heads(std::span<const ScrfdHead, 9> heads,
                                                                           float threshold) {
  for (size_t i = 0; i < kStrides.size(); ++i) {
    const int64_t rows = rows_for_stride(kStrides[i]);
    // Each stride owns one head of each kind, three apart: stride 16 uses heads 1, 4 and 7. All
    // nine are checked before any is decoded.
    for (auto [index, columns] : {std::pair{i, int64_t{1}}, std::pair{i + 3, int64_t{4}}, std::pair{i + 6, int64_t{10}}}) {
      if (auto ok = check_head(heads[index], index, rows, columns); !ok) return std::unexpected(ok.error());
    }
  }
  std::vector<ScrfdCandidate> candidates;
  for (size_t i = 0; i < kStrides.size(); ++i) {
    decode_stride(heads[i], heads[i + 3], heads[i + 6], kStrides[i], threshold, candidates);
  }
  // Being stable, the sort leaves equal scores in decoding order, smaller strides first, which
  // makes suppression repeatable.
  std::ranges::stable_sort(candidates, [](const ScrfdCandidate& a, const ScrfdCandidate& b) { return a.score > b.score; });
  return candidates;
}

std::vector<ScrfdCandidate> suppress_scrfd_candidates(std::vector<ScrfdCandidate> candidates) {
  std::vector<ScrfdCandidate> kept;
  // Each candidate is compared only with those kept, so one that overlaps just a suppressed box
  // survives. The input must already be in descending score, or a weaker box could remove a
  // stronger one.
  for (const auto& c : candidates) {
    const bool suppressed =
        std::ranges::any_of(kept, [&](const ScrfdCandidate& k) { return inclusive_iou(c, k) > kSuppressIou; });
    if (!suppressed) kept.push_back(c);
  }
  return kept;
}

std::vector<DetectedFace> scrfd_to_photo(std::span<const ScrfdCandidate> candidates, const LetterboxGeometry& g,
                                         uint32_t width, uint32_t height) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float px = static_cast<float>(g.pad_x);
  const float py = static_cast<float>(g.pad_y);
  // Padding comes off before the scale is undone: with pad_y 80 and scale 0.16, input y 240
  // becomes photo y 1000.
  auto map_x = [&](float v) { return clamp_coordinate((v - px) / g.scale, w); };
  auto map_y = [&](float v) { return clamp_coordinate((v - py) / g.scale, h); };
  auto map_point = [&](FacePoint p) { return FacePoint{map_x(p.x), map_y(p.y)}; };
  std::vector<DetectedFace> faces;
  faces.reserve(candidates.size());
  for (const auto& c : candidates) {
    const float x1 = map_x(c.x1);
    const float y1 = map_y(c.y1);
    const float x2 = map_x(c.x2);
    const float y2 = map_y(c.y2);
    DetectedFace face;
    // The size is taken from clamped corners, so a box wholly outside the photo comes back with
    // zero width or height but stays in the list.
    face.box = {x1, y1, std::max(0.0f, x2 - x1), std::max(0.0f, y2 - y1)};
    face.score = c.score;
    face.landmarks = FaceLandmark{map_point(c.points[0]), map_point(c.points[1]), map_point(c.points[2]),
                                  map_point(c.points[3]), map_point(c.points[4]), std::nullopt};
    faces.push_back(std::move(face));
  }
  return faces;
}

bool uses_detection_windows(uint32_t width, uint32_t height) {
  const uint32_t long_side = std::max(width, height);
  // At least 1, so a zero side cannot cause a division by zero.
  const uint32_t short_side = std::max(std::min(width, height), 1u);
  // Both limits are strict: 8000 by 4000 qualifies with ratio 2, 8000 by 6000 does not with 1.33,
  // nor does a long side of exactly 6000.
  return long_side > kWindowLongSide &&
         static_cast<float>(long_side) / static_cast<float>(short_side) > kWindowAspect;
}

}  // namespace engine
