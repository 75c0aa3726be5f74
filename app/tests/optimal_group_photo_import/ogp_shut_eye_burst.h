// A burst of four shots of two people standing still, A on the left and B on the right; A's eyes are shut
// on the first shot, which pulls her likeness to her open-eyed faces under the clustering threshold. Global
// face numbers: A on shot s is 2s, B is 2s + 1.
#pragma once

#include <QString>
#include <bridge/records/cluster.h>

#include <vector>

namespace ogp_import_test {

inline constexpr int kShutEyeBurstShots = 4;
// The likeness of A's shut-eyed face to her open-eyed ones, as the recogniser gave it on real shots.
inline constexpr double kShutEyeLikeness = 0.57;

struct OgpShutEyeBurstOptions {
  double shutEyeLikeness = kShutEyeLikeness;
  float shutFaceShiftX = 0;  // of A's box on the first shot, in the pixels of a 4000-wide shot
  std::uint32_t firstShotWidth = 4000;
  std::uint32_t firstShotHeight = 3000;
};

// The analysed shots under `folder` ("/shots/连拍_1.jpg" …), first shot first.
std::vector<bridge::ImageFaceResult> shutEyeBurstShots(const QString& folder, const OgpShutEyeBurstOptions& options = {});
// What clustering at the import's threshold gives for them: A's open-eyed faces, B's faces, and A's
// shut-eyed face on its own (a person seen on one photo only).
bridge::ClusterResult shutEyeBurstClusters(std::vector<bridge::ImageFaceResult> shots);

}  // namespace ogp_import_test
