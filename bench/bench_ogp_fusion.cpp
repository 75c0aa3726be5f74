// The group-photo fusion primitives beside OpenCV on the same planes, on the shared data-parallel pool:
//  - build_fusion_mask_512 and build_eye_mask_512 beside the same square cv::erode / cv::dilate / cv::blur
//    passes with replicated borders, each writing into a result kept across rounds. Limit: within 1.5×.
//  - warp_by_landmark_triangles beside cv::remap of a precomputed 512 × 512 map. Limit: within 2×.
//  - The harmonisation's Lab round trip beside cv::cvtColor RGB ↔ Lab in float both ways. Limit: within 3×.
//  - expand_mask_batch_cpu of three classes to 6000 × 4000 beside cv::warpAffine with nearest sampling.
//    Limit: within 1.5×.
//  - 20 paste_roi_patch merges of 600 × 600 patches into a 24 MP image beside memcpy of the same bytes (ratio).
// Each line gives the medians and, in brackets, the best rounds; the warp and the Lab round trip take their
// rounds in turn with the peer's. Arguments name the parts to run (masks, warp,
// lab, expansion, paste); none runs them all.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "gpu/mask_expansion.h"
#include "live_portrait/paste.h"
#include "optimal_group_photo/fast_fusion/eye_mask_512.h"
#include "optimal_group_photo/fast_fusion/fusion_mask_512.h"
#include "optimal_group_photo/fast_fusion/landmark_triangle_warp.h"
#include "optimal_group_photo/ogp_face_composite/lab_d50.h"
#include "support/bench_rounds.h"
#include "support/bench_verdicts.h"

namespace {

constexpr int kRounds = 9;
// The figures on 512 × 512 planes take a few milliseconds: more rounds steady their medians.
constexpr int kShortRounds = 31;

struct Millis {
  double median, best;
};

Millis timed_ms(const std::function<void()>& body) {
  const bench::BestAndMedian seconds = bench::time_rounds(kRounds, body);
  return {seconds.median * 1e3, seconds.best * 1e3};
}

struct OursAndPeer {
  Millis ours, peer;
};

// Rounds of ours and the peer's taken in turn, so that on a loaded machine both see the same load.
OursAndPeer alternating_ms(int rounds, const std::function<void()>& ours, const std::function<void()>& peer) {
  const auto [first, second] = bench::time_alternating_ms(rounds, ours, peer);
  return {{first.median, first.best}, {second.median, second.best}};
}

// The limit holds the medians' ratio; a limit of 0 prints the ratio with no goal on it.
void report(bench::Verdicts& verdicts, const char* what, Millis ours, Millis peer, double limit) {
  const double ratio = ours.median / peer.median;
  std::printf("%-34s %9.3f ms (%9.3f)  peer %9.3f ms (%9.3f)  ratio %5.2f (%5.2f)\n", what, ours.median, ours.best,
              peer.median, peer.best, ratio, ours.best / peer.best);
  if (limit > 0) verdicts.at_most(std::string(what) + " / peer (median)", ratio, limit, "x");
}

// An upright face of 106 points filling the middle of the 512 crop.
std::vector<engine::FacePoint> bench_face(float cx, float cy, float size) {
  std::vector<engine::FacePoint> p(106);
  for (size_t i = 0; i < 33; ++i) {
    const float t = float(M_PI) * float(i) / 32.0f;
    p[i] = {cx - size / 2 * std::cos(t), cy + 0.6f * size * std::sin(t) - 0.1f * size};
  }
  const auto ring = [&](size_t first, size_t n, float x, float y, float rx, float ry) {
    for (size_t k = 0; k < n; ++k) {
      const float t = 2 * float(M_PI) * float(k) / float(n);
      p[first + k] = {x + rx * std::cos(t), y + ry * std::sin(t)};
    }
  };
  ring(33, 10, cx - 0.2f * size, cy - 0.12f * size, 0.08f * size, 0.035f * size);
  ring(87, 10, cx + 0.2f * size, cy - 0.12f * size, 0.08f * size, 0.035f * size);
  ring(43, 9, cx - 0.2f * size, cy - 0.22f * size, 0.12f * size, 0.02f * size);
  ring(97, 9, cx + 0.2f * size, cy - 0.22f * size, 0.12f * size, 0.02f * size);
  ring(52, 20, cx, cy + 0.28f * size, 0.16f * size, 0.05f * size);
  ring(72, 15, cx, cy + 0.05f * size, 0.05f * size, 0.12f * size);
  return p;
}

cv::Mat square(int r) { return cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * r + 1, 2 * r + 1)); }

void masks(bench::Verdicts& verdicts, const std::vector<engine::FacePoint>& face) {
  cv::Mat plane(512, 512, CV_32F, cv::Scalar(0));
  cv::circle(plane, {256, 256}, 150, cv::Scalar(1), cv::FILLED);
  cv::Mat a, b;
  // Ours writes into a result kept across rounds, as the peer's planes are.
  engine::FusionMask512 result;
  const Millis ours = timed_ms([&] { engine::build_fusion_mask_512_into(result, face, std::nullopt); });
  const Millis peer = timed_ms([&] {
    cv::erode(plane, a, square(14), {-1, -1}, 1, cv::BORDER_REPLICATE);
    cv::blur(a, b, {45, 45}, {-1, -1}, cv::BORDER_REPLICATE);
    cv::dilate(b, a, square(10), {-1, -1}, 1, cv::BORDER_REPLICATE);
    cv::blur(a, b, {25, 25}, {-1, -1}, cv::BORDER_REPLICATE);
    cv::blur(plane, a, {17, 17}, {-1, -1}, cv::BORDER_REPLICATE);
  });
  report(verdicts, "build_fusion_mask_512", ours, peer, 1.5);
  const auto radii = engine::eye_mask_radii(std::hypot(face[87].x - face[33].x, face[87].y - face[33].y));
  engine::MaskPlane512 eye_result;
  const Millis eye_ours =
      timed_ms([&] { engine::build_eye_mask_512_into(eye_result, face, face, std::nullopt, std::nullopt); });
  const Millis eye_peer = timed_ms([&] {
    cv::dilate(plane, a, square(radii[0]), {-1, -1}, 1, cv::BORDER_REPLICATE);
    cv::dilate(a, b, square(radii[1]), {-1, -1}, 1, cv::BORDER_REPLICATE);
    cv::blur(b, a, {2 * radii[2] + 1, 2 * radii[2] + 1}, {-1, -1}, cv::BORDER_REPLICATE);
  });
  report(verdicts, "build_eye_mask_512", eye_ours, eye_peer, 1.5);
  // For reference: a fresh result each call, whose new planes may be faulted in anew.
  const Millis fresh = timed_ms([&] { (void)engine::build_fusion_mask_512(face, std::nullopt); });
  const Millis eye_fresh = timed_ms([&] { (void)engine::build_eye_mask_512(face, face, std::nullopt, std::nullopt); });
  report(verdicts, "  fresh build_fusion_mask_512", fresh, peer, 0);
  report(verdicts, "  fresh build_eye_mask_512", eye_fresh, eye_peer, 0);
}

engine::Rgb8Image textured_512() {
  engine::Rgb8Image image{512, 512, std::vector<uint8_t>(512 * 512 * 3)};
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t((i * 2654435761u) >> 24);
  return image;
}

void warp(bench::Verdicts& verdicts, const std::vector<engine::FacePoint>& face) {
  const engine::Rgb8Image image = textured_512();
  std::vector<engine::FacePoint> other = face;
  for (auto& p : other) p = {p.x * 1.05f - 10, p.y * 0.97f + 8};
  const cv::Mat src(512, 512, CV_8UC3, const_cast<uint8_t*>(image.pixels.data()));
  cv::Mat map_x(512, 512, CV_32F), map_y(512, 512, CV_32F), out;
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      map_x.at<float>(y, x) = float(x) * 1.05f - 10;
      map_y.at<float>(y, x) = float(y) * 0.97f + 8;
    }
  }
  const OursAndPeer t = alternating_ms(
      kShortRounds, [&] { (void)engine::warp_by_landmark_triangles(image, image, other, face); },
      [&] { cv::remap(src, out, map_x, map_y, cv::INTER_LINEAR, cv::BORDER_CONSTANT); });
  report(verdicts, "warp_by_landmark_triangles", t.ours, t.peer, 2.0);
}

void lab_round_trip(bench::Verdicts& verdicts) {
  const engine::Rgb8Image image = textured_512();
  engine::Rgb8Image back = image;
  // The harmonisation's conversion to Lab planes and back, here over the whole crop at once.
  std::vector<float> planes(3 * 512 * 512);
  const std::span<float> all(planes);
  const engine::LabPlaneSpans lab{all.first(512 * 512), all.subspan(512 * 512, 512 * 512), all.last(512 * 512)};
  cv::Mat rgb8(512, 512, CV_8UC3, const_cast<uint8_t*>(image.pixels.data())), rgb, lab_image, out;
  rgb8.convertTo(rgb, CV_32FC3, 1.0 / 255);
  const int threads = cv::getNumThreads();
  cv::setNumThreads(1);
  const OursAndPeer t = alternating_ms(
      kShortRounds,
      [&] {
        engine::srgb8_to_lab_d50_planes(image.pixels, lab);
        engine::lab_d50_planes_to_srgb8(lab, back.pixels);
      },
      [&] {
        cv::cvtColor(rgb, lab_image, cv::COLOR_RGB2Lab);
        cv::cvtColor(lab_image, out, cv::COLOR_Lab2RGB);
      });
  cv::setNumThreads(threads);
  report(verdicts, "Lab round trip (one thread)", t.ours, t.peer, 3.0);
}

void expansion(bench::Verdicts& verdicts) {
  engine::AlignedFaceMasks face{{11.7f, 0.4f, 2900, -0.4f, 11.7f, 1700}, {}};
  std::vector<cv::Mat> planes;
  for (uint64_t c : {1, 2, 3}) {
    std::vector<float> mask(512 * 512);
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = float((i * c) % 97) / 97.0f;
    face.masks[c] = mask;
  }
  for (auto& [c, mask] : face.masks) planes.emplace_back(512, 512, CV_32F, mask.data());
  const Millis ours = timed_ms([&] {
    for (uint64_t c : {1, 2, 3}) (void)engine::expand_mask_batch_cpu(face, c, 6000, 4000);
  });
  const cv::Mat m = (cv::Mat_<float>(2, 3) << 11.7f, 0.4f, 2900, -0.4f, 11.7f, 1700);
  // Each call writes a new mask, as ours does.
  const Millis peer = timed_ms([&] {
    for (const cv::Mat& plane : planes) {
      cv::Mat out;
      cv::warpAffine(plane, out, m, {6000, 4000}, cv::INTER_NEAREST, cv::BORDER_CONSTANT);
    }
  });
  report(verdicts, "expand_mask_batch_cpu 3 × 24 MP", ours, peer, 1.5);
}

void patch_merges(bench::Verdicts& verdicts) {
  engine::Rgb8Image base{6000, 4000, std::vector<uint8_t>(size_t{6000} * 4000 * 3, 90)};
  engine::Rgb8Image out = base;
  engine::Rgb8Image patch{600, 600, std::vector<uint8_t>(600 * 600 * 3, 140)};
  const engine::RoiMask mask{600, 600, std::vector<float>(600 * 600 * 3, 0.7f)};
  const Millis ours = timed_ms([&] {
    for (uint32_t k = 0; k < 20; ++k) engine::paste_roi_patch(out, patch, base, {k * 280, (k % 6) * 560, 600, 600}, mask);
  });
  const Millis peer = timed_ms([&] {
    for (uint32_t k = 0; k < 20; ++k) {
      for (uint32_t y = 0; y < 600; ++y) {
        std::memcpy(out.pixels.data() + ((size_t{(k % 6) * 560} + y) * 6000 + k * 280) * 3,
                    patch.pixels.data() + size_t{y} * 1800, 1800);
      }
    }
  });
  report(verdicts, "20 paste_roi_patch 600² into 24 MP", ours, peer, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const auto wanted = [&](std::string_view part) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i) {
      if (part == argv[i]) return true;
    }
    return false;
  };
  const auto face = bench_face(256, 270, 260);
  bench::Verdicts verdicts;
  if (wanted("masks")) masks(verdicts, face);
  if (wanted("warp")) warp(verdicts, face);
  if (wanted("lab")) lab_round_trip(verdicts);
  if (wanted("expansion")) expansion(verdicts);
  if (wanted("paste")) patch_merges(verdicts);
  return verdicts.finish();
}
