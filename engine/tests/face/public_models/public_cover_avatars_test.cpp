// The covers of a best group photo project on the public models: one group shot of real faces at four sizes
// (1880 to 7296 pixels wide) goes through the import and clustering as a fresh install runs them, and each
// person's representative face is cut into its avatar as project cards get it. Whatever photo the
// representative lies on, its avatar shows that face in the middle.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "bridge/records/face_avatar.h"
#include "bridge/records/group_photo_import.h"
#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "image/jpeg/jpeg_turbo_decode.h"
#include "support/bridge_call.h"

namespace engine::testing {
namespace {

using bridge::FunctionId;

constexpr double kImportSimilarity = 0.6;  // what the import's clustering step sends
constexpr uint32_t kCoverSide = 512;       // the project cards' avatar size
constexpr size_t kPersons = 3;

// The avatar request of a stored face, as the app's cover cache builds it.
bridge::FaceAvatarBatchItem cover_item(const std::string& path, const DetectedFace& face) {
  bridge::FaceAvatarBatchItem item;
  item.image_path = path;
  item.x = face.box.x;
  item.y = face.box.y;
  item.width = face.box.width;
  item.height = face.box.height;
  if (const auto& points = face.landmarks) {
    item.left_eye_x = points->left_eye.x;
    item.left_eye_y = points->left_eye.y;
    item.right_eye_x = points->right_eye.x;
    item.right_eye_y = points->right_eye.y;
    item.nose_x = points->nose.x;
    item.nose_y = points->nose.y;
    item.left_mouth_x = points->left_mouth.x;
    item.left_mouth_y = points->left_mouth.y;
    item.right_mouth_x = points->right_mouth.x;
    item.right_mouth_y = points->right_mouth.y;
  }
  item.output_size = kCoverSide;
  return item;
}

TEST(PublicCoverAvatars, EveryPersonsCoverShowsItsFaceWhateverTheSizeOfItsPhoto) {
  load_public_face_models();
  RecordingPort::instance().install();
  TempFolder folder;
  const Portraits portraits;
  const Rgb8Image shot = group_shots(portraits).front().image;
  const Rgb8Image four_by_three = cropped(shot, 0, 0, shot.height * 4 / 3, shot.height);
  std::vector<bridge::OgpImportPipelineImageInput> inputs;
  for (const float width : {1880.0f, 4000.0f, 6000.0f, 7296.0f}) {
    const Rgb8Image photo = scaled(four_by_three, width / static_cast<float>(four_by_three.width));
    inputs.push_back({write_jpeg(folder, fmt::format("shot_{}.jpg", photo.width), photo), {}, {}, {}});
  }
  const int64_t import_stream = RecordingPort::instance().new_port();
  ASSERT_EQ(call(FunctionId::ogp_run_import_pipeline_batch_with_progress, inputs, 0.9f, true, 0.4f,
                 bridge::StreamPort{import_stream})
                .at(0),
            0);
  const auto imported =
      result_of<bridge::OgpImportPipelineBatchOutput>(call(FunctionId::ogp_take_import_pipeline_batch_result));
  const int64_t cluster_stream = RecordingPort::instance().new_port();
  ASSERT_EQ(call(FunctionId::cluster_from_prepared_image_results, imported.image_results, kImportSimilarity,
                 bridge::StreamPort{cluster_stream})
                .at(0),
            0);
  const auto clustered = result_of<bridge::ClusterResult>(call(FunctionId::get_last_cluster_result));

  // The faces by the clustering's running number, and the requests of the persons' representatives.
  std::vector<std::pair<std::string, const DetectedFace*>> numbered;
  for (const auto& image : clustered.image_results) {
    for (const auto& face : image.faces) numbered.emplace_back(image.image_path, &face);
  }
  std::vector<bridge::FaceAvatarBatchItem> covers;
  for (const auto& cluster : clustered.clusters) {
    if (cluster.is_isolated) continue;
    const auto& [path, face] = numbered.at(cluster.representative_face_index);
    covers.push_back(cover_item(path, *face));
  }
  ASSERT_EQ(covers.size(), kPersons);

  const int64_t cover_stream = RecordingPort::instance().new_port();
  ASSERT_EQ(call(FunctionId::extract_face_avatars_batch, covers, false, false, bridge::StreamPort{cover_stream}),
            Bytes{0});
  RecordingPort::instance().wait_for(cover_stream, covers.size() + 1);
  const auto avatars = result_of<std::vector<std::vector<uint8_t>>>(call(FunctionId::get_last_face_avatar_batch_result));
  ASSERT_EQ(avatars.size(), covers.size());
  for (size_t i = 0; i < avatars.size(); ++i) {
    SCOPED_TRACE(fmt::format("{} face at {:.0f},{:.0f}", covers[i].image_path, covers[i].x, covers[i].y));
    const auto avatar = decode_jpeg_turbo_rgb8(avatars[i]);
    ASSERT_TRUE(avatar) << avatar.error().text();
    const std::vector<DetectedFace> found = detect_with_public_detector(*avatar);
    ASSERT_EQ(found.size(), 1u) << boxes_of(found);
    const float centre_x = found[0].box.x + found[0].box.width / 2;
    const float centre_y = found[0].box.y + found[0].box.height / 2;
    EXPECT_GT(centre_x, kCoverSide / 3.0f);
    EXPECT_LT(centre_x, kCoverSide * 2 / 3.0f);
    EXPECT_GT(centre_y, kCoverSide / 4.0f);
    EXPECT_LT(centre_y, kCoverSide * 3 / 4.0f);
  }
}

}  // namespace
}  // namespace engine::testing
