// The whole smart-pick analysis with the public detector and eye models on real portraits and on the copies
// a shoot's bad frames look like: blurred, darkened, brightened (made by Pillow), duplicated, and with the
// eyes painted shut. Each copy gets the verdict of what was done to it, and only that.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "smart_pick/analysis.h"
#include "smart_pick/bad_copies.h"
#include "smart_pick/smart_pick_params.h"

namespace engine::testing {
namespace {

constexpr int kStrictestDuplicateDistance = 6;  // the app's "duplicate" similarity

// Every check on, at the app's standard sensitivities (0.8 is the eye-open threshold it sends for them).
bridge::SpSmartPickAnalysisParams every_check() {
  bridge::SpSmartPickAnalysisParams params = exposure_params(true, 1, true, 1);
  params.closed_eye_enabled = true;
  params.closed_eye_group_people_threshold = 10;
  params.closed_eye_open_threshold = 0.8f;
  params.blur_enabled = true;
  params.blur_sensitivity = 1;
  params.blur_clear_face_confidence = 0.5f;
  params.duplicate_enabled = true;
  return params;
}

struct PickVerdicts {
  bool closed_eye = false;
  bool blurred = false;
  bool over = false;
  bool under = false;
  bool operator==(const PickVerdicts&) const = default;
};

std::string pick_text(const PickVerdicts& v) { return verdict_text(v.closed_eye, v.blurred, v.over, v.under); }

struct PickedPortrait {
  std::string photo;
  Features features;
  float eye_rx;  // half the width and height of the eye opening, for painting it shut
  float eye_ry;
  bool crushed_shadows;  // a large flat black patch: the photo is under-exposed as it is
};

TEST(PublicSmartPick, EachCopyOfAPortraitGetsTheVerdictOfWhatWasDoneToIt) {
  load_public_face_models();
  // The astronaut floats before a black sky.
  const std::vector<PickedPortrait> portraits{{skimage_photo("astronaut.png"), kAstronautFeatures, 11, 5, true},
                                        {facedetect_photo("grace_hopper_512x512.jpg"), kHopperFeatures, 16, 7, false}};
  for (const PickedPortrait& p : portraits) {
    SCOPED_TRACE(p.photo);
    TempFolder folder;
    make_bad_copies(p.photo, folder.path());
    write_jpeg(folder, "shut.jpg",
               with_eyes_painted_shut(read_real_photo(p.photo), {p.features.left_eye, p.features.right_eye}, p.eye_rx,
                                      p.eye_ry));
    const bool crushed = p.crushed_shadows;
    // Eyes blurred with sigma 3 are a few pixels of smear that no eye model reads: the blurred copy's eye
    // verdict is left open, its other verdicts are not.
    const struct {
      const char* copy;
      PickVerdicts expected;
      bool eyes_readable;
    } copies[] = {{"original.png", {false, false, false, crushed}, true},
                  {"duplicate.png", {false, false, false, crushed}, true},
                  {"blurred.png", {false, true, false, crushed}, false},
                  {"dark.png", {false, false, false, true}, true},
                  {"bright.png", {false, false, true, false}, true},
                  {"shut.jpg", {true, false, false, crushed}, true}};
    uint64_t original_hash = 0;
    float original_quality = 0;
    for (const auto& c : copies) {
      const std::string path = (folder.path() / c.copy).string();
      const auto output = analyze_image_for_smart_pick(path, every_check());
      ASSERT_TRUE(output) << c.copy << ": " << output.error().text();
      PickVerdicts got{output->closed_eye, output->blurry, output->overexposed, output->underexposed};
      PickVerdicts expected = c.expected;
      if (!c.eyes_readable) expected.closed_eye = got.closed_eye;
      EXPECT_EQ(got, expected) << c.copy << ":" << pick_text(got) << " instead of" << pick_text(expected);
      if (original_hash == 0) {
        original_hash = output->phash;
        original_quality = output->duplicate_quality;
      } else if (std::string(c.copy) == "duplicate.png") {
        EXPECT_LE(std::popcount(original_hash ^ output->phash), kStrictestDuplicateDistance);
        EXPECT_EQ(output->duplicate_quality, original_quality) << "the same pixels";
      } else {
        // The group keeps the original over any degraded copy of it.
        EXPECT_LT(output->duplicate_quality, original_quality) << c.copy;
      }
    }
  }
}

}  // namespace
}  // namespace engine::testing
