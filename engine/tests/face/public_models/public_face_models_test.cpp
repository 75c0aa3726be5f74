// The public face detector and recogniser as set-up fits them, through the engine's own detection,
// alignment and recognition, on real photos: faces and their five points are found where they are, photos
// without people give none, every face of composed group shots is found, and a face stays nearest to
// itself under mirroring, scaling and changes of brightness.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "face/preprocess/quality_gate.h"
#include "face/quality/face_quality.h"
#include "face/recognition/aligned_face.h"
#include "face/recognition/face_recognition.h"
#include "image/rgb8_to_rgba_f32.h"

namespace engine::testing {
namespace {

void expect_near(FacePoint actual, FacePoint expected, float tolerance, const char* what) {
  EXPECT_LE(std::hypot(actual.x - expected.x, actual.y - expected.y), tolerance)
      << what << " at " << actual.x << "," << actual.y << ", expected near " << expected.x << "," << expected.y;
}

TEST(PublicFaceDetection, FindsTheFaceWithItsFivePointsOnEyesNoseAndMouth) {
  struct Case {
    std::string photo;
    FaceBox face;
    Features features;
  };
  const std::vector<Case> cases = {{skimage_photo("astronaut.png"), kAstronautFace, kAstronautFeatures},
                                   {facedetect_photo("grace_hopper_512x512.jpg"), kHopperFace, kHopperFeatures}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.photo);
    const auto faces = detect_with_public_detector(read_real_photo(c.photo));
    ASSERT_EQ(faces.size(), 1u) << boxes_of(faces);
    const DetectedFace* face = face_on(faces, c.face);
    ASSERT_NE(face, nullptr) << boxes_of(faces);
    ASSERT_TRUE(face->landmarks);
    const FaceLandmark& p = *face->landmarks;
    const Features& f = c.features;
    expect_near(p.left_eye, f.left_eye, f.tolerance, "left eye");
    expect_near(p.right_eye, f.right_eye, f.tolerance, "right eye");
    expect_near(p.nose, f.nose, f.tolerance, "nose");
    // Set either side of the mouth's centre, the mouth points need only lie on the lips, each on its side.
    const float middle = f.mouth.x + f.mouth.width / 2;
    for (const auto& [point, left] : {std::pair{p.left_mouth, true}, std::pair{p.right_mouth, false}}) {
      EXPECT_TRUE(point.x >= f.mouth.x && point.x <= f.mouth.x + f.mouth.width && point.y >= f.mouth.y &&
                  point.y <= f.mouth.y + f.mouth.height && (point.x < middle) == left)
          << (left ? "left" : "right") << " mouth point at " << point.x << "," << point.y;
    }
  }
}

TEST(PublicFaceDetection, FindsTheProfileOfTheCameramanAndNoFaceInALandscape) {
  const auto cameraman = detect_with_public_detector(read_real_photo(skimage_photo("camera.png")));
  ASSERT_EQ(cameraman.size(), 1u) << boxes_of(cameraman);
  EXPECT_NE(face_on(cameraman, kCameramanFace), nullptr) << boxes_of(cameraman);
  const auto landscape = detect_with_public_detector(read_real_photo(facedetect_photo("640px-IceBlockNearJoekullsarlon.jpg")));
  EXPECT_TRUE(landscape.empty()) << boxes_of(landscape);
}

TEST(PublicFaceDetection, FindsEveryFaceOfComposedGroupShots) {
  const Portraits p;
  const std::vector<GroupShot> shots = group_shots(p);
  for (size_t s = 0; s < shots.size(); ++s) {
    const auto faces = detect_with_public_detector(shots[s].image);
    EXPECT_EQ(faces.size(), shots[s].faces.size()) << "shot " << s << ":" << boxes_of(faces);
    for (size_t i = 0; i < shots[s].faces.size(); ++i) {
      EXPECT_NE(face_on(faces, shots[s].faces[i]), nullptr) << "shot " << s << " face " << i << ":" << boxes_of(faces);
    }
  }
}

struct Embedded {
  std::string name;
  size_t person;
  std::vector<float> embedding;
};

// The embedding of the photo's one face, as clustering computes it: the face aligned by its five points.
std::vector<float> embedding_of(const Rgb8Image& photo) {
  const auto faces = detect_with_public_detector(photo);
  EXPECT_EQ(faces.size(), 1u) << boxes_of(faces);
  if (faces.size() != 1) return {};
  auto aligned = crop_face_box(convert_rgb8_image(photo), faces[0].box, faces[0].landmarks);
  EXPECT_TRUE(aligned) << (aligned ? "" : aligned.error().text());
  if (!aligned) return {};
  const auto model = public_model<ModelKind::face_recognition>("face_recognition", "antelopev2/glintr100_fp16.onnx");
  if (!model) return {};
  auto embedding = run_face_recognition(*model, recognition_input_tensor(*aligned));
  EXPECT_TRUE(embedding) << (embedding ? "" : embedding.error().text());
  return embedding ? *embedding : std::vector<float>{};
}

float cosine(const std::vector<float>& a, const std::vector<float>& b) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ab += double{a[i]} * b[i];
    aa += double{a[i]} * a[i];
    bb += double{b[i]} * b[i];
  }
  return static_cast<float>(ab / std::sqrt(aa * bb));
}

TEST(PublicFaceRecognition, EachFaceUnderFlipScaleAndBrightnessIsNearestToItsOwnPerson) {
  const std::vector<std::string> people = {skimage_photo("astronaut.png"), facedetect_photo("grace_hopper_512x512.jpg"),
                                           skimage_photo("camera.png")};
  std::vector<Embedded> all;
  for (size_t person = 0; person < people.size(); ++person) {
    const Rgb8Image photo = read_real_photo(people[person]);
    const std::vector<std::pair<std::string, Rgb8Image>> versions = {
        {"original", photo}, {"mirrored", mirrored(photo)}, {"scaled 0.6", scaled(photo, 0.6f)},
        {"darkened", brightened(photo, 0.6f)}, {"brightened", brightened(photo, 1.3f)}};
    for (const auto& [name, image] : versions) {
      all.push_back({people[person] + " " + name, person, embedding_of(image)});
      ASSERT_EQ(all.back().embedding.size(), kEmbeddingLength) << all.back().name;
    }
  }
  for (const Embedded& face : all) {
    const Embedded* nearest = nullptr;
    float best = -2;
    for (const Embedded& other : all) {
      if (&other == &face) continue;
      const float similarity = cosine(face.embedding, other.embedding);
      if (similarity > best) best = similarity, nearest = &other;
    }
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->person, face.person) << face.name << " is nearest to " << nearest->name << " (" << best << ")";
  }
}

// Without a learned quality model set-up serves a measured one (sharpness × exposure): at the clustering's
// threshold of 0.3 it keeps sharp faces however dark or small, and drops faces too soft to recognise.
TEST(PublicFaceQuality, TheGateKeepsSharpDarkAndSmallFacesAndDropsBlurredOnes) {
  const auto model = public_model<ModelKind::face_quality>("face_quality", "antelopev2/face_qa_fp16.onnx");
  ASSERT_TRUE(model);
  constexpr float kClusteringThreshold = 0.3f;
  for (const std::string& path : {skimage_photo("astronaut.png"), facedetect_photo("grace_hopper_512x512.jpg"),
                                  skimage_photo("camera.png")}) {
    const Rgb8Image photo = read_real_photo(path);
    const auto faces = detect_with_public_detector(photo);
    ASSERT_EQ(faces.size(), 1u) << path << ":" << boxes_of(faces);
    // The blurred version keeps the photo's size, so the sharp face's points still place it.
    const std::vector<std::tuple<std::string, Rgb8Image, bool>> versions = {
        {"original", photo, true},
        {"darkened", brightened(photo, 0.35f), true},
        {"blurred", scaled(scaled(photo, 0.125f), 8.0f), false}};
    for (const auto& [name, image, kept] : versions) {
      SCOPED_TRACE(path + " " + name);
      const auto aligned = crop_face_box(convert_rgb8_image(image), faces[0].box, faces[0].landmarks);
      ASSERT_TRUE(aligned);
      const auto quality = run_face_quality(*model, *aligned);
      ASSERT_TRUE(quality) << quality.error().text();
      FaceDiagStats stats(1);
      EXPECT_EQ(quality_gate_faces(*aligned, *model, path, 0, false, kClusteringThreshold, faces[0].score, stats), kept)
          << "quality " << *quality;
    }
  }
  // A small face: the astronaut at a third of her size, found and judged on its own.
  const Rgb8Image small = scaled(read_real_photo(skimage_photo("astronaut.png")), 1.0f / 3);
  const auto faces = detect_with_public_detector(small);
  ASSERT_EQ(faces.size(), 1u) << boxes_of(faces);
  const auto aligned = crop_face_box(convert_rgb8_image(small), faces[0].box, faces[0].landmarks);
  ASSERT_TRUE(aligned);
  FaceDiagStats stats(1);
  EXPECT_TRUE(quality_gate_faces(*aligned, *model, "small", 0, false, kClusteringThreshold, faces[0].score, stats))
      << "quality " << run_face_quality(*model, *aligned).value_or(-1);
}

}  // namespace
}  // namespace engine::testing
