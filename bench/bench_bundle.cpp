// The encrypted model bundle: time to open a bundle (header, sealed table of contents, table parse) and
// throughput of reading one 100 MB entry (file read, AES-256-GCM decryption and tag check), beside the
// machine's own AES-256-GCM figure from `openssl speed -evp aes-256-gcm`, the ceiling for the decryption.
// The bundle file is freshly written, so reads come from the page cache.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "models/bundle/embedded_models.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"
#include "support/bundle_writer.h"

namespace {

namespace fs = std::filesystem;
using engine::testing::BundleWriter;
using engine::testing::Bytes;

constexpr size_t kLargeEntryBytes = 100u * 1000 * 1000;

Bytes random_bytes(size_t size) {
  Bytes bytes(size);
  std::mt19937_64 random(42);
  for (size_t i = 0; i + 8 <= size; i += 8) {
    const uint64_t value = random();
    std::copy_n(reinterpret_cast<const uint8_t*>(&value), 8, bytes.data() + i);
  }
  return bytes;
}

// A bundle like the shipped one: the large entry among `small_entries` model-sized paths of a few bytes.
fs::path write_bundle(const fs::path& dir, const std::string& name, const Bytes& large, int small_entries) {
  BundleWriter writer;
  writer.entry("bench/large_model.onnx", large);
  for (int i = 0; i < small_entries; ++i)
    writer.entry(fmt::format("module_{}/model_{}_fp16.onnx", i % 40, i), Bytes(64, 1));
  const fs::path path = dir / name;
  writer.write(path);
  return path;
}

void report_open(const fs::path& path, int entries) {
  const double seconds = bench::median(bench::run_seconds(21, [&] {
    engine::EmbeddedBundleStore store;  // a fresh slot: a repeated path would be skipped
    store.open(path.string());
    if (!store.contains("bench/large_model.onnx")) throw std::runtime_error("bundle did not open");
  }));
  fmt::print("open, {:>6} entries:            {:8.3f} ms (median of 21)\n", entries, seconds * 1e3);
}

void report_entry_read(const fs::path& path) {
  engine::EmbeddedBundleStore store;
  store.open(path.string());
  const double seconds = bench::median(bench::run_seconds(9, [&] {
    const auto bytes = store.read("bench/large_model.onnx");
    if (!bytes || bytes->size() != kLargeEntryBytes) throw std::runtime_error("entry read failed");
  }));
  fmt::print("read 100 MB entry:                {:8.1f} ms = {:7.1f} MB/s (median of 9; file read + decrypt)\n",
             seconds * 1e3, kLargeEntryBytes / seconds / 1e6);
}

void report_decrypt_only(const Bytes& large) {
  const Bytes key_bytes = engine::testing::key_from_hex(engine::testing::kTestBundleKeyHex);
  const Bytes nonce(12, 3);
  const Bytes sealed = engine::testing::seal(key_bytes, nonce, large, "bench/large_model.onnx");
  const engine::BundleKey key{key_bytes};
  const std::string_view aad = "bench/large_model.onnx";
  std::vector<double> times;
  for (int run = 0; run < 9; ++run) {
    Bytes copy = sealed;  // the reader decrypts its own buffer in place; the copy is not timed
    const auto start = bench::Clock::now();
    const auto plain =
        engine::decrypt_bundle_blob_in_place(key, std::span<const uint8_t, 12>(nonce.data(), 12), std::move(copy),
                                             std::span(reinterpret_cast<const uint8_t*>(aad.data()), aad.size()));
    times.push_back(bench::seconds_since(start));
    if (!plain) throw std::runtime_error("decryption failed");
  }
  const double seconds = bench::median(times);
  fmt::print("decrypt 100 MB in memory:         {:8.1f} ms = {:7.1f} MB/s (median of 9; decryption and tag only)\n",
             seconds * 1e3, kLargeEntryBytes / seconds / 1e6);
}

void report_openssl_speed(bench::Verdicts& verdicts) {
  fmt::print("\npeer: openssl speed -seconds 1 -evp aes-256-gcm (same machine, one thread)\n");
  FILE* pipe = ::popen("openssl speed -seconds 1 -evp aes-256-gcm 2>/dev/null", "r");
  if (pipe == nullptr) {
    verdicts.figure_not_measured("openssl speed", "openssl could not be started (scripts/bench.sh installs it)");
    return;
  }
  char line[512];
  bool table = false;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    const std::string text(line);
    if (text.starts_with("type")) table = true;
    if (table) fmt::print("  {}", text);
  }
  if (::pclose(pipe) != 0 || !table)
    verdicts.figure_not_measured("openssl speed", "it gave no figures (is openssl installed?)");
}

}  // namespace

int main() {
  ::setenv(engine::kBundleKeyVariable, engine::testing::kTestBundleKeyHex, 1);
  ::setenv(engine::kBundleLabelVariable, engine::testing::kTestBundleLabel, 1);
  const bench::TempDir temp_dir("vexilo_bench_bundle");
  const fs::path& dir = temp_dir.root();

  const Bytes large = random_bytes(kLargeEntryBytes);
  const fs::path shipped_like = write_bundle(dir, "vxai.bin", large, 40);
  const fs::path many = write_bundle(dir, "many.bin", Bytes(16, 2), 10'000);

  fmt::print("bundle reader (AES-256-GCM, OpenSSL libcrypto)\n");
  report_open(shipped_like, 41);
  report_open(many, 10'001);
  report_entry_read(shipped_like);
  report_decrypt_only(large);
  bench::Verdicts verdicts;
  report_openssl_speed(verdicts);
  return verdicts.finish_without_goals();
}
