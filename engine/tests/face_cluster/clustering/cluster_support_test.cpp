// Clusters are people as a whole: faces that resemble two people do not carry one label across both, and
// a person whose faces resemble one another only loosely stays one cluster.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "face_cluster/clustering/cluster_fixtures.h"
#include "face_cluster/clustering/label_propagation.h"

namespace engine::testing {
namespace {

constexpr double kSupportThreshold = 0.55;
constexpr size_t kSupportDim = 8;

// A unit vector from its first components (the rest zero).
std::vector<float> unit_of(std::vector<float> leading) {
  leading.resize(kSupportDim, 0.0f);
  double sum = 0;
  for (float x : leading) sum += static_cast<double>(x) * x;
  for (float& x : leading) x = static_cast<float>(x / std::sqrt(sum));
  return leading;
}

struct Person {
  std::string name;
  std::vector<std::vector<float>> faces;
};

// Who holds each cluster's faces, one set of names per cluster.
std::vector<std::set<std::string>> people_per_cluster(const std::vector<Person>& people, double threshold) {
  FaceTable table;
  std::vector<std::string> owner;
  for (const Person& person : people) {
    for (const auto& face : person.faces) {
      table.add(face, person.name + "_" + std::to_string(owner.size()));  // every face on a photo of its own
      owner.push_back(person.name);
    }
  }
  const auto clusters = cluster_face_features(table.nodes(), threshold);
  EXPECT_TRUE(clusters.has_value());
  std::vector<std::set<std::string>> held;
  if (!clusters) return held;
  for (const auto& cluster : *clusters) {
    std::set<std::string> names;
    for (uint64_t face : cluster.face_indices) names.insert(owner[face]);
    held.push_back(std::move(names));
  }
  return held;
}

size_t clusters_holding(const std::vector<std::set<std::string>>& held, const std::string& name) {
  size_t count = 0;
  for (const auto& names : held) count += names.contains(name);
  return count;
}

// Two women whose own faces never come near each other (under 0.33), and a third whose faces reach some of
// theirs just over the threshold: she links both into one label group.
std::vector<Person> bridged_women() {
  Person first{"first", {}}, second{"second", {}}, bridge{"bridge", {}};
  for (float n : {0.0f, 0.1f, -0.1f, 0.05f}) {
    first.faces.push_back(unit_of({1, 0, 0, n, 0.2f}));
    second.faces.push_back(unit_of({0, 1, 0, 0, 0.2f, n}));
  }
  // Each bridge face resembles the others closely and every face of the two women at 0.55-0.565.
  for (float n : {0.0f, 0.02f, -0.02f, 0.01f}) bridge.faces.push_back(unit_of({0.57f, 0.57f, 0.59f, n, 0, n}));
  return {first, second, bridge};
}

TEST(ClusterSupport, TwoPeopleLinkedOnlyThroughAThirdArePeopleApart) {
  const std::vector<Person> people = bridged_women();
  const std::vector<std::set<std::string>> held = people_per_cluster(people, kSupportThreshold);
  for (const auto& names : held) {
    EXPECT_FALSE(names.contains("first") && names.contains("second")) << "a cluster holds both women";
  }
  for (const char* name : {"first", "second", "bridge"}) {
    EXPECT_EQ(clusters_holding(held, name), 1u) << name << " is split";
  }
}

// A person's faces that resemble one another loosely (0.6-0.8 pair by pair) are one cluster, and so is a
// person whose faces form a chain of close neighbours with a supported average.
TEST(ClusterSupport, LooselyAlikeFacesOfOnePersonStayOneCluster) {
  struct Case {
    const char* name;
    std::vector<std::vector<float>> faces;
  };
  const std::vector<Case> cases = {
      {"loose", {unit_of({1, 0.5f, 0, 0}), unit_of({1, 0, 0.5f, 0}), unit_of({1, 0, 0, 0.5f}), unit_of({1, -0.5f, 0, 0}),
                 unit_of({1, 0, -0.5f, 0}), unit_of({1, 0, 0, -0.5f})}},
      {"chain", {unit_of({1, 0}), unit_of({1, 0.4f}), unit_of({1, 0.8f}), unit_of({1, 1.2f}), unit_of({0.8f, 1.2f})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto held = people_per_cluster({{c.name, c.faces}, {"other", {unit_of({0, 0, 0, 0, 0, 0, 1})}}}, kSupportThreshold);
    EXPECT_EQ(clusters_holding(held, c.name), 1u);
    EXPECT_EQ(held.size(), 2u);
  }
}

}  // namespace
}  // namespace engine::testing
