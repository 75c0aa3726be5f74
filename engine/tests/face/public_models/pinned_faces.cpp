/*
 * Compares the faces and persons of a run with those recorded in a text file, one line a face, or
 * rewrites one tool's lines when an environment variable is set. Results of clustering and of
 * plain detection are first brought into the same form. Boxes are then matched before persons,
 * because a person can only be compared once it is known which faces belong together. Person ids
 * may differ between runs, so they are replaced by names numbered in order of first appearance.
 */
#include "face/public_models/pinned_faces.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace engine::testing {
namespace {

constexpr float kBoxTolerance = 1.0f;
constexpr std::string_view kRepinVariable = "VEXILO_REPIN_FACES";
constexpr std::string_view kNoise = "noise";
constexpr std::string_view kNoPerson = "-";

bool box_within_a_pixel(const FaceBox& a, const FaceBox& b) {
  // Each of the four values may differ by up to and including 1.0, so a right or bottom edge can
  // be off by up to 2.
  return std::abs(a.x - b.x) <= kBoxTolerance && std::abs(a.y - b.y) <= kBoxTolerance &&
         std::abs(a.width - b.width) <= kBoxTolerance && std::abs(a.height - b.height) <= kBoxTolerance;
}

// The faces by photo, then top to bottom and left to right, with the persons renamed p0, p1… in that order, so
// that two runs compare whatever order and ids they gave their faces and persons.
std::vector<RunFace> in_pin_order(std::vector<RunFace> faces) {
  // Rounding hides small shifts, but one across a half, such as 10.49 to 10.51, can still swap two
  // faces. The pinned comparison therefore matches boxes itself and does not rely on this order.
  std::ranges::stable_sort(faces, [](const RunFace& a, const RunFace& b) {
    return std::tuple(a.photo, std::lround(a.box.y), std::lround(a.box.x)) <
           std::tuple(b.photo, std::lround(b.box.y), std::lround(b.box.x));
  });
  std::map<std::string, std::string> renamed;
  for (RunFace& face : faces) {
    // Empty and noise name no person, so they stay as they are and use up no number.
    if (face.person.empty() || face.person == kNoise) continue;
    // The size is read before the insertion, so the first person becomes p0, and a known id keeps
    // its name: c7, c2, c7 turn into p0, p1, p0.
    const auto [at, added] = renamed.try_emplace(face.person, fmt::format("p{}", renamed.size()));
    face.person = at->second;
  }
  return faces;
}

std::string line_of(const std::string& tool, const RunFace& face) {
  // Fields are split at spaces when read back, so the tool's name must hold none, and an empty
  // person is written as a dash to keep the seventh field present.
  return fmt::format("{} {} {:.2f} {:.2f} {:.2f} {:.2f} {}", tool, face.photo, face.box.x, face.box.y, face.box.width,
                     face.box.height, face.person.empty() ? std::string(kNoPerson) : face.person);
}

// A line that is malformed or belongs to another tool gives none, which is how both the rewriting
// and the comparing code pick out one tool's lines.
std::optional<RunFace> parse_line(const std::string& line, const std::string& tool) {
  std::istringstream in(line);
  std::string its_tool;
  RunFace face;
  if (!(in >> its_tool >> face.photo >> face.box.x >> face.box.y >> face.box.width >> face.box.height >> face.person) ||
      its_tool != tool) {
    return std::nullopt;
  }
  if (face.person == kNoPerson) face.person.clear();
  return face;
}

std::vector<std::string> lines_of(const std::string& pin_file) {
  std::ifstream in(pin_file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void repin(const std::string& pin_file, const std::string& tool, const std::vector<RunFace>& faces) {
  std::vector<std::string> lines;
  // The old lines are all read before the file is truncated below. Those that are not this tool's
  // are carried over, and the tool's new faces go to the end.
  for (const std::string& line : lines_of(pin_file)) {
    if (!parse_line(line, tool)) lines.push_back(line);
  }
  for (const RunFace& face : faces) lines.push_back(line_of(tool, face));
  std::ofstream out(pin_file, std::ios::trunc);
  for (const std::string& line : lines) out << line << '\n';
  ASSERT_TRUE(out.good()) << "could not write " << pin_file;
}

// The run's faces in the order of the pinned ones they fall within a pixel of; none when one finds no match.
std::optional<std::vector<RunFace>> matched_to(const std::vector<RunFace>& pinned, std::vector<RunFace> found,
                                               const std::string& tool) {
  std::vector<RunFace> matched;
  for (const RunFace& pin : pinned) {
    // The first face in range is taken, and since it is then erased, two pinned faces cannot claim
    // the same one; whatever remains afterwards is extra.
    const auto at = std::ranges::find_if(found, [&](const RunFace& f) {
      return f.photo == pin.photo && box_within_a_pixel(f.box, pin.box);
    });
    if (at == found.end()) {
      ADD_FAILURE() << tool << ": no face within a pixel of the pinned " << line_of(tool, pin);
      return std::nullopt;
    }
    // The face must be moved out before erase, which invalidates the iterator.
    matched.push_back(std::move(*at));
    found.erase(at);
  }
  for (const RunFace& extra : found) ADD_FAILURE() << tool << ": a face beyond those pinned: " << line_of(tool, extra);
  if (!found.empty()) return std::nullopt;
  return matched;
}

}  // namespace

std::vector<RunFace> clustered_faces(const bridge::ClusterResult& result, const std::vector<std::string>& paths) {
  std::map<uint64_t, std::string> person_of;
  for (const bridge::FaceCluster& cluster : result.clusters) {
    for (const uint64_t index : cluster.face_indices) {
      person_of[index] = cluster.is_noise ? std::string(kNoise) : fmt::format("c{}", cluster.cluster_id);
    }
  }
  std::vector<RunFace> faces;
  // Face indices run on across the images: if the first holds three faces, index 3 is the first
  // face of the second image. Images and faces must therefore be walked in the result's order.
  uint64_t index = 0;
  for (const bridge::ImageFaceResult& image : result.image_results) {
    // A path that is not in the list gets the number paths.size().
    const auto photo = static_cast<size_t>(std::ranges::find(paths, image.image_path) - paths.begin());
    for (const bridge::FaceDetection& face : image.faces) {
      // The index advances for every face, clustered or not; a face in no cluster is taken as
      // noise.
      const auto person = person_of.find(index++);
      faces.push_back({photo, face.box, person == person_of.end() ? std::string(kNoise) : person->second});
    }
  }
  return faces;
}

std::vector<RunFace> faces_of_photos(const std::vector<std::vector<DetectedFace>>& photos) {
  std::vector<RunFace> faces;
  for (size_t photo = 0; photo < photos.size(); ++photo) {
    // Detection alone knows no persons, so the field stays empty and is pinned as a dash.
    for (const DetectedFace& face : photos[photo]) faces.push_back({photo, face.box, {}});
  }
  return faces;
}

void expect_pinned_faces(const std::string& pin_file, const std::string& tool, const std::vector<RunFace>& faces) {
  const std::vector<RunFace> ordered = in_pin_order(faces);
  // Only the variable's presence counts, even with an empty value, and a run that rewrites the
  // pins compares nothing.
  if (std::getenv(std::string(kRepinVariable).c_str()) != nullptr) {
    repin(pin_file, tool, ordered);
    return;
  }
  std::vector<RunFace> pinned;
  for (const std::string& line : lines_of(pin_file)) {
    if (auto face = parse_line(line, tool)) pinned.push_back(std::move(*face));
  }
  // Without this check, a missing file or a mistyped tool name would pass whenever the run finds
  // no faces.
  ASSERT_FALSE(pinned.empty()) << "no faces pinned for " << tool << " in " << pin_file;
  const auto matched = matched_to(pinned, ordered, tool);
  if (!matched) return;
  // The matched faces' persons renamed in the pinned order must be the pinned persons.
  std::map<std::string, std::string> renamed;
  // Names are given again in pinned order, because the run may have numbered its faces in another.
  // If two faces swapped places, the run's p1, p0 becomes p0, p1 here, so only a change in who is
  // grouped with whom fails.
  for (size_t i = 0; i < pinned.size(); ++i) {
    std::string person = (*matched)[i].person;
    if (!person.empty() && person != kNoise) {
      person = renamed.try_emplace(person, fmt::format("p{}", renamed.size())).first->second;
    }
    EXPECT_EQ(person, pinned[i].person) << tool << ": the person of " << line_of(tool, pinned[i]);
  }
}

}  // namespace engine::testing
