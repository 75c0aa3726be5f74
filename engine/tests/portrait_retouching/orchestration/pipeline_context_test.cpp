// A new pipeline context: default parameters, empty stage state, one gray-layer slot per face.
#include <gtest/gtest.h>

#include <cmath>

#include "portrait_retouching/orchestration/pipeline_context.h"

namespace engine {
namespace {

// Sizes faces and face_caches alike, as both are indexed by face. The 4 x 2 size matches the image
// of the preview test.
RetouchInferenceCache cache_with_faces(std::size_t count) {
  RetouchInferenceCache cache;
  cache.faces.resize(count);
  cache.face_caches.resize(count);
  cache.image_width = 4;
  cache.image_height = 2;
  return cache;
}

TEST(PipelineContext, APreviewStartsFromTheDefaultSetWithOneEmptyGrayLayerSlotPerFace) {
  WorkingRgb image{std::vector<float>(4 * 2 * 3, 0.5f), 4, 2};
  const PipelineContext context = make_pipeline_context(image, cache_with_faces(3), false);
  EXPECT_EQ(context.base_image.data, image.data);
  EXPECT_EQ(context.inference_cache.faces.size(), 3u);
  // Previous parameters begin as the default set, so the first comparison is made against the
  // defaults and not against the caller's settings.
  EXPECT_EQ(context.prev_params, RetouchParams{});
  ASSERT_EQ(context.face_gray_layers.size(), 3u);
  for (const auto& slot : context.face_gray_layers) EXPECT_FALSE(slot.has_value());
  // NaN equals no number, not even itself, so no flaw degree can match before a layer has been
  // stored. For the same reason the check uses isnan, as EXPECT_EQ would fail.
  EXPECT_TRUE(std::isnan(context.face_gray_layers_flaw_degree));
  EXPECT_TRUE(std::isnan(context.body_gray_layer_flaw_degree));
  // Export slots exist only in export mode; here the three faces get none.
  EXPECT_TRUE(context.export_face_caches.empty());
  EXPECT_FALSE(context.export_mode);
  EXPECT_FALSE(context.stage_a_output || context.warp_output || context.skin_output || context.color_output);
  EXPECT_FALSE(context.body_flow || context.skin_mask || context.protect_mask || context.body_gray_layer);
}

TEST(PipelineContext, AnExportHasOneEmptyFaceCacheSlotPerFace) {
  const PipelineContext context = make_pipeline_context(WorkingRgb{{0, 0, 0}, 1, 1}, cache_with_faces(2), true);
  EXPECT_TRUE(context.export_mode);
  // Slots are made up front, one per face, so they can later be filled by index.
  ASSERT_EQ(context.export_face_caches.size(), 2u);
  EXPECT_FALSE(context.export_face_caches[0] || context.export_face_caches[1]);
}

TEST(RetouchFace, TakesTheBoxAndTheFivePointsOfADetection) {
  DetectedFace detection;
  detection.box = {10, 20, 30, 40};
  // A detection without landmarks gives a face without keypoints instead of five zero points.
  EXPECT_FALSE(retouch_face_from_detection(detection).keypoints.has_value());
  detection.landmarks = FaceLandmark{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, std::nullopt};
  const RetouchFace face = retouch_face_from_detection(detection);
  EXPECT_EQ(face.box, detection.box);
  ASSERT_TRUE(face.keypoints);
  // The first and last points show that the order of the five is kept.
  EXPECT_EQ((*face.keypoints)[0], (FacePoint{1, 2}));
  EXPECT_EQ((*face.keypoints)[4], (FacePoint{9, 10}));
  // Only the box and the five points are taken over; the other parts of the face stay empty.
  EXPECT_FALSE(face.landmarks || face.parsing || face.hair_parsing);
}

}  // namespace
}  // namespace engine
