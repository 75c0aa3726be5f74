// The paste-back of face restoration on its own (no model run), on the shared data-parallel pool:
//  - One restored 512 × 512 face pasted into a 4000 × 3000 photo (warp, coverage, edge and soft masks, blend)
//    beside the same steps done with OpenCV in the same program: cv::warpAffine of the face and of the
//    coverage mask, cv::erode, cv::GaussianBlur and a per-pixel blend over the rows. Limit: within 1.5×.
//  - erode_mask of a 1000 × 1000 mask at radius 24 beside radius 1: the minimum filter must cost the same
//    whatever the radius. Limit: within 1.3×.
// Rounds alternate the two sides so that a change in the machine's load hits both; each line gives the medians
// and, in brackets, the best rounds.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "face_restoration/codeformer_logic.h"
#include "face_restoration/paste_geometry.h"
#include "face_restoration/paste_masks.h"
#include "face_restoration/paste_restored_face.h"
#include "support/bench_rounds.h"
#include "support/bench_verdicts.h"

namespace {

constexpr int kRounds = 15;
constexpr uint32_t kPhotoWidth = 4000;
constexpr uint32_t kPhotoHeight = 3000;
constexpr uint32_t kFaceSide = 512;
constexpr float kWeight = 0.5f;

void report(bench::Verdicts& verdicts, const char* what, bench::BestAndMedian ours, bench::BestAndMedian peer,
            double limit) {
  const double ratio = ours.median / peer.median;
  std::printf("%-44s %9.3f ms (%9.3f)  peer %9.3f ms (%9.3f)  ratio %5.2f (%5.2f)\n", what, ours.median, ours.best,
              peer.median, peer.best, ratio, ours.best / peer.best);
  verdicts.at_most(std::string(what) + " (median ratio)", ratio, limit, "x");
}

engine::Rgb8Image textured(uint32_t width, uint32_t height, int seed) {
  engine::Rgb8Image image{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t((i * 2654435761u + seed) >> 24);
  return image;
}

// The same paste with OpenCV's warps and filters, on the region and plan ours uses.
class OpenCvPaste {
 public:
  OpenCvPaste(const engine::PasteGeometry& geometry, const engine::Rgb8Image& face)
      : g_(geometry), face_(int(face.height), int(face.width), CV_8UC3, const_cast<uint8_t*>(face.pixels.data())) {
    const auto& a = g_.region_to_face;
    to_face_ = (cv::Mat_<double>(2, 3) << a[0], a[1], a[2], a[3], a[4], a[5]);
    full_ = cv::Mat(int(kFaceSide), int(kFaceSide), CV_8U, cv::Scalar(255));
  }

  void paste(engine::Rgb8Image& photo) const {
    const cv::Size size(int(g_.region.width), int(g_.region.height));
    cv::Mat warped, coverage8, coverage, edge;
    cv::warpAffine(face_, warped, to_face_, size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                   cv::Scalar(132, 133, 135));
    cv::warpAffine(full_, coverage8, to_face_, size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, 0);
    coverage8.convertTo(coverage, CV_32F, 1.0 / 255.0);
    cv::erode(coverage, edge, cv::Mat::ones(3, 3, CV_8U));
    const cv::Mat soft = soft_mask(edge);
    cv::Mat target(int(photo.height), int(photo.width), CV_8UC3, photo.pixels.data());
    cv::Mat roi = target(cv::Rect(int(g_.region.x0), int(g_.region.y0), size.width, size.height));
    cv::parallel_for_(cv::Range(0, size.height), [&](const cv::Range& rows) {
      for (int y = rows.start; y < rows.end; ++y) {
        uint8_t* out = roi.ptr<uint8_t>(y);
        const uint8_t* in = warped.ptr<uint8_t>(y);
        const float* e = edge.ptr<float>(y);
        const float* s = soft.ptr<float>(y);
        for (int x = 0; x < size.width; ++x) {
          if (!(e[x] > 0.0f)) continue;
          for (int c = 0; c < 3; ++c)
            out[x * 3 + c] = cv::saturate_cast<uint8_t>((1.0f - s[x]) * out[x * 3 + c] + s[x] * (e[x] * in[x * 3 + c]));
        }
      }
    });
  }

 private:
  cv::Mat soft_mask(const cv::Mat& edge) const {
    cv::Mat nonzero = edge > 1e-6f;
    const cv::Rect box = cv::boundingRect(nonzero);
    const double sum = cv::sum(edge)[0];
    const engine::SoftMaskPlan plan = engine::soft_mask_plan(sum, g_.spread);
    const int pad = int(plan.window_pad);
    const cv::Rect window = cv::Rect(box.x - pad, box.y - pad, box.width + 2 * pad, box.height + 2 * pad) &
                            cv::Rect(0, 0, edge.cols, edge.rows);
    cv::Mat soft = cv::Mat::zeros(edge.size(), CV_32F);
    cv::Mat eroded;
    const int side = 2 * int(plan.erode_size / 2) + 1;
    cv::erode(edge(window), eroded, cv::Mat::ones(side, side, CV_8U), cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    const int k = int(plan.kernel);
    cv::GaussianBlur(eroded, soft(window), cv::Size(k, k), ((k - 1) * 0.5 - 1) * 0.3 + 0.8, 0, cv::BORDER_REPLICATE);
    return soft;
  }

  const engine::PasteGeometry& g_;
  cv::Mat face_;
  cv::Mat to_face_;
  cv::Mat full_;
};

void paste_back(bench::Verdicts& verdicts) {
  engine::Rgb8Image photo = textured(kPhotoWidth, kPhotoHeight, 1);
  engine::Rgb8Image peer_photo = photo;
  const engine::Rgb8Image face = textured(kFaceSide, kFaceSide, 7);
  // A face 600 pixels wide, slightly turned, in the middle of the photo.
  const float scale = float(kFaceSide) / 600.0f;
  const float turn = 0.1f;
  const float a = scale * std::cos(turn);
  const float b = scale * std::sin(turn);
  const engine::AffineMatrix matrix{a, -b, 256 - (a * 2000 - b * 1500), b, a, 256 - (b * 2000 + a * 1500)};
  const engine::PasteGeometry geometry = engine::paste_geometry(matrix, kFaceSide, kWeight, kPhotoWidth, kPhotoHeight);
  const OpenCvPaste peer(geometry, face);
  const auto [ours, theirs] = bench::time_alternating_ms(
      kRounds, [&] { (void)engine::paste_restored_face(photo, kFaceSide, face, matrix, kWeight, false, 1); },
      [&] { peer.paste(peer_photo); });
  std::printf("paste region %ux%u at (%u,%u)\n", geometry.region.width, geometry.region.height, geometry.region.x0,
              geometry.region.y0);
  report(verdicts, "paste-back of one face on 4000x3000", ours, theirs, 1.5);
}

void erosion_radius(bench::Verdicts& verdicts) {
  engine::FloatGrid mask(1000, 1000);
  for (size_t i = 0; i < mask.values.size(); ++i) mask.values[i] = float((i * 2654435761u) >> 24) / 255.0f;
  const auto [wide, narrow] = bench::time_alternating_ms(
      kRounds, [&] { (void)engine::erode_mask(mask, 49); }, [&] { (void)engine::erode_mask(mask, 3); });
  report(verdicts, "erode_mask 1000x1000 radius 24 vs radius 1", wide, narrow, 1.3);
}

}  // namespace

int main() {
  bench::Verdicts verdicts;
  paste_back(verdicts);
  erosion_radius(verdicts);
  return verdicts.finish();
}
