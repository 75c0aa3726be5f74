/*
 * Straightens a four-cornered region of an image with an OpenCV perspective warp and returns it as
 * a tightly packed image of its own. Edge lengths of the box set the output size, and a tall
 * result is turned before it is copied out. The corners must come clockwise from the top left,
 * because the pairing of edges and of target corners depends on it.
 */
#include "text_recognition/rotate_crop.h"

#include <algorithm>
#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace engine {
namespace {

float distance(const cv::Point2f& a, const cv::Point2f& b) { return std::hypot(a.x - b.x, a.y - b.y); }

OcrImage from_mat(const cv::Mat& mat) {
  OcrImage out{static_cast<uint32_t>(mat.cols), static_cast<uint32_t>(mat.rows), {}};
  out.pixels.resize(static_cast<size_t>(mat.cols) * static_cast<size_t>(mat.rows) * 3);
  // Copied row by row because a cv::Mat may have padding between its rows, which OcrImage does not
  // have.
  for (int y = 0; y < mat.rows; ++y) {
    std::copy_n(mat.ptr<uint8_t>(y), static_cast<size_t>(mat.cols) * 3,
                out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(mat.cols) * 3);
  }
  return out;
}

}  // namespace

OcrImage rotate_crop(const OcrImage& image, const std::array<OcrPoint, 4>& box) {
  std::array<cv::Point2f, 4> quad;
  for (size_t i = 0; i < 4; ++i) quad[i] = cv::Point2f(static_cast<float>(box[i].x), static_cast<float>(box[i].y));
  // Corners 0–1 and 2–3 are the top and bottom edges, 0–3 and 1–2 the left and right ones. Lengths
  // are truncated, and the minimum of 1 keeps a collapsed box from asking for an empty image.
  const int width = std::max(1, static_cast<int>(std::max(distance(quad[0], quad[1]), distance(quad[2], quad[3]))));
  const int height = std::max(1, static_cast<int>(std::max(distance(quad[0], quad[3]), distance(quad[1], quad[2]))));
  const std::array<cv::Point2f, 4> upright{cv::Point2f(0, 0), cv::Point2f(static_cast<float>(width), 0),
                                           cv::Point2f(static_cast<float>(width), static_cast<float>(height)),
                                           cv::Point2f(0, static_cast<float>(height))};
  // Wraps the caller's pixels without copying; the const_cast holds only as long as `source` is
  // just read.
  const cv::Mat source(static_cast<int>(image.height), static_cast<int>(image.width), CV_8UC3,
                       const_cast<uint8_t*>(image.pixels.data()));
  const cv::Mat transform = cv::getPerspectiveTransform(quad.data(), upright.data());
  cv::Mat crop;
  // Where the box reaches past the image, edge pixels are repeated rather than filled with black.
  cv::warpPerspective(source, crop, transform, cv::Size(width, height), cv::INTER_CUBIC, cv::BORDER_REPLICATE);
  // A 20 × 30 crop is just tall enough to be turned; 20 × 100 becomes 100 × 20.
  if (static_cast<float>(crop.rows) >= static_cast<float>(crop.cols) * 1.5f) {
    cv::Mat turned;
    cv::rotate(crop, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
    return from_mat(turned);
  }
  return from_mat(crop);
}

}  // namespace engine
