// Face clustering and the best group photo import through engine_dispatch on the public models, as a fresh
// install runs them: a folder of real photos, their variants and group shots clusters into one person per
// identity; the copies of each real photo (mirrored, half size, darkened) are counted person by person at the
// face clustering screen's thresholds; the import finds every face of the group shots.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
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

using bridge::FunctionId;

// The strictness choices of the face clustering screen's start dialog, loosest (its default) first.
constexpr std::array<float, 3> kScreenQualityThresholds{0.1f, 0.4f, 0.7f};

// A photo of the folder and who is where in it.
struct FolderPhoto {
  std::string path;
  std::vector<std::pair<FaceBox, std::string>> people;
};


// The real portraits of the folders, with where each face lies.
struct RealPortrait {
  std::string who;
  std::string file;
  FaceBox face;
};
std::vector<RealPortrait> real_portraits() {
  return {{"astronaut", skimage_photo("astronaut.png"), kAstronautFace},
          {"hopper", facedetect_photo("grace_hopper_512x512.jpg"), kHopperFace},
          {"cameraman", skimage_photo("camera.png"), kCameramanFace}};
}

// `portrait` as it is, mirrored, scaled by `factor` and darkened to half its brightness, each a photo of its own.
void write_copies(const TempFolder& folder, const RealPortrait& portrait, float factor,
                  std::vector<FolderPhoto>& photos) {
  const Rgb8Image photo = read_real_photo(portrait.file);
  const std::string& who = portrait.who;
  photos.push_back({write_jpeg(folder, who + ".jpg", photo), {{portrait.face, who}}});
  photos.push_back(
      {write_jpeg(folder, who + "_mirrored.jpg", mirrored(photo)), {{mirrored_box(portrait.face, photo.width), who}}});
  photos.push_back(
      {write_jpeg(folder, who + "_small.jpg", scaled(photo, factor)), {{scaled_box(portrait.face, factor), who}}});
  photos.push_back({write_jpeg(folder, who + "_dark.jpg", brightened(photo, 0.5f)), {{portrait.face, who}}});
}

FolderPhoto write_landscape(const TempFolder& folder) {
  const Rgb8Image landscape = read_real_photo(facedetect_photo("640px-IceBlockNearJoekullsarlon.jpg"));
  return {write_jpeg(folder, "landscape.jpg", landscape), {}};
}

// Each portrait's copies at 0.75 of its size (the cameraman's face then still has the 48 pixels the engine
// embeds); two shots of the astronaut and Hopper together (one photo never holds one person twice:
// clustering splits such a person); a landscape.
std::vector<FolderPhoto> write_folder(const TempFolder& folder, const Portraits& portraits) {
  std::vector<FolderPhoto> photos;
  for (const RealPortrait& portrait : real_portraits()) write_copies(folder, portrait, 0.75f, photos);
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
  photos.push_back(write_landscape(folder));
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

// The folder's photos clustered by batchProcessWithProgress with the optional arguments after the stream as a
// screen sends them (saliency filter and threshold, whole-photo face, quality and detection thresholds, skip
// clustering).
template <class... Options>
bridge::ClusterResult cluster_folder(const std::vector<FolderPhoto>& photos, const Options&... options) {
  std::vector<std::string> paths;
  for (const auto& p : photos) paths.push_back(p.path);
  const int64_t stream = RecordingPort::instance().new_port();
  const Bytes reply = call(FunctionId::batch_process_with_progress, paths, kClusteringSimilarity, false,
                           bridge::StreamPort{stream}, options...);
  EXPECT_EQ(reply.at(0), 0) << text_of(reply);
  return result_of<bridge::ClusterResult>(call(FunctionId::get_last_cluster_result));
}

// Which clusters hold each person's faces and who is in each cluster, with the photos for messages.
struct WhoIsWhere {
  std::map<std::string, std::set<uint64_t>> clusters_of_person;
  std::map<std::string, size_t> faces_of_person;
  std::map<uint64_t, std::set<std::string>> persons_in_cluster;
  std::map<uint64_t, std::string> photos_in_cluster;

  std::string clusters_text(const std::string& who) const {
    std::string text;
    if (const auto found = clusters_of_person.find(who); found != clusters_of_person.end()) {
      for (uint64_t id : found->second) text += " [" + photos_in_cluster.at(id) + " ]";
    }
    return text.empty() ? " none" : text;
  }
};

WhoIsWhere who_is_where(const bridge::ClusterResult& result, const std::vector<FolderPhoto>& photos) {
  const auto persons = person_of_each_face(result.image_results, photos);
  std::vector<std::string> photo_of_face;
  for (const auto& image : result.image_results) {
    photo_of_face.insert(photo_of_face.end(), image.faces.size(), image.image_path);
  }
  WhoIsWhere where;
  for (const auto& who : persons) ++where.faces_of_person[who];
  for (const auto& cluster : result.clusters) {
    for (uint64_t face : cluster.face_indices) {
      EXPECT_LT(face, persons.size()) << "cluster " << cluster.cluster_id;
      if (face >= persons.size()) continue;
      where.persons_in_cluster[cluster.cluster_id].insert(persons[face]);
      const std::string file = std::filesystem::path(photo_of_face[face]).filename().string();
      where.photos_in_cluster[cluster.cluster_id] += " " + file;
      where.clusters_of_person[persons[face]].insert(cluster.cluster_id);
    }
  }
  return where;
}

TEST(PublicModelsEndToEnd, AFolderOfRealPhotosClustersIntoOnePersonPerIdentity) {
  load_public_face_models();
  RecordingPort::instance().install();
  TempFolder folder;
  const Portraits portraits;
  const auto photos = write_folder(folder, portraits);
  size_t expected_faces = 0;
  for (const auto& p : photos) expected_faces += p.people.size();

  std::vector<std::string> paths;
  for (const auto& p : photos) paths.push_back(p.path);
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
  const WhoIsWhere where = who_is_where(result, photos);
  for (const auto& cluster : result.clusters) {
    const std::set<std::string>& in_cluster = where.persons_in_cluster.at(cluster.cluster_id);
    EXPECT_EQ(in_cluster.size(), 1u) << "cluster " << cluster.cluster_id << " mixes " << ::testing::PrintToString(in_cluster);
    EXPECT_FALSE(cluster.is_noise) << "cluster " << cluster.cluster_id << " left unclassified";
  }
  for (const std::string who : {"astronaut", "hopper", "cameraman"}) {
    EXPECT_EQ(where.clusters_of_person.at(who).size(), 1u) << who << " is in" << where.clusters_text(who);
  }
}

// How the copies of each person fared in one run.
struct CopiesTally {
  int whole = 0;           // persons that are exactly one cluster holding every copy
  int split = 0;           // persons spread over two clusters or more
  int merging = 0;         // clusters holding faces of two persons or more
  int copies_missed = 0;   // copies on which no face of their person was kept
  std::string detail;
};

CopiesTally tally_copies(const bridge::ClusterResult& result, const std::vector<FolderPhoto>& photos, size_t copies) {
  const WhoIsWhere where = who_is_where(result, photos);
  CopiesTally tally;
  for (const auto& [id, persons] : where.persons_in_cluster) tally.merging += persons.size() > 1 ? 1 : 0;
  for (const RealPortrait& portrait : real_portraits()) {
    const std::string& who = portrait.who;
    const auto clusters = where.clusters_of_person.find(who);
    const size_t cluster_count = clusters == where.clusters_of_person.end() ? 0 : clusters->second.size();
    const size_t found = where.faces_of_person.contains(who) ? where.faces_of_person.at(who) : 0;
    tally.copies_missed += static_cast<int>(copies - std::min(copies, found));
    tally.split += cluster_count > 1 ? 1 : 0;
    const bool alone = cluster_count == 1 && where.persons_in_cluster.at(*clusters->second.begin()).size() == 1;
    tally.whole += alone && found == copies ? 1 : 0;
    tally.detail += "\n  " + who + " (" + std::to_string(found) + " of " + std::to_string(copies) + " copies) in" +
                    where.clusters_text(who);
  }
  return tally;
}

// The measure of a user's folder of copies: each real portrait as it is, mirrored, at half its size and
// darkened, clustered as the face clustering screen starts a run (its similarity, each strictness of its start
// dialog, no passer-by filter, the engine's own detection threshold). The figures are printed for the record.
// At every strictness no cluster mixes two persons and no person is split; the astronaut and Hopper are each
// one cluster holding all four copies. The cameraman's half-size copy keeps no face: the detector finds it at
// 37 x 40 pixels, under the 48 the engine embeds, so he is one cluster of his three other copies.
TEST(PublicModelsEndToEnd, CopiesOfEachRealPhotoCountedPersonByPersonAtTheScreensThresholds) {
  load_public_face_models();
  RecordingPort::instance().install();
  TempFolder folder;
  std::vector<FolderPhoto> photos;
  for (const RealPortrait& portrait : real_portraits()) write_copies(folder, portrait, 0.5f, photos);
  photos.push_back(write_landscape(folder));
  constexpr size_t kCopies = 4;

  for (const float quality : kScreenQualityThresholds) {
    SCOPED_TRACE(::testing::Message() << "quality threshold " << quality);
    // As the screen sends them: the passer-by filter switched off without a threshold; the whole-photo face,
    // the detection threshold and skipping the clustering left to the engine.
    const auto result = cluster_folder(photos, std::optional<bool>{false}, std::optional<float>{},
                                       std::optional<bool>{}, std::optional<float>{quality}, std::optional<float>{},
                                       std::optional<bool>{});
    ASSERT_TRUE(result.success) << result.error_message.value_or("");
    const CopiesTally tally = tally_copies(result, photos, kCopies);
    std::printf("[copies at quality %.1f] %d of 3 persons whole, %d split, %d clusters merging persons, %d copies "
                "without their face:%s\n",
                quality, tally.whole, tally.split, tally.merging, tally.copies_missed, tally.detail.c_str());
    EXPECT_EQ(tally.merging, 0) << tally.detail;
    EXPECT_EQ(tally.split, 0) << tally.detail;
    EXPECT_GE(tally.whole, 2) << tally.detail;
    EXPECT_LE(tally.copies_missed, 1) << tally.detail;
  }
}

TEST(PublicModelsEndToEnd, TheGroupPhotoImportFindsEveryFaceOfTheGroupShots) {
  load_public_face_models();
  TempFolder folder;
  const auto shots = group_shots(Portraits{});
  std::vector<Rgb8Image> images;
  for (const GroupShot& shot : shots) images.push_back(shot.image);
  const auto imported = run_group_photo_import(write_jpegs(folder, images));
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
