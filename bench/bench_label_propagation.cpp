// Label-propagation clustering of face embeddings on a fixed number of threads.
//
//   bench_label_propagation <embeddings.f32> <count> <dim> <threshold> <threads> <labels.out> [runs]
//
// Reads count × dim little-endian floats, clusters them `runs` times (default 3) and prints the seconds
// of every run and their median; writes the cluster number of every face, one per line, to labels.out.
// bench/label_propagation_vs_dbscan.py generates the embeddings and runs the peer beside it.
#include <tbb/global_control.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "face_cluster/clustering/face_nodes.h"
#include "face_cluster/clustering/label_propagation.h"

namespace {

std::vector<std::vector<float>> read_embeddings(const char* path, size_t count, size_t dim) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::vector<float>> embeddings(count, std::vector<float>(dim));
  for (auto& e : embeddings) in.read(reinterpret_cast<char*>(e.data()), static_cast<std::streamsize>(dim * sizeof(float)));
  if (!in) {
    std::fprintf(stderr, "cannot read %zu × %zu floats from %s\n", count, dim, path);
    std::exit(2);
  }
  return embeddings;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: %s <embeddings.f32> <count> <dim> <threshold> <threads> <labels.out> [runs]\n", argv[0]);
    return 2;
  }
  const size_t count = std::stoul(argv[2]);
  const size_t dim = std::stoul(argv[3]);
  const double threshold = std::stod(argv[4]);
  const size_t threads = std::stoul(argv[5]);
  const int runs = argc > 7 ? std::stoi(argv[7]) : 3;
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);

  const auto embeddings = read_embeddings(argv[1], count, dim);
  bridge::FaceDetection face;
  face.box = {0, 0, 100, 100};
  face.score = 0.9f;
  std::vector<std::string> photos;
  for (size_t i = 0; i < count; ++i) photos.push_back("photo_" + std::to_string(i) + ".jpg");
  engine::FaceNodes nodes;
  for (size_t i = 0; i < count; ++i) engine::add_face_node(nodes, embeddings[i], face, photos[i]);

  std::vector<double> seconds;
  std::vector<bridge::FaceCluster> clusters;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    auto result = engine::cluster_face_features(nodes, threshold);
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!result) {
      std::fprintf(stderr, "clustering failed: %s\n", result.error().text().c_str());
      return 1;
    }
    clusters = std::move(*result);
    std::printf("run %d: %.3f s\n", run + 1, seconds.back());
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("label propagation: %zu faces, %zu dims, threshold %.3f, %zu threads: median %.3f s, %zu clusters\n",
              count, dim, threshold, threads, seconds[seconds.size() / 2], clusters.size());

  std::vector<uint64_t> label(count);
  for (const auto& cluster : clusters) {
    for (uint64_t face_index : cluster.face_indices) label[face_index] = cluster.cluster_id;
  }
  std::ofstream out(argv[6]);
  for (uint64_t l : label) out << l << '\n';
  return 0;
}
