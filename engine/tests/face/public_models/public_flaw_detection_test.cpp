// The measured flaw detection that set-up fits (.deps/public_models) through the engine's detection run on
// real face crops: blemishes pasted onto the skin are found at the engine's thresholds, and the features
// (nostrils, lips, eyes, the face's outline) of a clean face are not taken for flaws; the graph answers as its
// earlier TopK form did.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "face/public_models/public_retouch_faces.h"
#include "face/public_models/real_photos.h"
#include "models/onnx_runtime/session_builder.h"
#include "models/onnx_runtime/session_slot.h"
#include "portrait_retouching/orchestration/face_precompute.h"
#include "portrait_retouching/skin_adjustment/flaw_removal/flaw_maps.h"
#include "portrait_retouching/skin_adjustment/flaw_removal/flaw_model_runs.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

// The engine's flaw strength for every pixel of the image, from one detection run.
std::vector<float> flaw_strengths(const FlawModels& models, const Rgb8Image& image) {
  const auto detection = models.detect(signed_unit_planes(flaw_detection_view(image)));
  if (!detection) {
    ADD_FAILURE() << detection.error().text();
    return {};
  }
  std::vector<float> strengths = flaw_probability_map(*detection, image.width, image.height);
  for (float& s : strengths) s = flaw_strength(s);
  return strengths;
}

struct Region {
  float x = 0, y = 0;
  int pixels = 0;
};

// The 8-connected regions of marked pixels, each with its centre.
std::vector<Region> marked_regions(const std::vector<float>& strengths, uint32_t width, uint32_t height) {
  std::vector<int> label(strengths.size(), -1);
  std::vector<Region> regions;
  std::vector<std::size_t> stack;
  for (std::size_t start = 0; start < strengths.size(); ++start) {
    if (strengths[start] <= 0 || label[start] >= 0) continue;
    Region region;
    label[start] = static_cast<int>(regions.size());
    stack.push_back(start);
    while (!stack.empty()) {
      const std::size_t i = stack.back();
      stack.pop_back();
      const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
      region.x += static_cast<float>(x), region.y += static_cast<float>(y), ++region.pixels;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= static_cast<int>(width) || ny >= static_cast<int>(height)) continue;
          const std::size_t n = static_cast<std::size_t>(ny) * width + nx;
          if (strengths[n] > 0 && label[n] < 0) label[n] = label[start], stack.push_back(n);
        }
    }
    region.x /= static_cast<float>(region.pixels), region.y /= static_cast<float>(region.pixels);
    regions.push_back(region);
  }
  return regions;
}

FlawModels detection_model() {
  return flaw_models_from_slots(public_slot("flaw_detection", "apbn/detection_unet_fp16.onnx"), nullptr);
}

// Marked pixels on the eyes or the lips.
int marked_on_features(const std::vector<float>& strengths, const FaceCrop& face) {
  const float d = eye_distance(face.features);
  const Disc eyes[] = {{face.features.left_eye, 0.16f * d}, {face.features.right_eye, 0.16f * d}};
  const FaceBox& mouth = face.features.mouth;
  const auto on_features = [&](float x, float y) {
    return std::ranges::any_of(eyes, [&](const Disc& e) { return e.holds(x, y); }) ||
           (x >= mouth.x && y >= mouth.y && x < mouth.x + mouth.width && y < mouth.y + mouth.height);
  };
  int marked = 0;
  for_pixels(face.image, on_features,
             [&](int x, int y) { marked += strengths[static_cast<std::size_t>(y) * face.image.width + x] > 0; });
  return marked;
}

// Whether the pixel nearest `p` is marked.
bool marked_at(const std::vector<float>& strengths, uint32_t width, FacePoint p) {
  return strengths[static_cast<std::size_t>(std::lround(p.y)) * width + static_cast<std::size_t>(std::lround(p.x))] > 0;
}

// Pasted blemishes are found where the face's own skin is clean; a face whose skin is aged (deep wrinkles,
// age spots) shows blemishes of its own, so here only its features are judged (its own marks below).
TEST(PublicFlawModels, PastedBlemishesAreFoundAndTheFeaturesAreNeverTakenForOne) {
  const FlawModels models = detection_model();
  int pasted_on_clean_skin = 0, found_on_clean_skin = 0;
  for (const FaceCrop& face : real_face_crops()) {
    ASSERT_FALSE(face.image.pixels.empty()) << face.name;
    const bool clean_skin = face.name.starts_with("astronaut");
    const std::vector<Spot> spots = spots_on(face.features);
    const std::vector<float> clean = flaw_strengths(models, face.image);
    const std::vector<float> spotted = flaw_strengths(models, with_spots(face.image, spots));
    ASSERT_EQ(clean.size(), std::size_t{face.image.width} * face.image.height) << face.name;
    ASSERT_EQ(spotted.size(), clean.size()) << face.name;
    EXPECT_EQ(marked_on_features(clean, face), 0) << face.name << ": eyes or lips marked";
    if (clean_skin) {
      pasted_on_clean_skin += static_cast<int>(spots.size());
      found_on_clean_skin += static_cast<int>(
          std::ranges::count_if(spots, [&](const Spot& s) { return marked_at(spotted, face.image.width, s.centre); }));
      EXPECT_LE(marked_regions(clean, face.image.width, face.image.height).size(), 1u) << face.name << ": marks on clean skin";
    }
  }
  EXPECT_GE(found_on_clean_skin * 10, pasted_on_clean_skin * 9)
      << found_on_clean_skin << " of " << pasted_on_clean_skin << " blemishes found on clean skin";
}

// At most this share of an aged face is marked as flaws of its own under any light, and at least this many of
// the blemishes pasted on it under all the lights together (35) are found where its clean face is not marked
// already: a pasted spot on a mark of the face's own tells nothing.
constexpr double kMostMarkedOnAgedSkin = 0.008;
constexpr int kLeastFoundOnAgedSkin = 12;

// A face with aged skin (deep wrinkles, folds seen through spectacle lenses, mottled skin) under every light:
// the ends and bends of its wrinkles and the red cast of its lenses are not taken for blemishes, while pasted
// blemishes still are.
TEST(PublicFlawModels, AnAgedFaceKeepsFewMarksOfItsOwnUnderEveryLightAndShowsPastedBlemishes) {
  const FlawModels models = detection_model();
  const std::vector<FaceCrop> faces = real_face_crops();
  const auto aged = std::ranges::find_if(faces, [](const FaceCrop& f) { return f.name == "grace hopper"; });
  ASSERT_NE(aged, faces.end());
  ASSERT_FALSE(aged->image.pixels.empty());
  const std::vector<Spot> spots = spots_on(aged->features);
  int pasted = 0, found = 0;
  for (const Light& light : kLights) {
    SCOPED_TRACE(light.name);
    const Rgb8Image face = tinted(aged->image, light.gains);
    const std::vector<float> clean = flaw_strengths(models, face);
    const std::vector<float> spotted = flaw_strengths(models, with_spots(face, spots));
    ASSERT_EQ(clean.size(), std::size_t{face.width} * face.height);
    ASSERT_EQ(spotted.size(), clean.size());
    const auto marked = std::ranges::count_if(clean, [](float s) { return s > 0; });
    EXPECT_LE(static_cast<double>(marked), kMostMarkedOnAgedSkin * static_cast<double>(clean.size()))
        << marked << " of " << clean.size() << " pixels of the clean face marked";
    for (const Spot& s : spots) {
      found += marked_at(spotted, face.width, s.centre) && !marked_at(clean, face.width, s.centre);
    }
    pasted += static_cast<int>(spots.size());
  }
  EXPECT_GE(found, kLeastFoundOnAgedSkin)
      << found << " of " << pasted << " pasted blemishes found off the face's own marks";
}

// At least this share of all the hand-marked spots on the faces kept apart is found, under every light.
constexpr int kLeastFoundPercent = 62;

struct HandMarkedFace {
  const char* name;
  std::string photo;
  FaceBox face;
  std::vector<Spot> spots;  // in photo pixels, placed by hand on clean skin
  int least_found;          // of the spots, on the face under each light
  std::size_t most_marks;   // marks on the face without the spots, under each light
};

// Two men the flaw model was not tuned on: stubble on the jaw of the first, a goatee and a larger face on the
// second. The first sets of spots lie on the forehead and the cheeks, clear of brows, eyes, folds and the
// beard; the last (placed after the model was set) on the top of the forehead, the temples and the outer
// cheeks. The man with stubble gets a few small marks of his skin's own (up to 2).
std::vector<HandMarkedFace> hand_marked_faces() {
  const std::string goatee = opencv_doc_photo("230501201_1.jpg");
  const FaceBox goatee_face{190, 240, 270, 300};
  return {{"man with stubble", opencv_doc_photo("227943776_1.jpg"), {150, 105, 135, 165},
           {{{185, 122}, 2, false}, {{232, 125}, 3, true}, {{212, 133}, 4, false}, {{168, 192}, 3, true},
            {{176, 207}, 5, false}, {{250, 192}, 2, true}, {{257, 207}, 6, false}},
           4, 3},
          {"man with a goatee", goatee, goatee_face,
           {{{260, 280}, 3, false}, {{330, 270}, 4, true}, {{385, 290}, 5, false}, {{215, 410}, 4, true},
            {{235, 435}, 6, false}, {{400, 405}, 3, true}, {{415, 432}, 7, false}},
           6, 2},
          {"man with a goatee, outer skin", goatee, goatee_face,
           {{{240, 240}, 4, false}, {{380, 245}, 3, true}, {{300, 305}, 3, false}, {{205, 300}, 5, true},
            {{440, 420}, 4, false}, {{200, 450}, 3, true}, {{440, 465}, 6, false}},
           3, 2}};
}

// Hand-marked spots on faces kept apart from the tuning, under the light as shot, warm indoor, cool and
// flash casts and darkened: the skin searched follows the face's own colour and takes in the whole forehead up
// to the hair, so each light finds most of them, and neither a beard's skin-coloured gaps nor the ends of the
// skin's own lines are taken for spots on the clean faces.
TEST(PublicFlawModels, HandMarkedSpotsOnFacesKeptApartAreFoundWithFewFalseFinds) {
  const FlawModels models = detection_model();
  int pasted = 0, found = 0;
  for (const HandMarkedFace& face : hand_marked_faces()) {
    const Rgb8Image photo = read_real_photo(face.photo);
    ASSERT_FALSE(photo.pixels.empty()) << face.name;
    const FaceCropRect rect = face_crop_rect(face.face, photo.width, photo.height);
    std::vector<Spot> spots = face.spots;
    for (Spot& s : spots) s.centre = {s.centre.x - static_cast<float>(rect.x), s.centre.y - static_cast<float>(rect.y)};
    for (const Light& light : kLights) {
      SCOPED_TRACE(std::string(face.name) + " " + light.name);
      const Rgb8Image crop = cropped(tinted(photo, light.gains), rect.x, rect.y, rect.width, rect.height);
      const std::vector<float> clean = flaw_strengths(models, crop);
      const std::vector<float> spotted = flaw_strengths(models, with_spots(crop, spots));
      ASSERT_EQ(spotted.size(), std::size_t{crop.width} * crop.height);
      const auto found_here = static_cast<int>(
          std::ranges::count_if(spots, [&](const Spot& s) { return marked_at(spotted, crop.width, s.centre); }));
      EXPECT_GE(found_here, face.least_found) << "spots found";
      EXPECT_LE(marked_regions(clean, crop.width, crop.height).size(), face.most_marks) << "marks on clean skin";
      found += found_here;
      pasted += static_cast<int>(spots.size());
    }
  }
  EXPECT_GE(found * 100, pasted * kLeastFoundPercent) << found << " of " << pasted << " hand-marked spots found";
}

// A view without a face (a wall, hair, clothes: the whole photo of the body's pass, or a crop that missed
// the face) is left alone, so the removal returns the photo unchanged.
TEST(PublicFlawModels, AViewWithoutAFaceIsLeftAlone) {
  const FlawModels models = detection_model();
  const Rgb8Image astronaut = read_real_photo(skimage_photo("astronaut.png"));
  ASSERT_FALSE(astronaut.pixels.empty());
  const struct {
    const char* what;
    Rgb8Image view;
  } cases[] = {{"wall and hair", cropped(astronaut, 330, 0, 182, 205)},
               {"suit", cropped(astronaut, 40, 300, 300, 200)},
               {"the whole photo", astronaut}};
  for (const auto& c : cases) {
    const std::vector<float> strengths = flaw_strengths(models, c.view);
    EXPECT_EQ(std::ranges::count_if(strengths, [](float s) { return s > 0; }), 0) << c.what;
  }
}

// The raw logits of one detection run.
std::vector<float> flaw_logits(const FlawModels& models, const Rgb8Image& image) {
  auto detection = models.detect(signed_unit_planes(flaw_detection_view(image)));
  if (!detection) {
    ADD_FAILURE() << detection.error().text();
    return {};
  }
  return std::move(*detection);
}

// The fitted graph picks each pixel's second weakest direction by elementwise Min and Max; the same graph with
// a TopK there (written beside the tests) must answer the same logits, bit for bit, on real face crops, on
// them with blemishes, and on views without a face.
TEST(PublicFlawModels, TheGraphAnswersAsItsTopKFormBitForBit) {
  const std::string reference = vexilo::test_path("VEXILO_FLAW_DETECTION_REFERENCE");
  ASSERT_TRUE(std::filesystem::exists(reference)) << reference << " is missing (the public packages are)";
  auto session = create_model_session("flaw_detection", reference);
  ASSERT_TRUE(session) << session.error().text();
  const FlawModels topk = flaw_models_from_slots(make_session_slot(std::move(*session)), nullptr);
  const FlawModels fitted = detection_model();
  std::vector<std::pair<std::string, Rgb8Image>> views;
  for (const FaceCrop& face : real_face_crops()) {
    views.emplace_back(face.name, face.image);
    views.emplace_back(face.name + " with blemishes", with_spots(face.image, spots_on(face.features)));
  }
  const Rgb8Image astronaut = read_real_photo(skimage_photo("astronaut.png"));
  views.emplace_back("wall and hair", cropped(astronaut, 330, 0, 182, 205));
  for (const auto& [name, image] : views) {
    ASSERT_FALSE(image.pixels.empty()) << name;
    const std::vector<float> expected = flaw_logits(topk, image);
    const std::vector<float> answered = flaw_logits(fitted, image);
    ASSERT_EQ(answered.size(), expected.size()) << name;
    ASSERT_FALSE(answered.empty()) << name;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < answered.size(); ++i) differing += std::memcmp(&answered[i], &expected[i], sizeof(float)) != 0;
    EXPECT_EQ(differing, 0u) << name << ": logits differ from the TopK form's";
  }
}

}  // namespace
}  // namespace engine::testing
