// Throughput of the bridge codec on its heaviest common message: the face results of a clustering or import
// batch, 10,000 photos of 5 faces each (five points, 106 landmarks and a 512-float embedding per face).
// Limit: at least 1 GB/s each way. Peer: a plain copy of the same number of bytes, the ceiling for any codec.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bridge/records.h"
#include "support/bench_verdicts.h"

#include "support/bench_verdicts.h"

namespace {

// Together these make 50,000 faces. Their embeddings alone hold 50,000 × 512 × 4 bytes = 102.4 MB
// of floats in memory, so raising a count raises memory use and run time with it.
constexpr int kPhotos = 10'000;
constexpr int kFacesPerPhoto = 5;
constexpr int kLandmarks = 106;
constexpr int kEmbeddingSize = 512;

// Every coordinate is offset from one number per face, so faces differ yet each run builds the
// same data. Photo 2, face 3 gives base 2 × 5 + 3 = 13, a left eye at (23, 24) and landmark i at
// (13 + i, 13 - i).
bridge::FaceDetection make_face(int photo, int face) {
  const auto base = static_cast<float>(photo * kFacesPerPhoto + face);
  bridge::FaceLandmark landmark{.left_eye = {base + 10, base + 11},
                                .right_eye = {base + 20, base + 11},
                                .nose = {base + 15, base + 18},
                                .left_mouth = {base + 11, base + 25},
                                .right_mouth = {base + 19, base + 25},
                                .points = std::vector<bridge::Point2F>(kLandmarks)};
  for (int i = 0; i < kLandmarks; ++i)
    (*landmark.points)[i] = {base + static_cast<float>(i), base - static_cast<float>(i)};
  bridge::FaceDetection detection;
  detection.box = {.x = base, .y = base + 1, .width = 64, .height = 80};
  detection.score = 0.9f;
  detection.landmarks = std::move(landmark);
  detection.pitch_deg = -3.5f;
  detection.yaw_deg = 12.0f;
  detection.roll_deg = 1.25f;
  return detection;
}

std::vector<bridge::ImageFaceResult> make_results() {
  std::vector<bridge::ImageFaceResult> results(kPhotos);
  for (int photo = 0; photo < kPhotos; ++photo) {
    auto& result = results[photo];
    // Counting from 100000 keeps the number at six digits up to 109999, so all paths have the same
    // length.
    result.image_path = "/home/user/Pictures/event/IMG_" + std::to_string(100000 + photo) + ".jpg";
    for (int face = 0; face < kFacesPerPhoto; ++face) {
      result.faces.push_back(make_face(photo, face));
      std::vector<float> embedding(kEmbeddingSize);
      // The remainder keeps values from 0 to 96/97: photo 90, face 4, i 5 gives 99 % 97 = 2, so
      // 2/97. The vectors are not scaled to unit length.
      for (int i = 0; i < kEmbeddingSize; ++i) embedding[i] = static_cast<float>((photo + face + i) % 97) / 97.0f;
      result.embeddings.push_back(std::move(embedding));
    }
    result.width = 6000;
    result.height = 4000;
    result.file_size = 12'345'678;
  }
  return results;
}

// Returns a copy that owns its bytes, so the message outlives the writer that made it.
std::vector<uint8_t> encode(const std::vector<bridge::ImageFaceResult>& results) {
  bridge::BridgeWriter writer(bridge::Direction::engine_to_app);
  bridge::write(writer, results);
  return {writer.bytes().begin(), writer.bytes().end()};
}

void BM_EncodeImageFaceResults(benchmark::State& state) {
  const auto results = make_results();
  size_t encoded_size = 0;
  for (auto _ : state) {
    // A new writer each time round puts the buffer's allocation and growth inside the measured
    // time.
    bridge::BridgeWriter writer(bridge::Direction::engine_to_app);
    bridge::write(writer, results);
    encoded_size = writer.size();
    // Nothing else reads the message inside the loop; these two calls keep the compiler from
    // dropping the writes that produce it.
    benchmark::DoNotOptimize(writer.bytes().data());
    benchmark::ClobberMemory();
  }
  // The size of the last message stands for all of them, since every iteration encodes the same
  // results.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * encoded_size));
  state.counters["message_MB"] = static_cast<double>(encoded_size) / 1e6;
}

void BM_DecodeImageFaceResults(benchmark::State& state) {
  const auto bytes = encode(make_results());
  for (auto _ : state) {
    bridge::BridgeReader reader(bytes, bridge::Direction::engine_to_app);
    auto decoded = bridge::read<std::vector<bridge::ImageFaceResult>>(reader);
    benchmark::DoNotOptimize(decoded.data());
    // A run that leaves bytes over or yields another photo count is marked as failed, which keeps
    // its rate out of the reporter's map and so out of the verdicts.
    if (reader.remaining() != 0 || decoded.size() != kPhotos) state.SkipWithError("decoding did not use the message");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The peer: copying the encoded message into a fresh buffer from the allocator that encoding writes into, the
// floor for any encoder that produces one new message.
void BM_CopyPeer(benchmark::State& state) {
  const auto bytes = encode(make_results());
  // The allocator takes a signed 32-bit length, so the message has to stay under 2 GiB if the
  // counts above grow.
  const auto length = static_cast<int32_t>(bytes.size());
  const bridge::BufferAllocator& heap = bridge::heap_allocator();
  for (auto _ : state) {
    uint8_t* copy = heap.allocate(length);
    std::memcpy(copy, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy);
    benchmark::ClobberMemory();
    heap.release(copy, length);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BM_EncodeImageFaceResults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeImageFaceResults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyPeer)->Unit(benchmark::kMillisecond);

// The console's table as usual, with each run's bytes a second kept for the verdicts.
class ThroughputReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto rate = run.counters.find("bytes_per_second");
      // The library derives this counter from SetBytesProcessed. Failed runs are left out, and a
      // later run of the same name replaces the earlier figure.
      if (!run.error_occurred && rate != run.counters.end()) bytesPerSecond[run.benchmark_name()] = rate->second;
    }
  }
  std::map<std::string, double> bytesPerSecond;
};

// `run` must equal the registered benchmark's name exactly; otherwise the lookup misses and the
// figure is reported as not measured.
void checkThroughput(bench::Verdicts& verdicts, const ThroughputReporter& reporter, const std::string& run,
                     const std::string& what) {
  const auto rate = reporter.bytesPerSecond.find(run);
  if (rate == reporter.bytesPerSecond.end()) {
    verdicts.not_measured(what, run + " gave no figure (failed or left out by --benchmark_filter)");
    return;
  }
  // Decimal gigabytes: 1.5e9 bytes a second becomes 1.5 and meets the limit of 1.0.
  verdicts.at_least(what, rate->second / 1e9, 1.0, "GB/s");
}

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags, such as --benchmark_filter, out of argc and argv before the
  // runs.
  benchmark::Initialize(&argc, argv);
  ThroughputReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bench::Verdicts verdicts;
  // The verdicts read what the reporter gathered, so they come after the runs. The copy peer
  // appears in the table only and has no limit.
  checkThroughput(verdicts, reporter, "BM_EncodeImageFaceResults", "encoding the face results");
  checkThroughput(verdicts, reporter, "BM_DecodeImageFaceResults", "decoding the face results");
  return verdicts.finish();
}
