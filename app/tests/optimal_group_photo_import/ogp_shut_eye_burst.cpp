/*
 * Builds the data of a burst in which one person's first face falls out of her cluster. The shots
 * come first, each with two boxes and two embeddings, and are then passed by value into a fixed
 * clustering answer. The two steps agree only through the order of faces within a shot, A before
 * B, since the clusters name faces by their running number over all shots.
 */
#include "ogp_shut_eye_burst.h"

#include <cmath>

namespace ogp_import_test {
namespace {

const std::vector<float> kOpenA{1, 0, 0, 0};
const std::vector<float> kB{0, 1, 0, 0};

bridge::FaceDetection face(float x, float y) {
  bridge::FaceDetection detection;
  detection.box = {x, y, 400, 500};
  detection.score = 0.9f;
  return detection;
}

bridge::FaceCluster cluster(std::uint64_t id, std::vector<std::uint64_t> faces, bool isolated) {
  bridge::FaceCluster person;
  person.cluster_id = id;
  // Read before the move below empties `faces`, which must hold at least one number.
  person.representative_face_index = faces.front();
  person.face_count = faces.size();
  person.face_indices = std::move(faces);
  person.is_isolated = isolated;
  return person;
}

}  // namespace

std::vector<bridge::ImageFaceResult> shutEyeBurstShots(const QString& folder, const OgpShutEyeBurstOptions& options) {
  const auto likeness = static_cast<float>(options.shutEyeLikeness);
  // Unit length for a likeness from -1 to 1, with a dot product of `likeness` with kOpenA and 0
  // with kB: 0.57 gives about {0.57, 0, 0.82, 0}.
  const std::vector<float> shutA{likeness, 0, std::sqrt(1 - likeness * likeness), 0};
  std::vector<bridge::ImageFaceResult> shots;
  for (int s = 0; s < kShutEyeBurstShots; ++s) {
    bridge::ImageFaceResult shot;
    shot.image_path = QStringLiteral("%1/连拍_%2.jpg").arg(folder).arg(s + 1).toStdString();
    const bool first = s == 0;
    shot.width = first ? options.firstShotWidth : 4000;
    shot.height = first ? options.firstShotHeight : 3000;
    // The first shot's faces sit where they sit on a 4000 × 3000 shot, at its own scale.
    const float scale = static_cast<float>(*shot.width) / 4000;
    const auto jitter = static_cast<float>(8 * s);
    bridge::FaceDetection a = face(1000 + jitter + (first ? options.shutFaceShiftX : 0), 800 + jitter);
    bridge::FaceDetection b = face(2400 - jitter, 820);
    // With a firstShotWidth of 2000 the scale is 0.5, so A's box becomes (500, 400) sized 200 ×
    // 250; the height plays no part in the scale.
    for (bridge::FaceDetection* f : {&a, &b}) f->box = {f->box.x * scale, f->box.y * scale, 400 * scale, 500 * scale};
    shot.faces = {a, b};
    shot.embeddings = {first ? shutA : kOpenA, kB};
    shots.push_back(std::move(shot));
  }
  return shots;
}

bridge::ClusterResult shutEyeBurstClusters(std::vector<bridge::ImageFaceResult> shots) {
  bridge::ClusterResult result;
  result.success = true;
  result.total_images = shots.size();
  result.total_faces = 2 * shots.size();
  result.clusters = {cluster(0, {2, 4, 6}, false), cluster(1, {1, 3, 5, 7}, false), cluster(2, {0}, true)};
  result.total_clusters = result.clusters.size();
  // Fixed to cluster sizes of 3, 4 and 1, which total 8 and average 8/3, so `shots` has to be the
  // full burst of four.
  result.stats = {8, 3, 4, 1, 8.0 / 3};
  result.image_results = std::move(shots);
  return result;
}

}  // namespace ogp_import_test
