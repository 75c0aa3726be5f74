// The measured verdicts on real photos and on the copies that a shoot's bad frames look like: blurred,
// darkened, brightened and duplicated, made by Pillow from photos that Debian ships. A dark or bright copy is
// as sharp as its photo: it is under- (over-) exposed, never blurred.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "image/open_image.h"
#include "smart_pick/bad_copies.h"
#include "smart_pick/blur_check.h"
#include "smart_pick/dup_hash.h"
#include "smart_pick/duplicate_quality.h"
#include "smart_pick/exposure_check.h"
#include "smart_pick/smart_pick_params.h"
#include "support/image_fixtures.h"

namespace engine {
namespace {

const std::string kDebianPhotos = "/usr/lib/python3/dist-packages/skimage/data/";
constexpr int kStrictestDuplicateDistance = 6;  // the app's "duplicate" similarity
constexpr int kLoosestDuplicateDistance = 14;   // its "similar" one

// The blur and exposure checks at standard sensitivity.
bridge::SpSmartPickAnalysisParams measured_checks() {
  bridge::SpSmartPickAnalysisParams params = testing::exposure_params(true, 1, true, 1);
  params.blur_enabled = true;
  params.blur_sensitivity = 1;
  return params;
}

struct Verdicts {
  bool blurred = false;
  bool over = false;
  bool under = false;
  bool operator==(const Verdicts&) const = default;
};

std::string text_of(const Verdicts& v) { return testing::verdict_text(false, v.blurred, v.over, v.under); }

DecodedImage opened(const std::string& path) {
  auto photo = open_image(path);
  EXPECT_TRUE(photo) << path << ": " << (photo ? std::string() : photo.error().text());
  return photo ? std::move(*photo) : DecodedImage{};
}

// Without faces the blur check judges the whole photo.
Verdicts measured_verdicts(const DecodedImage& photo, const std::string& path) {
  const auto params = measured_checks();
  const ExposureFlags exposure = smart_pick_exposure_check(photo, path, params);
  return {smart_pick_blur_check(photo, path, {}, params), exposure.over, exposure.under};
}

int hash_distance(uint64_t a, uint64_t b) { return std::popcount(a ^ b); }

TEST(SmartPickRealPhotoVerdicts, EachCopyGetsTheVerdictOfWhatWasDoneToIt) {
  // The astronaut floats before a black sky, a large flat crushed patch: the photo and every copy that
  // keeps its shadows are under-exposed as well.
  const struct {
    const char* name;
    bool crushed_shadows;
  } photos[] = {{"astronaut.png", true}, {"coffee.png", false},          {"chelsea.png", false},
                {"rocket.jpg", false},   {"motorcycle_left.png", false}, {"camera.png", false},
                {"coins.png", false}};
  for (const auto& photo : photos) {
    SCOPED_TRACE(photo.name);
    const bool crushed = photo.crushed_shadows;
    const struct {
      const char* copy;
      Verdicts expected;
    } copies[] = {{"original.png", {false, false, crushed}},
                  {"duplicate.png", {false, false, crushed}},
                  {"blurred.png", {true, false, crushed}},
                  {"dark.png", {false, false, true}},
                  {"bright.png", {false, true, false}}};
    testing::TempFolder folder;
    testing::make_bad_copies(kDebianPhotos + photo.name, folder.path());
    for (const auto& c : copies) {
      const std::string path = (folder.path() / c.copy).string();
      const Verdicts got = measured_verdicts(opened(path), path);
      EXPECT_EQ(got, c.expected) << c.copy << ":" << text_of(got) << " instead of" << text_of(c.expected);
    }
  }
}

// A group of copies keeps the one that ranks highest: the photo or its duplicate, never a blurred, darkened,
// brightened or eyes-shut copy, whatever the verdicts they share with it.
TEST(SmartPickRealPhotoVerdicts, ThePhotoOutranksEveryDegradedCopyOfIt) {
  for (const char* name : {"astronaut.png", "coffee.png", "chelsea.png", "rocket.jpg", "motorcycle_left.png",
                           "camera.png", "coins.png"}) {
    SCOPED_TRACE(name);
    testing::TempFolder folder;
    testing::make_bad_copies(kDebianPhotos + name, folder.path());
    const auto rank_of = [&](const char* copy, bool closed_eye = false) {
      const std::string path = (folder.path() / copy).string();
      const DecodedImage photo = opened(path);
      const Verdicts v = measured_verdicts(photo, path);
      return duplicate_rank(duplicate_quality(photo), {closed_eye, v.blurred, v.over, v.under}, 0);
    };
    const float original = rank_of("original.png");
    EXPECT_EQ(rank_of("duplicate.png"), original);
    for (const char* copy : {"blurred.png", "dark.png", "bright.png"}) EXPECT_LT(rank_of(copy), original) << copy;
    EXPECT_LT(rank_of("original.png", true), original) << "eyes shut";
  }
}

TEST(SmartPickRealPhotoVerdicts, ALowKeyPhotoWithItsHighlightsIsNotUnderExposed) {
  // A deep-sky photo is dark nearly everywhere (mean luma about 19), but its stars reach full brightness and
  // its dark sky is not crushed flat: it is a well exposed night photo.
  const std::string path = kDebianPhotos + "hubble_deep_field.jpg";
  EXPECT_EQ(measured_verdicts(opened(path), path), Verdicts{});
}

TEST(SmartPickRealPhotoVerdicts, ADuplicateHashesNextToItsPhotoAndFarFromTheOthers) {
  testing::TempFolder astronaut;
  testing::make_bad_copies(kDebianPhotos + "astronaut.png", astronaut.path());
  const auto hash_of = [](const std::string& path) { return smart_pick_dup_hash(opened(path)); };
  const uint64_t original = hash_of((astronaut.path() / "original.png").string());
  EXPECT_LE(hash_distance(original, hash_of((astronaut.path() / "duplicate.png").string())),
            kStrictestDuplicateDistance);
  for (const char* other : {"coffee.png", "chelsea.png", "rocket.jpg"}) {
    EXPECT_GT(hash_distance(original, hash_of(kDebianPhotos + other)), kLoosestDuplicateDistance) << other;
  }
}

}  // namespace
}  // namespace engine
