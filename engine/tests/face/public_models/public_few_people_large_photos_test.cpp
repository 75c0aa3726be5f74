// Photos of a few people with large faces at 7296 × 5472, made from real photos: the group-photo import searches
// them window by window with the public detector, and the search finds the real faces, one box each, and no box
// that the whole-photo pass of the same picture at 1920 pixels does not find too.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge/records/group_photo_import.h"
#include "face/detection/face_box_filters.h"
#include "face/detection/face_detection.h"
#include "face/public_models/few_people_photos.h"
#include "face/public_models/public_model_bridge_runs.h"
#include "face/public_models/public_face_models.h"
#include "optimal_group_photo/large_photo_detection.h"
#include "support/bridge_call.h"

namespace engine::testing {
namespace {

constexpr float kSameBoxIou = 0.5f;

std::vector<DetectedFace> whole_photo_pass(const SlotModel& detector, const Rgb8Image& photo) {
  auto faces = detect_faces_once_rgb8(detector, photo, photo.width, photo.height, kLargePhotoScoreThreshold);
  EXPECT_TRUE(faces) << (faces ? "" : faces.error().text());
  if (!faces) return {};
  drop_faces_below_min_side(*faces);
  return *faces;
}

// The boxes of `found` (in pixels `factor` times the reference's) that match no reference box by IoU.
std::vector<DetectedFace> boxes_beside(const std::vector<DetectedFace>& found, float factor,
                                       const std::vector<DetectedFace>& reference) {
  std::vector<DetectedFace> extra;
  for (const DetectedFace& face : found) {
    const FaceBox mapped = scaled_box(face.box, 1.0f / factor);
    const bool matched = std::ranges::any_of(
        reference, [&](const DetectedFace& r) { return face_box_iou(mapped, r.box) >= kSameBoxIou; });
    if (!matched) extra.push_back(face);
  }
  return extra;
}

// Every real face of `shot`, its box scaled by `factor`, has a box of `found` on it.
void expect_real_faces_found(const std::vector<DetectedFace>& found, const GroupShot& shot, const std::string& what,
                             float factor = 1.0f) {
  for (size_t i = 0; i < shot.faces.size(); ++i) {
    EXPECT_NE(face_on(found, scaled_box(shot.faces[i], factor)), nullptr)
        << what << " misses face " << i << ":" << boxes_of(found);
  }
}

// A picture at 7296 × 5472 and the same picture brought down to 1920 × 1440.
struct LargeAndSmall {
  std::string name;
  GroupShot large;
  Rgb8Image small;
};

std::vector<LargeAndSmall> large_and_small_pictures() {
  const FewPeopleSources sources;
  std::vector<LargeAndSmall> pictures;
  for (const FewPeoplePicture& picture : few_people_pictures(sources)) {
    GroupShot large = enlarged(picture.shot, kCameraEnlargement);
    Rgb8Image small = scaled(large.image, 1.0f / kCameraEnlargement);
    pictures.push_back({picture.name, std::move(large), std::move(small)});
  }
  return pictures;
}

// The pictures' JPEGs, large and small, written once for the suite by the first test to read them: the import
// and the clustering read the same files. `written` is false when the first test to ask had failed by the time
// they were written (it said why).
struct PictureFiles {
  TempFolder folder;
  std::vector<std::string> large_paths;
  std::vector<std::string> small_paths;
  bool written = false;
};

class PublicFewPeopleLargePhotos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pictures_ = large_and_small_pictures(); }
  static void TearDownTestSuite() {
    files_.reset();
    std::vector<LargeAndSmall>().swap(pictures_);
  }
  void SetUp() override {
    load_public_face_models();
    RecordingPort::instance().install();
  }

  static const PictureFiles& files() {
    if (!files_) {
      files_ = std::make_unique<PictureFiles>();
      for (const LargeAndSmall& picture : pictures_) {
        files_->large_paths.push_back(write_jpeg(files_->folder, picture.name + "_large.jpg", picture.large.image));
        files_->small_paths.push_back(write_jpeg(files_->folder, picture.name + "_small.jpg", picture.small));
      }
      files_->written = !HasFailure();
    }
    return *files_;
  }

  static inline std::vector<LargeAndSmall> pictures_;

 private:
  static inline std::unique_ptr<PictureFiles> files_;
};

TEST_F(PublicFewPeopleLargePhotos, TheWindowedSearchKeepsNoBoxTheWholePassOfTheSamePictureLacks) {
  const auto detector =
      public_model<ModelKind::face_detection>("face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx");
  ASSERT_TRUE(detector);
  for (const LargeAndSmall& picture : pictures_) {
    ASSERT_EQ(picture.large.image.width, 7296u) << picture.name;
    ASSERT_EQ(picture.large.image.height, 5472u) << picture.name;
    const std::vector<DetectedFace> reference = whole_photo_pass(*detector, picture.small);
    const std::vector<DetectedFace> found = import_windowed_search(*detector, picture.large.image);
    expect_real_faces_found(reference, picture.large, picture.name + ": the whole pass", 1.0f / kCameraEnlargement);
    expect_real_faces_found(found, picture.large, picture.name + ": the windowed search");
    const auto extra = boxes_beside(found, kCameraEnlargement, reference);
    EXPECT_TRUE(extra.empty()) << picture.name << ": boxes the whole pass at 1920 does not have:" << boxes_of(extra)
                               << "; whole pass:" << boxes_of(reference);
    EXPECT_EQ(found.size(), picture.large.faces.size()) << picture.name << ":" << boxes_of(found);
  }
}

// The import as a fresh install runs it: each large photo keeps its real faces and as many faces as its copy
// at 1920 pixels, which the import searches in two windows.
TEST_F(PublicFewPeopleLargePhotos, TheGroupPhotoImportFindsAsManyFacesInTheLargePhotosAsInTheirSmallCopies) {
  const PictureFiles& written = files();
  ASSERT_TRUE(written.written) << "the pictures could not be written";
  std::vector<std::string> paths;
  for (size_t i = 0; i < pictures_.size(); ++i) {
    paths.push_back(written.large_paths[i]);
    paths.push_back(written.small_paths[i]);
  }
  const auto imported = run_group_photo_import(paths);
  ASSERT_TRUE(imported) << imported.error();
  const bridge::OgpImportPipelineBatchOutput& output = *imported;
  ASSERT_EQ(output.image_results.size(), paths.size());
  for (size_t i = 0; i < pictures_.size(); ++i) {
    const LargeAndSmall& picture = pictures_[i];
    const auto& large = output.image_results[2 * i];
    const auto& small = output.image_results[2 * i + 1];
    ASSERT_FALSE(large.error) << *large.error;
    ASSERT_FALSE(small.error) << *small.error;
    expect_real_faces_found(large.faces, picture.large, picture.name + ": the import");
    EXPECT_EQ(large.faces.size(), small.faces.size())
        << picture.name << ": large" << boxes_of(large.faces) << "; small" << boxes_of(small.faces);
  }
}

// Face clustering of the large photos finds the real faces, as many faces in each as in its copy at 1920 pixels,
// and as many persons as the clustering of the copies.
TEST_F(PublicFewPeopleLargePhotos, FaceClusteringFindsAsManyFacesAndPersonsInTheLargePhotosAsInTheirSmallCopies) {
  const PictureFiles& written = files();
  ASSERT_TRUE(written.written) << "the pictures could not be written";
  const std::vector<std::string>& large_paths = written.large_paths;
  const std::vector<std::string>& small_paths = written.small_paths;
  const auto large = run_face_clustering(large_paths);
  ASSERT_TRUE(large) << large.error();
  const auto small = run_face_clustering(small_paths);
  ASSERT_TRUE(small) << small.error();
  const auto faces_of = [](const bridge::ClusterResult& result, const std::string& path) {
    const auto image = std::ranges::find(result.image_results, path, &bridge::ImageFaceResult::image_path);
    EXPECT_NE(image, result.image_results.end()) << path;
    return image == result.image_results.end() ? std::vector<DetectedFace>{} : image->faces;
  };
  for (size_t i = 0; i < pictures_.size(); ++i) {
    const LargeAndSmall& picture = pictures_[i];
    const std::vector<DetectedFace> large_faces = faces_of(*large, large_paths[i]);
    const std::vector<DetectedFace> small_faces = faces_of(*small, small_paths[i]);
    expect_real_faces_found(large_faces, picture.large, picture.name + ": the clustering");
    EXPECT_EQ(large_faces.size(), small_faces.size())
        << picture.name << ": large" << boxes_of(large_faces) << "; small" << boxes_of(small_faces);
  }
  EXPECT_EQ(large->total_clusters, small->total_clusters);
}

}  // namespace
}  // namespace engine::testing
