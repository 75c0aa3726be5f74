// The public recogniser on copies of real group photos, through face clustering as the screen runs it: group
// shots of five real people (the astronaut, Grace Hopper, the cameraman and two portraits of opencv-doc's
// manual) with faces of about 180 and 230 pixels, each shot also mirrored, at half size (faces of about 90 and
// 115 pixels) and darkened to half its brightness. Every person is one cluster holding all their eight faces,
// no cluster holds two people, and no face is under the clustering's similarity to its own copies; the figures
// are printed for the record: from the engine's own embeddings in the result, the share of a person's face
// pairs under the clustering's similarity, by the kind of copy, and of pairs of two people over it.
//
// The half-size shots are searched in one pass, where the detector finds the faces at about 55 pixels of its
// 640 input; the full-size ones window by window. Unless the detector places the eyes and nose of those small
// faces as well as of large ones, the two copies of a face are aligned differently and can embed far apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bridge/records/cluster.h"
#include "face/public_models/public_face_models.h"
#include "face/public_models/public_model_bridge_runs.h"
#include "face/public_models/real_photos.h"
#include "face/recognition/aligned_face.h"
#include "face/recognition/face_recognition.h"
#include "image/rgb8_to_rgba_f32.h"

namespace engine::testing {
namespace {

enum class Copy { original, mirrored, half_size, darkened };
constexpr std::array<const char*, 4> kCopyNames{"original", "mirrored", "half size", "darkened"};

// One face of the folder: who, in which shot and in which copy of it.
struct FaceTruth {
  std::string who;
  size_t shot;
  Copy copy;
  FaceBox box;
};

struct CopyPhoto {
  std::string path;
  std::vector<FaceTruth> faces;
};

struct RealPerson {
  std::string who;
  Rgb8Image portrait;  // cut to the person
  FaceBox face;        // in the cut
};

// A portrait of one person with their face's box as the public detector finds it.
RealPerson detected_person(const std::string& who, Rgb8Image portrait) {
  const auto faces = detect_with_public_detector(portrait);
  EXPECT_EQ(faces.size(), 1u) << who << ":" << boxes_of(faces);
  const FaceBox face = faces.empty() ? FaceBox{0, 0, 1, 1} : faces.front().box;
  return {who, std::move(portrait), face};
}

std::vector<RealPerson> real_people() {
  const Portraits p;
  const Rgb8Image camera = read_real_photo(skimage_photo("camera.png"));
  const FaceBox camera_face{kCameramanFace.x - 120, kCameramanFace.y, kCameramanFace.width, kCameramanFace.height};
  std::vector<RealPerson> people = {{"astronaut", p.astronaut, p.astronaut_face},
                                    {"hopper", p.hopper, p.hopper_face},
                                    {"cameraman", cropped(camera, 120, 0, 256, 320), camera_face}};
  people.push_back(detected_person("smiling man", read_real_photo(opencv_doc_photo("227943776_1.jpg"))));
  people.push_back(detected_person("bearded man", read_real_photo(opencv_doc_photo("230501201_1.jpg"))));
  return people;
}

// The people side by side, each scaled so that their face's box is `face_height` pixels high.
GroupShot shot_of(const std::vector<RealPerson>& people, float face_height, uint32_t gap) {
  std::vector<Placement> placements;
  uint32_t x = gap;
  uint32_t tallest = 0;
  for (const RealPerson& person : people) {
    const float factor = face_height / person.face.height;
    const auto height = static_cast<uint32_t>(static_cast<float>(person.portrait.height) * factor);
    placements.push_back({&person.portrait, person.face, x, gap, height});
    x += static_cast<uint32_t>(static_cast<float>(person.portrait.width) * factor) + gap;
    tallest = std::max(tallest, height);
  }
  return compose_group_shot(x, tallest + 2 * gap, placements);
}

// Each shot as it is, mirrored, at half size and darkened, written as photos of their own.
std::vector<CopyPhoto> write_copies(const TempFolder& folder, const std::vector<RealPerson>& people,
                                    const std::vector<GroupShot>& shots) {
  std::vector<CopyPhoto> photos;
  for (size_t s = 0; s < shots.size(); ++s) {
    const GroupShot& shot = shots[s];
    const std::vector<std::pair<Copy, Rgb8Image>> copies = {{Copy::original, shot.image},
                                                            {Copy::mirrored, mirrored(shot.image)},
                                                            {Copy::half_size, scaled(shot.image, 0.5f)},
                                                            {Copy::darkened, brightened(shot.image, 0.5f)}};
    for (const auto& [copy, image] : copies) {
      CopyPhoto photo{write_jpeg(folder, fmt::format("shot_{}_{}.jpg", s, static_cast<int>(copy)), image), {}};
      for (size_t i = 0; i < shot.faces.size(); ++i) {
        FaceBox box = shot.faces[i];
        if (copy == Copy::mirrored) box = mirrored_box(box, shot.image.width);
        if (copy == Copy::half_size) box = scaled_box(box, 0.5f);
        photo.faces.push_back({people[i].who, s, copy, box});
      }
      photos.push_back(std::move(photo));
    }
  }
  return photos;
}

// A face of the result with who it is and its embedding.
struct KnownFace {
  const FaceTruth* truth;
  std::span<const float> embedding;
};

std::vector<KnownFace> known_faces(const bridge::ClusterResult& result, const std::vector<CopyPhoto>& photos) {
  std::vector<KnownFace> faces;
  for (const auto& image : result.image_results) {
    const auto photo = std::ranges::find(photos, image.image_path, &CopyPhoto::path);
    EXPECT_NE(photo, photos.end()) << image.image_path;
    EXPECT_EQ(image.embeddings.size(), image.faces.size()) << image.image_path;
    for (size_t f = 0; f < image.faces.size(); ++f) {
      const FaceTruth* truth = nullptr;
      for (const FaceTruth& t : photo->faces) {
        if (face_on({image.faces[f]}, t.box)) truth = &t;
      }
      EXPECT_NE(truth, nullptr) << image.image_path << ": a face on nobody:" << boxes_of({image.faces[f]});
      faces.push_back({truth, f < image.embeddings.size() ? std::span<const float>(image.embeddings[f])
                                                          : std::span<const float>{}});
    }
  }
  return faces;
}

double cosine(std::span<const float> a, std::span<const float> b) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    ab += double{a[i]} * b[i];
    aa += double{a[i]} * a[i];
    bb += double{b[i]} * b[i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// Shares of face pairs on the wrong side of the clustering's similarity.
struct PairFigures {
  std::array<int, 4> copy_pairs{};  // the same face in the original and in each copy
  std::array<int, 4> copy_under{};
  int same_pairs = 0;  // every pair of one person
  int same_under = 0;
  int other_pairs = 0;  // every pair of two people
  int other_over = 0;

  std::string text() const {
    const auto share = [](int part, int whole) { return whole ? 100.0 * part / whole : 0.0; };
    std::string t = fmt::format("same person under {:.2f}: {:.0f} % of {} pairs", kClusteringSimilarity,
                                share(same_under, same_pairs), same_pairs);
    for (size_t c = 1; c < copy_pairs.size(); ++c) {
      t += fmt::format("; original to {} {:.0f} % of {}", kCopyNames[c], share(copy_under[c], copy_pairs[c]),
                       copy_pairs[c]);
    }
    return t + fmt::format("; two people over it: {:.1f} % of {} pairs", share(other_over, other_pairs), other_pairs);
  }
};

PairFigures pair_figures(const std::vector<KnownFace>& faces) {
  PairFigures figures;
  for (size_t i = 0; i < faces.size(); ++i) {
    for (size_t j = i + 1; j < faces.size(); ++j) {
      const FaceTruth* a = faces[i].truth;
      const FaceTruth* b = faces[j].truth;
      if (a == nullptr || b == nullptr) continue;
      const bool linked = cosine(faces[i].embedding, faces[j].embedding) >= kClusteringSimilarity;
      if (a->who != b->who) {
        ++figures.other_pairs;
        figures.other_over += linked;
        continue;
      }
      ++figures.same_pairs;
      figures.same_under += !linked;
      if (a->shot == b->shot && (a->copy == Copy::original || b->copy == Copy::original)) {
        const auto copy = static_cast<size_t>(a->copy == Copy::original ? b->copy : a->copy);
        ++figures.copy_pairs[copy];
        figures.copy_under[copy] += !linked;
      }
    }
  }
  return figures;
}

// The similarity of each face of an original shot to the same face in the mirrored shot.
std::vector<double> original_to_mirror(const std::vector<KnownFace>& faces) {
  std::vector<double> similarities;
  for (const KnownFace& original : faces) {
    if (original.truth == nullptr || original.truth->copy != Copy::original) continue;
    for (const KnownFace& mirror : faces) {
      const FaceTruth* t = mirror.truth;
      if (t != nullptr && t->copy == Copy::mirrored && t->who == original.truth->who && t->shot == original.truth->shot)
        similarities.push_back(cosine(original.embedding, mirror.embedding));
    }
  }
  return similarities;
}

// How the people fared in the clustering.
struct PeopleTally {
  int whole = 0;    // people who are exactly one cluster holding all their faces
  int merging = 0;  // clusters holding two people or more
  std::string detail;
};

PeopleTally tally_people(const bridge::ClusterResult& result, const std::vector<KnownFace>& faces,
                         const std::vector<RealPerson>& people, size_t faces_each) {
  std::map<std::string, std::set<uint64_t>> clusters_of;
  std::map<std::string, size_t> clustered_faces_of;
  PeopleTally tally;
  for (const auto& cluster : result.clusters) {
    std::set<std::string> in_cluster;
    std::string members;
    for (uint64_t index : cluster.face_indices) {
      if (index >= faces.size() || faces[index].truth == nullptr) continue;
      const FaceTruth& t = *faces[index].truth;
      in_cluster.insert(t.who);
      clusters_of[t.who].insert(cluster.cluster_id);
      ++clustered_faces_of[t.who];
      members += fmt::format(" {}/{}/{}", t.who, t.shot, kCopyNames[static_cast<size_t>(t.copy)]);
    }
    tally.merging += in_cluster.size() > 1;
    tally.detail += fmt::format("\n  cluster {}:{}", cluster.cluster_id, members);
  }
  for (const RealPerson& person : people) {
    tally.whole += clusters_of[person.who].size() == 1 && clustered_faces_of[person.who] == faces_each;
  }
  return tally;
}

TEST(PublicRecognitionCopies, EachPersonOfRealGroupPhotosIsOneClusterOfTheirMirroredHalfSizeAndDarkenedCopies) {
  load_public_face_models();
  TempFolder folder;
  const std::vector<RealPerson> people = real_people();
  const std::vector<GroupShot> shots = {shot_of(people, 180, 40), shot_of(people, 230, 60)};
  const std::vector<CopyPhoto> photos = write_copies(folder, people, shots);
  std::vector<std::string> paths;
  for (const CopyPhoto& photo : photos) paths.push_back(photo.path);

  const auto clustered = run_face_clustering(paths);
  ASSERT_TRUE(clustered) << clustered.error();
  const size_t faces_each = photos.size();
  ASSERT_EQ(clustered->total_faces, people.size() * faces_each) << "every face of every copy is found and kept";
  const std::vector<KnownFace> faces = known_faces(*clustered, photos);
  const PairFigures figures = pair_figures(faces);
  const PeopleTally tally = tally_people(*clustered, faces, people, faces_each);
  std::printf("[copies of real group photos] %d of %zu people whole, %d clusters merging people; %s%s\n", tally.whole,
              people.size(), tally.merging, figures.text().c_str(), tally.detail.c_str());

  EXPECT_EQ(tally.merging, 0) << tally.detail;
  EXPECT_EQ(figures.other_over, 0) << figures.text();
  EXPECT_EQ(tally.whole, static_cast<int>(people.size())) << figures.text() << tally.detail;
  for (const Copy copy : {Copy::mirrored, Copy::half_size, Copy::darkened}) {
    EXPECT_EQ(figures.copy_under[static_cast<size_t>(copy)], 0) << kCopyNames[static_cast<size_t>(copy)] << ": "
                                                               << figures.text();
  }
  // A face and its mirror image are aligned alike and embed alike (they used to lie at 0.81-0.95, median 0.89).
  std::vector<double> mirror_similarity = original_to_mirror(faces);
  ASSERT_EQ(mirror_similarity.size(), people.size() * shots.size());
  std::ranges::sort(mirror_similarity);
  std::printf("[copies of real group photos] original to mirror: %.3f-%.3f, median %.3f\n", mirror_similarity.front(),
              mirror_similarity.back(), mirror_similarity[mirror_similarity.size() / 2]);
  EXPECT_GE(mirror_similarity.front(), 0.85);
  EXPECT_GE(mirror_similarity[mirror_similarity.size() / 2], 0.95);
}

// A real face pasted small into a photo that the detector searches in one pass (the face about 55 pixels of
// its 640 input, as in the half-size copies): its eyes and nose are found where they are, within a tenth of
// the eye distance, as on the large face, so small and large copies of a face are aligned alike.
TEST(PublicRecognitionCopies, TheEyesAndNoseOfASmallFaceAreFoundWhereTheyAre) {
  const Portraits p;
  struct Case {
    const char* who;
    const Rgb8Image* portrait;
    FaceBox face;
    Features features;
    FacePoint cut;  // where the portrait was cut from its photo
  };
  const std::vector<Case> cases = {{"astronaut", &p.astronaut, p.astronaut_face, kAstronautFeatures, {100, 0}},
                                   {"hopper", &p.hopper, p.hopper_face, kHopperFeatures, {110, 60}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    const float factor = 90.0f / c.face.height;
    const auto height = static_cast<uint32_t>(static_cast<float>(c.portrait->height) * factor);
    const GroupShot shot = compose_group_shot(760, 380, {{c.portrait, c.face, 30, 20, height}});
    const auto faces = detect_with_public_detector(shot.image);
    ASSERT_EQ(faces.size(), 1u) << boxes_of(faces);
    ASSERT_TRUE(faces[0].landmarks);
    const auto placed = [&](FacePoint q) {
      return FacePoint{30 + (q.x - c.cut.x) * factor, 20 + (q.y - c.cut.y) * factor};
    };
    const Features& f = c.features;
    const float tolerance = 0.1f * (f.right_eye.x - f.left_eye.x) * factor;
    const FaceLandmark& found = *faces[0].landmarks;
    for (const auto& [point, truth, what] : {std::tuple{found.left_eye, f.left_eye, "left eye"},
                                             std::tuple{found.right_eye, f.right_eye, "right eye"},
                                             std::tuple{found.nose, f.nose, "nose"}}) {
      const FacePoint expected = placed(truth);
      EXPECT_LE(std::hypot(point.x - expected.x, point.y - expected.y), tolerance)
          << what << " at " << point.x << "," << point.y << ", expected near " << expected.x << "," << expected.y;
    }
  }
}

// The aligned face of `photo`'s one face, as the recogniser's input, and the same input mirrored left to right.
std::pair<ModelInputTensor, ModelInputTensor> face_and_mirror(const Rgb8Image& photo) {
  const auto faces = detect_with_public_detector(photo);
  EXPECT_EQ(faces.size(), 1u) << boxes_of(faces);
  if (faces.empty()) return {};
  const auto aligned = crop_face_box(convert_rgb8_image(photo), faces.front().box, faces.front().landmarks);
  EXPECT_TRUE(aligned) << (aligned ? "" : aligned.error().text());
  if (!aligned) return {};
  ModelInputTensor face = recognition_input_tensor(*aligned);
  ModelInputTensor mirror = face;
  const auto side = static_cast<size_t>(face.shape[3]);
  for (size_t row = 0; row < face.values.size() / side; ++row) {
    std::reverse(mirror.values.begin() + static_cast<ptrdiff_t>(row * side),
                 mirror.values.begin() + static_cast<ptrdiff_t>((row + 1) * side));
  }
  return {std::move(face), std::move(mirror)};
}

// The recogniser embeds each face with its mirror image, so a face and its mirror give one embedding: which
// side a face is turned to or lit from does not keep a person's copies apart.
TEST(PublicRecognitionCopies, AFaceAndItsMirrorImageHaveOneEmbedding) {
  const auto model = public_model<ModelKind::face_recognition>("face_recognition", "antelopev2/glintr100_fp16.onnx");
  ASSERT_TRUE(model);
  for (const std::string& path : {skimage_photo("astronaut.png"), facedetect_photo("grace_hopper_512x512.jpg"),
                                  skimage_photo("camera.png"), opencv_doc_photo("230501201_1.jpg")}) {
    SCOPED_TRACE(path);
    const auto [face, mirror] = face_and_mirror(read_real_photo(path));
    ASSERT_FALSE(face.values.empty());
    const auto face_embedding = run_face_recognition(*model, face);
    const auto mirror_embedding = run_face_recognition(*model, mirror);
    ASSERT_TRUE(face_embedding && mirror_embedding);
    EXPECT_GT(cosine(*face_embedding, *mirror_embedding), 0.999);
  }
}

}  // namespace
}  // namespace engine::testing
