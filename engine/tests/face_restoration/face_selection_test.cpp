// Working sizes, the preview's reduction, the face selection and the grey test.
#include <gtest/gtest.h>

#include <optional>

#include "face_restoration/face_selection.h"
#include "face_restoration/working_size.h"

namespace engine {
namespace {

TEST(RestorationWorkingSize, EnlargesAShorterSideUnder512) {
  struct Case {
    uint32_t width, height;
    WorkingSize expected;
  };
  // The shorter side becomes 512 and the other follows, rounded to nearest: 400 × 512 / 300 =
  // 682.67 gives 683, and 2000 × 512 / 511 = 2003.9 gives 2004. A shorter side of 512 or more
  // leaves the size alone, so nothing is ever reduced here.
  for (const Case& c : {Case{300, 400, {512, 683}}, Case{600, 400, {768, 512}}, Case{4000, 3000, {4000, 3000}},
                        Case{511, 2000, {512, 2004}}, Case{512, 512, {512, 512}}, Case{1, 3, {512, 1536}}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(restoration_working_size(c.width, c.height), c.expected);
  }
}

TEST(PreviewSize, FitsTheLongestSideToMaxSide) {
  struct Case {
    uint32_t width, height;
    std::optional<uint32_t> max_side;
    WorkingSize expected;
  };
  // Sizes are cut, not rounded: 4000 × 3000 / 6001 = 1999.67 gives 1999, and the long side may end
  // one below the limit, as 2999 shows. A limit of 0 means no limit, just like an absent one, and
  // a photo already below it is not enlarged. 3 × 100 / 10000 = 0.03 is raised to 1, so no side
  // disappears.
  for (const Case& c : {Case{6000, 4000, 3000, {3000, 2000}}, Case{6001, 4000, 3000, {2999, 1999}},
                        Case{4000, 6000, 3000, {2000, 3000}}, Case{6000, 4000, 0, {6000, 4000}},
                        Case{6000, 4000, std::nullopt, {6000, 4000}}, Case{2000, 1500, 3000, {2000, 1500}},
                        Case{10000, 3, 100, {100, 1}}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(preview_size(c.width, c.height, c.max_side), c.expected);
  }
}

// A face whose box centre is (cx, cy), eyes `eyes` pixels apart.
DetectedFace face_at(float cx, float cy, float eyes = 20.0f, float score = 0.9f) {
  DetectedFace face;
  // The box stays 40 × 40 whatever the eye distance is, so a case can vary the distance without
  // moving the box centre that the selection compares.
  face.box = {cx - 20, cy - 20, 40, 40};
  face.score = score;
  face.landmarks = FaceLandmark{{cx - eyes / 2, cy}, {cx + eyes / 2, cy}, {cx, cy + 5}, {cx - 5, cy + 10}, {cx + 5, cy + 10}, {}};
  return face;
}

std::vector<float> centres_x(const std::vector<DetectedFace>& faces) {
  std::vector<float> xs;
  // Going back from box to centre lets the cases list the same x values they passed to face_at.
  for (const auto& f : faces) xs.push_back(f.box.x + f.box.width / 2);
  return xs;
}

TEST(SelectFaces, KeepsTheCentreFaceOrEveryFaceWithFarEnoughEyes) {
  struct Case {
    std::string name;
    std::vector<DetectedFace> faces;
    bool centre_only;
    std::vector<float> kept_x;
  };
  // The photo is 800 × 600, so its centre is (400, 300). The face at (390, 310) is about 14 pixels
  // away, the others 300. Faces at 300 and 500 are both 100 away, and the one listed first wins in
  // either order. The eye distance limit includes 5.0.
  const std::vector<Case> cases{
      {"centre of three", {face_at(100, 300), face_at(390, 310), face_at(700, 300)}, true, {390}},
      {"every face", {face_at(100, 300), face_at(390, 310), face_at(700, 300)}, false, {100, 390, 700}},
      {"tie keeps the detector's first", {face_at(300, 300), face_at(500, 300)}, true, {300}},
      {"tie the other way round", {face_at(500, 300), face_at(300, 300)}, true, {500}},
      {"one face, no choice", {face_at(50, 50)}, true, {50}},
      {"4.9 dropped, 5.0 kept", {face_at(100, 300, 4.9f), face_at(700, 300, 5.0f)}, false, {700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto kept = select_faces(c.faces, 800, 600, c.centre_only);
    ASSERT_TRUE(kept) << kept.error().text();
    EXPECT_EQ(centres_x(*kept), c.kept_x);
  }
}

TEST(SelectFaces, FailsWhenNoFaceIsLeft) {
  // A face without key points has no eye distance to measure and is dropped with the same message
  // as one whose eyes are too close.
  DetectedFace without_points = face_at(400, 300);
  without_points.landmarks.reset();
  struct Case {
    std::string name;
    std::vector<DetectedFace> faces;
    bool centre_only;
    std::string error;
  };
  // An empty detection has its own message. In the second case the eyes 30 apart would pass, but
  // that face is 300 pixels from the centre and is gone before the distance is checked.
  const std::vector<Case> cases{
      {"no face", {}, false, "未检测到人脸"},
      // The centre face is chosen first: a larger face elsewhere does not save the job.
      {"small centre face", {face_at(100, 300, 30), face_at(400, 300, 4.9f)}, true, "未检测到符合眼距阈值的人脸"},
      {"no key points", {without_points}, false, "未检测到符合眼距阈值的人脸"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto kept = select_faces(c.faces, 800, 600, c.centre_only);
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.error().text(), c.error);
  }
}

TEST(GreyTest, CountsPhotosWithSmallChannelDifferencesAsGrey) {
  // Builds a 64 × 64 photo row by row from a function that gives the three bytes of a pixel; the
  // formulas below stay within 255 for coordinates up to 63.
  auto photo = [](auto colour) {
    Rgb8Image image{64, 64, {}};
    for (uint32_t y = 0; y < 64; ++y)
      for (uint32_t x = 0; x < 64; ++x)
        for (uint8_t v : colour(x, y)) image.pixels.push_back(v);
    return image;
  };
  using Px = std::array<uint8_t, 3>;
  // Grey ramp, a constant sepia tint (the differences do not vary), a colour photo.
  EXPECT_TRUE(is_greyscale_photo(photo([](uint32_t x, uint32_t y) { return Px{uint8_t(x + y), uint8_t(x + y), uint8_t(x + y)}; })));
  // The channel differences are a constant 20, 20 and -40. Their variance is 0, so a tint counts
  // as grey however strong it is.
  EXPECT_TRUE(is_greyscale_photo(photo([](uint32_t x, uint32_t) { return Px{uint8_t(x + 40), uint8_t(x + 20), uint8_t(x)}; })));
  // Red follows x and green follows y, so their difference changes from pixel to pixel and its
  // variance is large.
  EXPECT_FALSE(is_greyscale_photo(photo([](uint32_t x, uint32_t y) { return Px{uint8_t(4 * x), uint8_t(4 * y), 90}; })));
  // Red alternating by ±s: R − G and B − R vary by s² each, so the mean variance is 2s² / 3: 6 for s = 3
  // (grey), 10.7 for s = 4 (colour).
  for (const auto& [swing, grey] : {std::pair{3, true}, {4, false}}) {
    const auto alternating = photo([swing](uint32_t x, uint32_t) {
      const int d = x % 2 == 0 ? swing : -swing;
      return Px{uint8_t(100 + d), 100, 100};
    });
    EXPECT_EQ(is_greyscale_photo(alternating), grey) << swing;
  }
}

}  // namespace
}  // namespace engine
