#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene_split/hdbscan.h"
#include "scene_split/scene_labels.h"
#include "scene_split/scene_paint.h"
#include "scene_split/scene_params.h"

namespace engine::testing {
namespace {

double t_of(double s) { return normalise_scene_sensitivity(s).t; }

TEST(SceneParams, SensitivityIsNormalised) {
  struct Case { double in, s; };
  for (const auto& c : std::vector<Case>{{NAN, 0.5}, {INFINITY, 0.5}, {1.7, 1.0}, {-0.2, 0.0}, {0.3, 0.3}}) {
    EXPECT_DOUBLE_EQ(normalise_scene_sensitivity(c.in).s, c.s) << c.in;
  }
  EXPECT_DOUBLE_EQ(normalise_scene_sensitivity(1.0).t, 0.75);
  EXPECT_DOUBLE_EQ(normalise_scene_sensitivity(0.0).t, 0.35);
}

TEST(SceneParams, HdbscanSizesFromSensitivity) {
  struct Case { double s; size_t n, mcs, ms; };
  const std::vector<Case> cases{
      {0.0, 20, 8, 4},  {0.09, 20, 7, 3}, {0.25, 20, 7, 3}, {0.26, 20, 6, 3}, {0.42, 20, 5, 2},
      {0.6, 20, 4, 2},  {0.75, 20, 3, 2}, {0.93, 20, 2, 2}, {1.0, 20, 2, 2},
      // Capped by the number of photos.
      {0.0, 5, 5, 2},   {0.0, 3, 3, 2},   {0.0, 2, 2, 2},   {0.9, 2, 2, 2},
  };
  for (const auto& c : cases) {
    const auto sizes = scene_hdbscan_sizes(t_of(c.s), c.n);
    EXPECT_EQ(sizes.min_cluster_size, c.mcs) << "s=" << c.s << " n=" << c.n;
    EXPECT_EQ(sizes.min_samples, c.ms) << "s=" << c.s << " n=" << c.n;
  }
}

TEST(SceneParams, MergeAndAttachThresholds) {
  struct Case { double s; float merge, attach; };
  for (const auto& c : std::vector<Case>{{0.0, 0.78f, 0.55f}, {0.5, 0.855f, 0.625f}, {1.0, 0.93f, 0.70f}}) {
    const auto thresholds = scene_merge_thresholds(t_of(c.s));
    EXPECT_FLOAT_EQ(thresholds.merge, c.merge) << c.s;
    EXPECT_FLOAT_EQ(thresholds.attach, c.attach) << c.s;
  }
}

std::vector<float> unit(std::vector<float> v) {
  float norm = 0;
  for (float x : v) norm += x * x;
  for (float& x : v) x /= std::sqrt(norm);
  return v;
}

// Points around two centres far apart, slightly spread.
std::vector<std::vector<float>> two_blobs(size_t per_blob) {
  std::vector<std::vector<float>> points;
  for (size_t i = 0; i < per_blob; ++i) points.push_back({0.01f * static_cast<float>(i), 0.0f});
  for (size_t i = 0; i < per_blob; ++i) points.push_back({10.0f, 10.0f + 0.013f * static_cast<float>(i)});
  return points;
}

TEST(Hdbscan, SeparatesTwoBlobsAndHonoursMinimumClusterSize) {
  const auto points = two_blobs(6);
  const auto labels = hdbscan_labels(points, {5, 2, false});
  ASSERT_TRUE(labels.has_value());
  for (size_t i = 1; i < 6; ++i) EXPECT_EQ((*labels)[i], (*labels)[0]);
  for (size_t i = 7; i < 12; ++i) EXPECT_EQ((*labels)[i], (*labels)[6]);
  EXPECT_NE((*labels)[0], (*labels)[6]);
  EXPECT_GE((*labels)[0], 0);
  EXPECT_GE((*labels)[6], 0);
  // Blobs smaller than the minimum cluster size are noise; one cluster is not allowed by default.
  const auto small = hdbscan_labels(points, {7, 2, false});
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(*small, std::vector<int32_t>(12, -1));
  EXPECT_FALSE(hdbscan_labels(points, {1, 2, false}).has_value());
}

TEST(SceneLabels, RelabelBySize) {
  EXPECT_EQ(relabel_by_cluster_size(std::vector<int32_t>{5, 7, 7, -3, 7, 5}), (std::vector<int32_t>{1, 0, 0, -1, 0, 1}));
  EXPECT_EQ(relabel_by_cluster_size(std::vector<int32_t>{-2, -5}), (std::vector<int32_t>{-2, -5}));
}

// Three photos per cluster, all at the cluster's direction; cosines of the directions given in 3-D.
TEST(SceneLabels, MergeRecomputesCentroids) {
  const float a = 0.90f;
  // Coplanar directions: c2 at cosine 0.90 to c1, c3 at cosine 0.86 to c2 on the far side.
  const float angle12 = std::acos(a);
  const float angle23 = std::acos(0.86f);
  const auto c1 = unit({1, 0, 0});
  const auto c2 = unit({std::cos(angle12), std::sin(angle12), 0});
  const auto c3 = unit({std::cos(angle12 + angle23), std::sin(angle12 + angle23), 0});
  const std::vector<std::vector<float>> embeddings{c1, c1, c1, c2, c2, c2, c3, c3, c3};
  const std::vector<int32_t> labels{0, 0, 0, 1, 1, 1, 2, 2, 2};
  // Threshold 0.855: 1 and 2 merge; the new centre is between them, further from 3 than 2 was.
  const auto merged = merge_close_clusters(embeddings, labels, 0.855f);
  EXPECT_EQ(merged, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 1, 1, 1}));
  // The merged centre lies at cosine about 0.72 to the third: 0.80 keeps it apart, 0.70 takes it in.
  EXPECT_EQ(merge_close_clusters(embeddings, labels, 0.80f), merged);
  EXPECT_EQ(merge_close_clusters(embeddings, labels, 0.70f), std::vector<int32_t>(9, 0));
}

TEST(SceneLabels, NoiseAttachesAtTheThreshold) {
  const auto centre = unit({1, 0});
  for (const auto& [cosine, expected] : std::vector<std::pair<float, int32_t>>{{0.62f, -1}, {0.63f, 0}}) {
    const std::vector<std::vector<float>> embeddings{centre, centre, {cosine, std::sqrt(1 - cosine * cosine)}};
    const auto labels = attach_noise_photos(embeddings, std::vector<int32_t>{0, 0, -1}, 0.625f);
    EXPECT_EQ(labels[2], expected) << cosine;
  }
}

TEST(SceneLabels, OnePhotoRetryAndMismatch) {
  const std::vector<std::string> paths{"/a.jpg", "/b.jpg", "/c.jpg"};
  EXPECT_EQ(scene_labels(std::vector<std::vector<float>>{unit({1, 2})}, 0.55, paths).value(), std::vector<int32_t>{0});
  // Three equidistant photos: the first run (min cluster size 3) finds only noise; the retry allows one
  // cluster that holds them all.
  const std::vector<std::vector<float>> apart{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  EXPECT_EQ(hdbscan_labels(apart, {3, 2, false}).value(), std::vector<int32_t>(3, -1));
  EXPECT_EQ(scene_labels(apart, 0.55, paths).value(), std::vector<int32_t>(3, 0));
  const auto mismatch = scene_labels(std::vector<std::vector<float>>{{1, 0}, {1, 0, 0}}, 0.55, paths);
  ASSERT_FALSE(mismatch.has_value());
  EXPECT_EQ(mismatch.error().text(), "场景聚类\n\nCaused by:\n    场景 embedding 维数不一致");
}

TEST(ScenePaint, RadiusFromPhotoSize) {
  struct Case { uint32_t w, h, r; };
  for (const auto& c : std::vector<Case>{{1280, 960, 6}, {800, 600, 4}, {5000, 3000, 10}, {999, 10, 4}}) {
    EXPECT_EQ(saliency_window_radius(c.w, c.h), c.r) << c.w << "x" << c.h;
  }
}

TEST(ScenePaint, BackgroundModeKeepsBlendsAndFills) {
  // 200 × 1 photo: saliency 0 on the left half (background, grey 100), weights on three pixels.
  Rgb8Image photo{200, 1, std::vector<uint8_t>(600, 100)};
  SceneMask saliency{200, 1, std::vector<float>(200, 0.0f)};
  for (size_t x : {150, 186, 190}) photo.pixels[x * 3] = 200;
  // Radius 4: weights are the window maximum, so single pixels spread; place them far apart.
  saliency.values[120] = 0.32f;  // keep
  saliency.values[150] = 0.42f;  // blend half: (100 + 200) / 2
  saliency.values[190] = 0.52f;  // fill
  saliency.values[186] = 0.45f;  // below the blend, but inside the window of the filled pixel
  paint_by_saliency(photo, saliency, ScenePaintMode::background);
  EXPECT_EQ(photo.pixels[120 * 3], 100);
  EXPECT_EQ(photo.pixels[150 * 3], 150);
  EXPECT_EQ(photo.pixels[190 * 3], 100);
  EXPECT_EQ(photo.pixels[186 * 3], 100);
}

TEST(ScenePaint, FillColourFallsBackToTheBorderBand) {
  // Saliency 1 everywhere: no background pixel, the border band's mean fills the whole photo.
  Rgb8Image photo{50, 50, std::vector<uint8_t>(50 * 50 * 3, 0)};
  for (uint32_t y = 0; y < 50; ++y) {
    for (uint32_t x = 0; x < 50; ++x) {
      const bool border = y < 2 || y >= 48 || x < 2 || x >= 48;
      for (int c = 0; c < 3; ++c) photo.pixels[(y * 50 + x) * 3 + c] = border ? 40 : 220;
    }
  }
  const SceneMask saliency{50, 50, std::vector<float>(2500, 1.0f)};
  paint_by_saliency(photo, saliency, ScenePaintMode::background);
  EXPECT_EQ(photo.pixels, std::vector<uint8_t>(50 * 50 * 3, 40));
  EXPECT_FALSE(mean_colour_where_mask_at_most(photo, SceneMask{50, 50, std::vector<float>(2500, 0.5f)}, 0.4f));
}

TEST(ScenePaint, NearestMaskResize) {
  const std::vector<float> map{0.0f, 1.5f, -1.0f, 0.25f};  // 2 × 2, values clamped
  const SceneMask mask = resize_mask_nearest(map, 2, 2, 4, 2);
  EXPECT_EQ(mask.values, (std::vector<float>{0, 0, 1, 1, 0, 0, 0.25f, 0.25f}));
  EXPECT_EQ(resize_mask_nearest({}, 0, 0, 2, 1).values, (std::vector<float>{0, 0}));
}

}  // namespace
}  // namespace engine::testing
