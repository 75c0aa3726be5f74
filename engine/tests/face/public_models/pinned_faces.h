// The faces a tool gives a run of photos, pinned in a file beside the tests: each face's photo and box, and for
// clustering the person it was put with, so that work on the tools' speed is held to the same faces, boxes within
// a pixel and the same clusters. Setting VEXILO_REPIN_FACES rewrites the tool's lines from the run instead.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "face/detection/detected_face.h"

namespace engine::testing {

// One face of a run: the index of its photo, its box, and its person ("" when the tool puts faces with none,
// "noise" for a face clustering placed with no person, else the person's id in the run).
struct RunFace {
  size_t photo = 0;
  FaceBox box;
  std::string person;
};

// The faces of a clustering run, by the index of each image result's path in `paths`.
std::vector<RunFace> clustered_faces(const bridge::ClusterResult& result, const std::vector<std::string>& paths);
// The faces of photos in order, with no persons.
std::vector<RunFace> faces_of_photos(const std::vector<std::vector<DetectedFace>>& photos);

// Expects `faces` to be the faces pinned for `tool` in `pin_file`: as many per photo, each within a pixel of a
// pinned one on every side, and faces put with the same person exactly where the pinned ones were.
void expect_pinned_faces(const std::string& pin_file, const std::string& tool, const std::vector<RunFace>& faces);

}  // namespace engine::testing
