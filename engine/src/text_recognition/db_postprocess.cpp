/*
 * Turns a probability map into scored text boxes in source pixels. The map is binarised and its
 * contours traced; each contour is reduced to its minimal rotated rectangle, scored, grown by
 * unclip_polygon, fitted with a rectangle again and scaled to the source. The score is read from
 * the probabilities, not the bitmap, and belongs to the rectangle before growth. Sorting comes
 * last and works on source coordinates.
 */
#include "text_recognition/db_postprocess.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "text_recognition/polygon_unclip.h"

namespace engine {
namespace {

// Counts contours before any filter: of 1500 contours the last 500 are not examined, even if many
// of the first were dropped.
constexpr size_t kMaxCandidates = 1000;
// Boxes narrower than this (in map pixels) are noise; after unclipping they must be 2 wider.
constexpr float kMinBoxSide = 3;
// Boxes whose tops differ by less than this are on one line and ordered left to right.
constexpr uint32_t kSameLinePixels = 10;

struct MiniBox {
  std::array<PointF, 4> points;
  float short_side;
};

// Corners of the minimal rotated rectangle, clockwise from the top left.
MiniBox mini_box(const cv::RotatedRect& rect) {
  std::array<cv::Point2f, 4> corners;
  rect.points(corners.data());
  // Sorting by x puts the left pair first and the right pair last; y then tells top from bottom in
  // each. Corners (10, 5), (50, 9), (49, 19), (9, 15) sort to 9, 10, 49, 50, which gives top left
  // (10, 5) and bottom left (9, 15).
  std::ranges::sort(corners, [](const cv::Point2f& a, const cv::Point2f& b) { return a.x < b.x; });
  const auto [top_left, bottom_left] =
      corners[0].y <= corners[1].y ? std::pair(corners[0], corners[1]) : std::pair(corners[1], corners[0]);
  const auto [top_right, bottom_right] =
      corners[2].y <= corners[3].y ? std::pair(corners[2], corners[3]) : std::pair(corners[3], corners[2]);
  return MiniBox{{PointF{top_left.x, top_left.y}, PointF{top_right.x, top_right.y},
                  PointF{bottom_right.x, bottom_right.y}, PointF{bottom_left.x, bottom_left.y}},
                 std::min(rect.size.width, rect.size.height)};
}

// Mean probability inside the quadrilateral.
float box_score(const cv::Mat& map, const std::array<PointF, 4>& quad) {
  float min_x = quad[0].x, max_x = quad[0].x, min_y = quad[0].y, max_y = quad[0].y;
  for (const PointF& p : quad) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  // The rotated rectangle of a contour at the border can reach past the map, so the bounds are
  // clamped to valid indices. The region keeps at least one pixel each way, as both ends are
  // inclusive.
  const int x0 = std::clamp(static_cast<int>(std::floor(min_x)), 0, map.cols - 1);
  const int x1 = std::clamp(static_cast<int>(std::ceil(max_x)), 0, map.cols - 1);
  const int y0 = std::clamp(static_cast<int>(std::floor(min_y)), 0, map.rows - 1);
  const int y1 = std::clamp(static_cast<int>(std::ceil(max_y)), 0, map.rows - 1);
  cv::Mat mask = cv::Mat::zeros(y1 - y0 + 1, x1 - x0 + 1, CV_8UC1);
  std::array<cv::Point, 4> local;
  for (size_t i = 0; i < quad.size(); ++i) {
    // The mask covers only the bounding region, so the corners are shifted to its origin; fillPoly
    // clips what falls outside.
    local[i] = cv::Point(static_cast<int>(std::lround(quad[i].x)) - x0, static_cast<int>(std::lround(quad[i].y)) - y0);
  }
  cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{{local.begin(), local.end()}}, cv::Scalar(1));
  return static_cast<float>(cv::mean(map(cv::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1)), mask)[0]);
}

OcrPoint to_source(const PointF& p, const OcrScaleParam& scale) {
  const auto axis = [](float v, uint32_t dst, uint32_t src) {
    // With dst 960 and src 1920, 100.4 maps to 200.8 and rounds to 201. The clamp includes src
    // itself, so a box may end on the far edge.
    const double mapped = std::round(static_cast<double>(v) / dst * src);
    return static_cast<uint32_t>(std::min(std::max(mapped, 0.0), static_cast<double>(src)));
  };
  return {axis(p.x, scale.dst_width, scale.src_width), axis(p.y, scale.dst_height, scale.src_height)};
}

void sort_reading_order(std::vector<OcrTextBox>& boxes) {
  std::ranges::stable_sort(boxes, [](const OcrTextBox& a, const OcrTextBox& b) {
    const OcrPoint& pa = a.points[0];
    const OcrPoint& pb = b.points[0];
    return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
  });
  // Boxes of one line may differ slightly in y, so each moves ahead of its neighbour while that
  // one is on the same line and further right. (20, 55) passes (200, 50), as 5 < 10; (20, 60)
  // would stay behind it.
  for (size_t i = 1; i < boxes.size(); ++i) {
    for (size_t j = i; j > 0; --j) {
      const OcrPoint& upper = boxes[j - 1].points[0];
      const OcrPoint& lower = boxes[j].points[0];
      // The smaller value is taken from the larger because an unsigned difference would wrap.
      const uint32_t dy = lower.y > upper.y ? lower.y - upper.y : upper.y - lower.y;
      if (dy >= kSameLinePixels || lower.x >= upper.x) break;
      std::swap(boxes[j - 1], boxes[j]);
    }
  }
}

}  // namespace

bool is_text_pixel(float probability, float binary_threshold) {
  const auto level = [](float v) { return static_cast<int>(std::min(std::max(v * 255.0f, 0.0f), 255.0f)); };
  // The comparison is strict: at threshold 0.3 the limit is 76, so probability 0.3 (76) is
  // background and 0.302 (77) is text.
  return level(probability) > static_cast<int>(binary_threshold * 255.0f);
}

std::vector<OcrTextBox> boxes_from_probability_map(std::span<const float> map, const OcrScaleParam& scale,
                                                   const DbSettings& settings) {
  const int width = static_cast<int>(scale.dst_width);
  const int height = static_cast<int>(scale.dst_height);
  // The matrix below takes its extent from these sizes, not from the span, so a mismatch has to be
  // refused before it is read.
  if (map.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    throw std::invalid_argument("probability map does not match the detector size");
  }
  // Wraps the caller's floats without a copy; the cast only suits the constructor, and nothing
  // here writes through the matrix.
  const cv::Mat probabilities(height, width, CV_32FC1, const_cast<float*>(map.data()));
  cv::Mat bitmap(height, width, CV_8UC1);
  for (int y = 0; y < height; ++y) {
    const float* row = probabilities.ptr<float>(y);
    uint8_t* out = bitmap.ptr<uint8_t>(y);
    for (int x = 0; x < width; ++x) out[x] = is_text_pixel(row[x], settings.binary_threshold) ? 255 : 0;
  }
  std::vector<std::vector<cv::Point>> contours;
  // RETR_LIST returns contours without nesting, so the outline of a hole is a candidate like an
  // outer one.
  cv::findContours(bitmap, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);

  std::vector<OcrTextBox> boxes;
  for (size_t i = 0; i < std::min(contours.size(), kMaxCandidates); ++i) {
    if (contours[i].size() < 3) continue;
    const MiniBox shrunk = mini_box(cv::minAreaRect(contours[i]));
    if (shrunk.short_side < kMinBoxSide) continue;
    const float score = box_score(probabilities, shrunk.points);
    if (score < settings.box_score_threshold) continue;
    const std::vector<PointF> grown = unclip_polygon(shrunk.points, settings.unclip_ratio);
    if (grown.size() < 3) continue;
    std::vector<cv::Point2f> grown_cv;
    grown_cv.reserve(grown.size());
    for (const PointF& p : grown) grown_cv.emplace_back(p.x, p.y);
    // The grown polygon need not have four corners, so a rectangle is fitted again to get the box.
    const MiniBox text_box = mini_box(cv::minAreaRect(grown_cv));
    if (text_box.short_side < kMinBoxSide + 2) continue;
    OcrTextBox box{.points = {}, .score = score};
    for (size_t c = 0; c < 4; ++c) box.points[c] = to_source(text_box.points[c], scale);
    boxes.push_back(box);
  }
  sort_reading_order(boxes);
  return boxes;
}

}  // namespace engine
