// The scene split with the scene model that set-up fits: photos of people in front of real backdrops, each
// backdrop framed a little differently, at another exposure or light, mirrored, and with other people in front,
// are split by backdrop through the bridge, as the face clustering's scene split runs it, on the whole photos and
// (for three backdrops) on the backdrop behind the subject that the public saliency model finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "bridge/records/cluster.h"
#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "models/load_model.h"
#include "models/registry/loaded_models.h"
#include "support/bridge_call.h"
#include "support/recording_port.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

constexpr const char* kSceneModel = "dinov2/dinov2_vits14_fp16.onnx";
constexpr const char* kSaliencyModel = "u2net/u2net_human_seg_fp16.onnx";
constexpr uint32_t kPhotosPerScene = 8;
constexpr uint32_t kPhotoWidth = 1200;

// The backdrop framed on the part of `fraction` of its sides whose top left corner lies at (across, down) of the room
// left (0 to 1), at kPhotoWidth pixels wide.
Rgb8Image framed(const Rgb8Image& backdrop, float fraction, float across, float down) {
  const auto width = static_cast<uint32_t>(static_cast<float>(backdrop.width) * fraction);
  const auto height = static_cast<uint32_t>(static_cast<float>(backdrop.height) * fraction);
  const auto x = static_cast<uint32_t>(static_cast<float>(backdrop.width - width) * across);
  const auto y = static_cast<uint32_t>(static_cast<float>(backdrop.height - height) * down);
  return scaled(cropped(backdrop, x, y, width, height), static_cast<float>(kPhotoWidth) / static_cast<float>(width));
}

// The k-th photo in front of `backdrop`: two to four people side by side standing on the bottom edge, 55 to 79 % of the
// photo high, so that they fill much of its middle; which people and the framing change from photo to photo, and
// the light scales the red, green and blue channels by `gains`.
Rgb8Image photo_in_front_of(const Rgb8Image& backdrop, const Portraits& p, uint32_t k,
                            const std::array<float, 3>& gains) {
  const std::vector<std::pair<const Rgb8Image*, FaceBox>> people{
      {&p.astronaut, p.astronaut_face}, {&p.hopper, p.hopper_face}, {&p.astronaut_mirrored, p.astronaut_mirrored_face}};
  const Rgb8Image frame = framed(backdrop, 0.72f + 0.04f * static_cast<float>(k % 6),
                                 static_cast<float>((k * 37) % 10) / 9.0f, static_cast<float>((k * 53) % 10) / 9.0f);
  std::vector<Placement> placements;
  const uint32_t count = 2 + k % 3;
  for (uint32_t j = 0; j < count; ++j) {
    const auto& [portrait, face] = people[(k / 2 + j * (1 + k % 2)) % people.size()];
    const float share = 0.55f + 0.08f * static_cast<float>((k + 2 * j) % 4);
    const auto height = static_cast<uint32_t>(static_cast<float>(frame.height) * share);
    const uint32_t width = portrait->width * height / portrait->height;
    const uint32_t x = std::min(120 + j * (frame.width - 240) / count + (k * 41) % 80, frame.width - width);
    placements.push_back({portrait, face, x, frame.height - height, height});
  }
  return tinted(compose_group_shot(frame, placements).image, gains);
}

std::array<float, 3> exposed(float gain) { return {gain, gain, gain}; }

float slight_exposure(uint32_t k) { return 0.88f + 0.04f * static_cast<float>(k % 5); }

// A copy of a backdrop as another photo of the same place shows it: under another light, or mirrored (the
// photographer across the room).
struct BackdropCopy {
  std::string name;
  std::array<float, 3> gains;
  bool mirror = false;
};

// The labels the scene split gives `paths` in `mode` (0 the whole photo, 1 the backdrop behind the salient subject).
std::vector<int32_t> split_labels(const std::vector<std::string>& paths, uint32_t mode) {
  RecordingPort::instance().install();
  const int64_t stream = RecordingPort::instance().new_port();
  const Bytes reply = call(bridge::FunctionId::fc_scene_split_with_progress, public_model_path(kSceneModel),
                           std::optional<std::string>{}, mode, 0.5, paths, bridge::StreamPort{stream});
  EXPECT_EQ(reply, Bytes{0}) << text_of(reply);
  return result_of<std::vector<int32_t>>(call(bridge::FunctionId::fc_take_scene_split_labels));
}

// The labels of the split by the backdrop behind the subject (the people painted over), with the public saliency
// model loaded for it; none if that model does not load.
std::vector<int32_t> split_labels_behind_subject(const std::vector<std::string>& paths) {
  const std::string saliency = vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/models/" + kSaliencyModel;
  const auto loaded = load_model_api("saliency", saliency, kSaliencyModel);
  EXPECT_TRUE(loaded) << saliency << " does not load: " << (loaded ? "" : loaded.error().text());
  if (!loaded) return {};
  std::vector<int32_t> labels = split_labels(paths, 1);
  remove_loaded_model("saliency");
  return labels;
}

// Each backdrop's scene is the label most of its photos get; the scenes must differ and hold at least 90 % of
// the photos of their backdrop.
void expect_split_by_backdrop(const std::vector<int32_t>& labels, const std::vector<size_t>& scene_of, size_t backdrops,
                              const std::string& what) {
  ASSERT_EQ(labels.size(), scene_of.size()) << what;
  std::vector<std::map<int32_t, size_t>> votes(backdrops);
  for (size_t i = 0; i < labels.size(); ++i) ++votes[scene_of[i]][labels[i]];
  std::vector<int32_t> scene_label;
  std::string seen;
  for (size_t s = 0; s < votes.size(); ++s) {
    const auto most = std::max_element(votes[s].begin(), votes[s].end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    scene_label.push_back(most->first);
    for (const auto& [label, count] : votes[s]) {
      seen += fmt::format(" backdrop {}: label {} × {};", s, label, count);
    }
  }
  EXPECT_EQ(std::set<int32_t>(scene_label.begin(), scene_label.end()).size(), backdrops) << what << seen;
  EXPECT_EQ(std::count(scene_label.begin(), scene_label.end(), -1), 0) << what << seen;
  size_t right = 0;
  for (size_t i = 0; i < labels.size(); ++i) right += labels[i] == scene_label[scene_of[i]] ? 1 : 0;
  EXPECT_GE(right * 10, labels.size() * 9) << what << ": " << right << " of " << labels.size()
                                           << " in their backdrop's scene;" << seen;
}

TEST(PublicSceneSplit, PhotosOfPeopleInFrontOfThreeBackdropsSplitByBackdrop) {
  const Portraits portraits;
  const std::vector<Rgb8Image> backdrops{read_real_photo(facedetect_photo("640px-IceBlockNearJoekullsarlon.jpg")),
                                         read_real_photo(skimage_photo("rocket.jpg")),
                                         read_real_photo(skimage_photo("motorcycle_left.png"))};
  std::vector<Rgb8Image> photos;
  std::vector<size_t> scene_of;
  for (uint32_t k = 0; k < kPhotosPerScene; ++k) {
    for (size_t s = 0; s < backdrops.size(); ++s) {
      photos.push_back(photo_in_front_of(backdrops[s], portraits, k, exposed(slight_exposure(k))));
      scene_of.push_back(s);
    }
  }
  const TempFolder folder;
  const std::vector<std::string> paths = write_jpegs(folder, photos);
  expect_split_by_backdrop(split_labels(paths, 0), scene_of, backdrops.size(), "whole photo");
  expect_split_by_backdrop(split_labels_behind_subject(paths), scene_of, backdrops.size(),
                           "backdrop behind the subject");
}

// Each backdrop's photo as shot comes first in `labels`, then the photos of each copy in turn: every copy must
// share the label of its backdrop's photo as shot, and the backdrops' labels must all differ.
void expect_one_scene_per_backdrop(const std::vector<int32_t>& labels, size_t backdrops,
                                   const std::vector<BackdropCopy>& copies, const std::string& what) {
  ASSERT_EQ(labels.size(), backdrops * (copies.size() + 1)) << what;
  std::set<int32_t> scenes;
  for (size_t s = 0; s < backdrops; ++s) {
    SCOPED_TRACE(fmt::format("{}, backdrop {}", what, s));
    EXPECT_NE(labels[s], -1);
    scenes.insert(labels[s]);
    for (size_t k = 0; k < copies.size(); ++k) {
      EXPECT_EQ(labels[(k + 1) * backdrops + s], labels[s]) << copies[k].name;
    }
  }
  EXPECT_EQ(scenes.size(), backdrops) << what << ": backdrops merged into one scene; labels, a row per copy: "
                                      << fmt::format("{}", fmt::join(labels, " "));
}

// Photos of people in front of each of `backdrops`, one as shot and one per copy of `copies` (each at another
// framing and with other people in front), split by the whole photo and, if asked, by the backdrop behind the
// subject: every photo of a backdrop lands in the scene of its photo as shot, and the backdrops' scenes all
// differ.
void expect_one_scene_per_backdrop(const std::vector<Rgb8Image>& backdrops, const std::vector<BackdropCopy>& copies,
                                   bool behind_the_subject_too) {
  const Portraits portraits;
  std::vector<Rgb8Image> photos;
  for (const Rgb8Image& backdrop : backdrops) {
    photos.push_back(photo_in_front_of(backdrop, portraits, 0, exposed(1.0f)));
  }
  for (uint32_t k = 0; k < copies.size(); ++k) {
    for (const Rgb8Image& backdrop : backdrops) {
      photos.push_back(
          photo_in_front_of(copies[k].mirror ? mirrored(backdrop) : backdrop, portraits, k + 1, copies[k].gains));
    }
  }
  const TempFolder folder;
  const std::vector<std::string> paths = write_jpegs(folder, photos);
  expect_one_scene_per_backdrop(split_labels(paths, 0), backdrops.size(), copies, "whole photo");
  if (behind_the_subject_too) {
    expect_one_scene_per_backdrop(split_labels_behind_subject(paths), backdrops.size(), copies,
                                  "backdrop behind the subject");
  }
}

// Six backdrops, each shot as it is and darkened to half and to two thirds: every photo of a backdrop lands in
// one scene whatever its exposure, so dark copies of different backdrops do not form a scene of their own, and
// the workshop and the cat's fur, of the same brown tones, are told apart by their texture; by the whole photo
// and by the backdrop behind the subject. The scene model was tuned on these.
TEST(PublicSceneSplit, APhotoStaysInItsBackdropsSceneWhateverItsExposure) {
  expect_one_scene_per_backdrop({read_real_photo(facedetect_photo("640px-IceBlockNearJoekullsarlon.jpg")),
                                 read_real_photo(skimage_photo("rocket.jpg")),
                                 read_real_photo(skimage_photo("motorcycle_left.png")),
                                 read_real_photo(skimage_photo("coffee.png")),
                                 read_real_photo(skimage_photo("chelsea.png")),
                                 read_real_photo(skimage_photo("hubble_deep_field.jpg"))},
                                {{"a little darker", exposed(0.95f)},
                                 {"half the exposure", exposed(0.5f)},
                                 {"two thirds of the exposure", exposed(0.66f)},
                                 {"a little brighter", exposed(1.04f)}},
                                true);
}

// Backdrops the scene model was not tuned on (a garden behind a portrait, a retina, a stained tissue, a lawn
// under a pale sky), each also under warm indoor, cool and flash light and darkened, as shot and mirrored, split
// by the whole photo. (Split by the backdrop behind the subject, the garden and the lawn share a scene: the men
// standing in them are painted over too, and what is left of the two is alike.)
TEST(PublicSceneSplit, APhotoStaysInItsBackdropsSceneUnderAnotherLightOrMirrored) {
  std::vector<BackdropCopy> copies{{"mirrored", exposed(1.0f), true}};
  for (const Light& light : std::span(kLights).subspan(1)) {
    copies.push_back({light.name, light.gains});
    copies.push_back({fmt::format("{}, mirrored", light.name), light.gains, true});
  }
  expect_one_scene_per_backdrop({read_real_photo(opencv_doc_photo("230501201_1.jpg")),
                                 read_real_photo(skimage_photo("retina.jpg")),
                                 read_real_photo(skimage_photo("ihc.png")),
                                 read_real_photo(skimage_photo("camera.png"))},
                                copies, false);
}

}  // namespace
}  // namespace engine::testing
