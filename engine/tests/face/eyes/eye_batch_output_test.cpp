// The closed-eye record of a group photo from its faces' eye results.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "face/eyes/eye_batch_output.h"

namespace engine::testing {
namespace {

// A face judged closed or open at x; a closed one lies off the photo's subject, which must not keep the
// record open.
FaceEyeResult eye_result(bool closed, float x) {
  FaceEyeResult face;
  face.closed = closed;
  face.on_subject = !closed;
  face.min_open_prob = closed ? 0.05f : 0.9f;
  face.bbox = {x, 0, 10, 10};
  if (closed) face.closed_regions = {{x, 1, 2, 3}, {x + 5, 1, 2, 3}};
  return face;
}

TEST(BuildOgpEyeBatchOutput, ClosesOnAnyClosedFaceWhereverItIs) {
  const std::vector<FaceEyeResult> faces{eye_result(false, 0), eye_result(true, 100)};
  const bridge::OgpEyeBatchOutput output = build_ogp_eye_batch_output("a.jpg", 30, 20, faces, std::nullopt);
  EXPECT_EQ(output.image_path, "a.jpg");
  EXPECT_EQ(output.eye_state,
            (bridge::EyeStateResult{true, 2, {{100, 1, 2, 3}, {105, 1, 2, 3}}, 30, 20}));
  EXPECT_EQ(output.min_open_per_face, (std::vector<std::optional<float>>{0.9f, 0.05f}));
  EXPECT_EQ(output.closed_per_face, (std::vector<bool>{false, true}));
  EXPECT_FALSE(output.error);
  EXPECT_EQ(build_ogp_eye_batch_output("b.jpg", 0, 0, {}, "坏了").error, "坏了");
}

}  // namespace
}  // namespace engine::testing
