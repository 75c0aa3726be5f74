// Large group photos on the public models: class photos of 6000 × 4000 and 8000 × 5333 made of real faces of
// 60 to 150 pixels, through face clustering and the group-photo import as a fresh install runs them. Nearly
// every face is found, with no more false faces than on the same faces in 1920-pixel photos, and each tool gives
// the faces, boxes and persons pinned for these photos (fixtures/class_photo_faces.txt).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "bridge/records/group_photo_import.h"
#include "face/public_models/class_photos.h"
#include "face/public_models/public_model_bridge_runs.h"
#include "face/public_models/public_face_models.h"
#include "face/public_models/pinned_faces.h"
#include "face/public_models/real_photos.h"
#include "face/detection/detector_session_pool.h"
#include "optimal_group_photo/import_face_model_lanes.h"
#include "optimal_group_photo/import_face_pipeline.h"
#include "support/bridge_call.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

constexpr double kFoundShare = 0.95;

std::string pin_file() {
  return vexilo::test_path("VEXILO_SOURCE_DIR") + "/engine/tests/face/public_models/fixtures/class_photo_faces.txt";
}

// Faces found on the truth, and faces found on none.
struct Tally {
  size_t found = 0;
  size_t faces = 0;
  size_t false_faces = 0;
  std::string missed;
};

Tally tally(const std::vector<FaceBox>& truth, const std::vector<DetectedFace>& found) {
  Tally t{0, truth.size(), 0, {}};
  for (const FaceBox& face : truth) {
    if (face_on(found, face) != nullptr) {
      ++t.found;
    } else {
      t.missed += fmt::format(" [{:.0f},{:.0f} {:.0f}x{:.0f}]", face.x, face.y, face.width, face.height);
    }
  }
  for (const DetectedFace& face : found) {
    t.false_faces += std::ranges::none_of(truth, [&](const FaceBox& b) { return face_on({face}, b) != nullptr; });
  }
  return t;
}

// The photos of one run: the large ones first, then every panel.
struct RunPhotos {
  std::vector<std::string> paths;
  std::vector<const GroupShot*> shots;
  size_t large_count = 0;
};

RunPhotos write_run(const TempFolder& folder, const std::vector<ClassPhoto>& photos) {
  RunPhotos run;
  for (size_t i = 0; i < photos.size(); ++i) {
    run.paths.push_back(write_jpeg(folder, "class_" + std::to_string(i) + ".jpg", photos[i].whole.image));
    run.shots.push_back(&photos[i].whole);
  }
  run.large_count = photos.size();
  for (size_t i = 0; i < photos.size(); ++i) {
    for (size_t k = 0; k < photos[i].panels.size(); ++k) {
      run.paths.push_back(
          write_jpeg(folder, "class_" + std::to_string(i) + "_panel_" + std::to_string(k) + ".jpg", photos[i].panels[k].image));
      run.shots.push_back(&photos[i].panels[k]);
    }
  }
  return run;
}

// Each large photo finds at least 95 % of its faces, and the large photos together have no more false faces
// than their panels.
void expect_large_photos_found(const RunPhotos& run, const std::vector<std::vector<DetectedFace>>& found,
                               const char* tool) {
  ASSERT_EQ(found.size(), run.shots.size()) << tool;
  size_t large_false = 0;
  size_t panel_false = 0;
  for (size_t i = 0; i < run.shots.size(); ++i) {
    const Tally t = tally(run.shots[i]->faces, found[i]);
    if (i < run.large_count) {
      const auto needed = static_cast<size_t>(std::ceil(kFoundShare * static_cast<double>(t.faces)));
      EXPECT_GE(t.found, needed) << tool << " " << run.paths[i] << ": " << t.found << " of " << t.faces << " faces, missed:"
                                 << t.missed << "; found:" << boxes_of(found[i]);
      large_false += t.false_faces;
    } else {
      panel_false += t.false_faces;
    }
  }
  EXPECT_LE(large_false, panel_false) << tool << ": false faces on the large photos against their 1920 panels";
}

// The class photos and their JPEGs, made once for the suite by the first test to read them: both tools read the
// same files. `written` is false when the first test to ask had failed by the time they were made (it said why).
struct ClassRun {
  std::vector<ClassPhoto> photos;
  TempFolder folder;
  RunPhotos run;
  bool written = false;
};

class PublicLargeGroupPhotos : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { class_run_.reset(); }
  void SetUp() override {
    load_public_face_models();
    RecordingPort::instance().install();
  }

  static const ClassRun& class_run() {
    if (!class_run_) {
      const Portraits portraits;
      const auto sized = sized_portraits(portraits);
      class_run_ = std::make_unique<ClassRun>();
      class_run_->photos = {class_photo(sized, 6000, 4000), class_photo(sized, 8000, 5333)};
      class_run_->run = write_run(class_run_->folder, class_run_->photos);
      class_run_->written = !HasFailure();
    }
    return *class_run_;
  }

 private:
  static inline std::unique_ptr<ClassRun> class_run_;
};

TEST_F(PublicLargeGroupPhotos, FaceClusteringFindsTheSmallFacesOfLargeClassPhotos) {
  const ClassRun& shared = class_run();
  ASSERT_TRUE(shared.written) << "the class photos could not be written";
  const RunPhotos& run = shared.run;
  const auto clustered = run_face_clustering(run.paths);
  ASSERT_TRUE(clustered) << clustered.error();
  const bridge::ClusterResult& result = *clustered;
  std::vector<std::vector<DetectedFace>> found(run.paths.size());
  for (const auto& image : result.image_results) {
    const auto at = std::ranges::find(run.paths, image.image_path);
    ASSERT_NE(at, run.paths.end()) << image.image_path;
    found[static_cast<size_t>(at - run.paths.begin())] = image.faces;
  }
  expect_large_photos_found(run, found, "clustering");
  expect_pinned_faces(pin_file(), "clustering", clustered_faces(result, run.paths));
}

TEST_F(PublicLargeGroupPhotos, TheGroupPhotoImportFindsTheSmallFacesOfLargeClassPhotos) {
  const ClassRun& shared = class_run();
  ASSERT_TRUE(shared.written) << "the class photos could not be written";
  const RunPhotos& run = shared.run;
  const auto imported = run_group_photo_import(run.paths);
  ASSERT_TRUE(imported) << imported.error();
  const bridge::OgpImportPipelineBatchOutput& output = *imported;
  ASSERT_EQ(output.image_results.size(), run.paths.size());
  std::vector<std::vector<DetectedFace>> found;
  for (const auto& image : output.image_results) {
    ASSERT_FALSE(image.error) << *image.error;
    found.push_back(image.faces);
  }
  expect_large_photos_found(run, found, "import");
  expect_pinned_faces(pin_file(), "import", faces_of_photos(found));
}

// The bits of each float, so that two runs compare bit for bit.
std::vector<uint32_t> bits_of(const std::vector<std::vector<float>>& embeddings) {
  std::vector<uint32_t> bits;
  for (const auto& embedding : embeddings) {
    for (const float value : embedding) bits.push_back(std::bit_cast<uint32_t>(value));
  }
  return bits;
}

std::vector<std::optional<uint32_t>> bits_of(const std::vector<std::optional<float>>& probabilities) {
  std::vector<std::optional<uint32_t>> bits;
  for (const auto& p : probabilities) bits.push_back(p ? std::optional(std::bit_cast<uint32_t>(*p)) : std::nullopt);
  return bits;
}

// A photo with many faces sends its eye check through the batch's lanes of single-thread sessions, one thread
// a lane; a photo with few faces never asks for them. Either way every face comes out as through the loaded
// models alone, bit for bit: boxes, points, pose, embeddings and eye probabilities. The lanes open once, however
// many photos ask.
TEST_F(PublicLargeGroupPhotos, TheEyeCheckLanesGiveTheFacesOfTheLoadedModelsBitForBit) {
  const ClassRun& shared = class_run();
  ASSERT_TRUE(shared.written) << "the class photos could not be written";
  const auto detector_sessions = std::make_shared<LazyDetectorSessionPool>(
      [] { return open_detector_session_pool(wanted_detector_sessions(), "lanes test"); });
  const auto run = [&](const Rgb8Image& image, std::shared_ptr<LazyFaceModelLanes> lanes) {
    ImportFacePipelineInput input;
    input.photo = std::make_shared<const Rgb8Image>(image);
    input.path = "class.jpg";
    input.eye_threshold = kImportOpenThreshold;
    input.quality_threshold = kImportQualityThreshold;
    input.check_eyes = true;
    input.window_sessions = detector_sessions;
    input.face_lanes = std::move(lanes);
    return run_import_face_pipeline(input);
  };
  const struct {
    const char* name;
    const Rgb8Image& image;
    bool many_faces;
  } cases[] = {
      {"a panel of three people", shared.photos[0].panels[0].image, false},
      {"the 6000 x 4000 class photo", shared.photos[0].whole.image, true},
  };
  for (const auto& c : cases) {
    const auto alone = run(c.image, nullptr);
    ASSERT_TRUE(alone) << c.name << ": " << alone.error();
    ASSERT_EQ(alone->faces.size() >= kFacesForModelLanes, c.many_faces) << c.name << ": " << alone->faces.size();
    ASSERT_TRUE(std::ranges::any_of(alone->eye_output.min_open_per_face, [](const auto& p) { return p.has_value(); }))
        << c.name << ": no face had its eyes checked";
    std::atomic<int> opened{0};
    const auto lanes = std::make_shared<LazyFaceModelLanes>([&opened] {
      ++opened;
      return open_face_model_lanes(kMaxFaceModelLanes, "lanes test");
    });
    for (int photo = 0; photo < 2; ++photo) {
      const auto through_lanes = run(c.image, lanes);
      ASSERT_TRUE(through_lanes) << c.name << ": " << through_lanes.error();
      EXPECT_EQ(through_lanes->faces, alone->faces) << c.name << ", photo " << photo;
      EXPECT_EQ(bits_of(through_lanes->features), bits_of(alone->features)) << c.name << ", photo " << photo;
      EXPECT_EQ(bits_of(through_lanes->eye_output.min_open_per_face), bits_of(alone->eye_output.min_open_per_face))
          << c.name << ", photo " << photo;
      EXPECT_EQ(through_lanes->eye_output, alone->eye_output) << c.name << ", photo " << photo;
    }
    EXPECT_EQ(opened.load(), c.many_faces ? 1 : 0) << c.name;
    EXPECT_EQ(lanes->opened_count(), c.many_faces ? kMaxFaceModelLanes : 0u) << c.name;
  }
}

}  // namespace
}  // namespace engine::testing
