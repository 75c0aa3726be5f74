// Face clustering and the best group photo import through engine_dispatch on the public models, as a fresh
// install runs them: a folder of real photos, their variants and group shots clusters into one person per
// identity, and the import finds every face of the group shots.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "bridge/records/group_photo_import.h"
#include "face/public_models/public_model_bridge_runs.h"
#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "models/model_runtime_fixture.h"
#include "support/bridge_call.h"

namespace engine::testing {
namespace {


// A photo of the folder and who is where in it.
struct FolderPhoto {
  std::string path;
  std::vector<std::pair<FaceBox, std::string>> people;
};

FaceBox mirrored_box(const FaceBox& box, uint32_t width) {
  return {static_cast<float>(width) - box.x - box.width, box.y, box.width, box.height};
}

// Each portrait as it is, mirrored, at 0.75 of its size (the cameraman's face then still has the 48 pixels the
// engine embeds) and darkened; two shots of the astronaut and Hopper together (one photo never holds one
// person twice: clustering splits such a person); a landscape.
std::vector<FolderPhoto> write_folder(const TempFolder& folder, const Portraits& portraits) {
  std::vector<FolderPhoto> photos;
  const std::vector<std::tuple<std::string, std::string, FaceBox>> people = {
      {"astronaut", skimage_photo("astronaut.png"), kAstronautFace},
      {"hopper", facedetect_photo("grace_hopper_512x512.jpg"), kHopperFace},
      {"cameraman", skimage_photo("camera.png"), kCameramanFace}};
  for (const auto& [who, file, face] : people) {
    const Rgb8Image photo = read_real_photo(file);
    photos.push_back({write_jpeg(folder, who + ".jpg", photo), {{face, who}}});
    photos.push_back({write_jpeg(folder, who + "_mirrored.jpg", mirrored(photo)), {{mirrored_box(face, photo.width), who}}});
    photos.push_back({write_jpeg(folder, who + "_small.jpg", scaled(photo, 0.75f)), {{scaled_box(face, 0.75f), who}}});
    photos.push_back({write_jpeg(folder, who + "_dark.jpg", brightened(photo, 0.5f)), {{face, who}}});
  }
  const Portraits& p = portraits;
  const std::vector<GroupShot> shots = {
      compose_group_shot(1400, 800, {{&p.astronaut, p.astronaut_face, 100, 200, 420}, {&p.hopper, p.hopper_face, 700, 150, 500}}),
      compose_group_shot(1600, 900, {{&p.hopper, p.hopper_face, 200, 400, 260},
                                     {&p.astronaut, p.astronaut_face, 1000, 300, 300}})};
  for (size_t s = 0; s < shots.size(); ++s) {
    FolderPhoto photo{write_jpeg(folder, "group_" + std::to_string(s) + ".jpg", shots[s].image), {}};
    for (size_t i = 0; i < shots[s].faces.size(); ++i) {
      photo.people.push_back({shots[s].faces[i], shots[s].portrait_of_face[i] == &portraits.hopper ? "hopper" : "astronaut"});
    }
    photos.push_back(std::move(photo));
  }
  photos.push_back({write_jpeg(folder, "landscape.jpg",
                               read_real_photo(facedetect_photo("640px-IceBlockNearJoekullsarlon.jpg"))), {}});
  return photos;
}

// Who each face of the result is, in the clustering's face order ("" for a face on nobody).
std::vector<std::string> person_of_each_face(const std::vector<bridge::ImageFaceResult>& results,
                                             const std::vector<FolderPhoto>& photos) {
  std::vector<std::string> persons;
  for (const auto& result : results) {
    const auto photo = std::ranges::find(photos, result.image_path, &FolderPhoto::path);
    EXPECT_NE(photo, photos.end()) << result.image_path;
    for (const auto& face : result.faces) {
      std::string who;
      for (const auto& [truth, name] : photo->people) {
        if (face_on({face}, truth)) who = name;
      }
      EXPECT_FALSE(who.empty()) << result.image_path << ": a face on nobody:" << boxes_of({face});
      persons.push_back(who);
    }
  }
  return persons;
}

TEST(PublicModelsEndToEnd, AFolderOfRealPhotosClustersIntoOnePersonPerIdentity) {
  load_public_face_models();
  RecordingPort::instance().install();
  TempFolder folder;
  const Portraits portraits;
  const auto photos = write_folder(folder, portraits);
  std::vector<std::string> paths;
  size_t expected_faces = 0;
  for (const auto& p : photos) paths.push_back(p.path), expected_faces += p.people.size();

  const auto clustered = run_face_clustering(paths);
  ASSERT_TRUE(clustered) << clustered.error();
  const bridge::ClusterResult& result = *clustered;
  for (const auto& image : result.image_results) {
    const auto photo = std::ranges::find(photos, image.image_path, &FolderPhoto::path);
    ASSERT_NE(photo, photos.end());
    EXPECT_EQ(image.faces.size(), photo->people.size()) << image.image_path << ":" << boxes_of(image.faces)
                                                        << image.error.value_or("");
  }
  ASSERT_EQ(result.total_faces, expected_faces);
  const auto persons = person_of_each_face(result.image_results, photos);

  std::vector<std::string> photo_of_face;
  for (const auto& image : result.image_results) photo_of_face.insert(photo_of_face.end(), image.faces.size(), image.image_path);
  std::map<std::string, std::set<uint64_t>> clusters_of_person;
  std::map<uint64_t, std::string> photos_in_cluster;
  for (const auto& cluster : result.clusters) {
    std::set<std::string> in_cluster;
    for (uint64_t face : cluster.face_indices) {
      ASSERT_LT(face, persons.size());
      in_cluster.insert(persons[face]);
      photos_in_cluster[cluster.cluster_id] += " " + std::filesystem::path(photo_of_face[face]).filename().string();
      clusters_of_person[persons[face]].insert(cluster.cluster_id);
    }
    EXPECT_EQ(in_cluster.size(), 1u) << "cluster " << cluster.cluster_id << " mixes " << ::testing::PrintToString(in_cluster);
    EXPECT_FALSE(cluster.is_noise) << "cluster " << cluster.cluster_id << " left unclassified";
  }
  for (const std::string who : {"astronaut", "hopper", "cameraman"}) {
    std::string clusters;
    for (uint64_t id : clusters_of_person[who]) clusters += " [" + photos_in_cluster[id] + " ]";
    EXPECT_EQ(clusters_of_person[who].size(), 1u) << who << " is in " << clusters;
  }
}

TEST(PublicModelsEndToEnd, TheGroupPhotoImportFindsEveryFaceOfTheGroupShots) {
  load_public_face_models();
  RecordingPort::instance().install();
  TempFolder folder;
  const auto shots = group_shots(Portraits{});
  std::vector<bridge::OgpImportPipelineImageInput> inputs;
  for (size_t s = 0; s < shots.size(); ++s) {
    inputs.push_back({write_jpeg(folder, "group_" + std::to_string(s) + ".jpg", shots[s].image), {}, {}, {}});
  }
  const auto imported = run_group_photo_import(inputs);
  ASSERT_TRUE(imported) << imported.error();
  const bridge::OgpImportPipelineBatchOutput& output = *imported;
  ASSERT_EQ(output.image_results.size(), shots.size());
  for (size_t s = 0; s < shots.size(); ++s) {
    const auto& found = output.image_results[s];
    ASSERT_FALSE(found.error) << *found.error;
    EXPECT_EQ(found.faces.size(), shots[s].faces.size()) << "shot " << s << ":" << boxes_of(found.faces);
    for (size_t i = 0; i < shots[s].faces.size(); ++i) {
      EXPECT_NE(face_on(found.faces, shots[s].faces[i]), nullptr) << "shot " << s << " face " << i << ":"
                                                                  << boxes_of(found.faces);
    }
  }
}

}  // namespace
}  // namespace engine::testing
