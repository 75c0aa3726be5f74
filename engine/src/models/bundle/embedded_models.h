// The encrypted model bundle: one file whose AES-256-GCM sealed table of contents names sealed model
// files by relative model path ("antelopev2/scrfd_10g_bnkps_fp16.onnx").
//
// The key (64 hexadecimal digits) and the table's 11-byte label are read from the environment at each
// opening; they are never logged.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/bundle/bundle_crypto.h"
#include "models/bundle/bundle_toc.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr const char* kBundleKeyVariable = "VEXILO_MODEL_BUNDLE_KEY";
inline constexpr const char* kBundleLabelVariable = "VEXILO_MODEL_BUNDLE_LABEL";
inline constexpr size_t kBundleLabelSize = 11;

// The slot of the opened bundle. Opening holds its lock throughout; look-ups only hold it to copy an
// entry's location, so entry reads run in parallel.
class EmbeddedBundleStore {
 public:
  // Opens the bundle at `path` once: a repeated path is skipped, a failed opening or a path that does
  // not exist leaves the slot empty. Failures are only logged.
  void open(const std::string& path);
  // Whether the open bundle holds `relative_path` ("\" read as "/").
  bool contains(std::string_view relative_path);
  // The decrypted file, or nothing when no bundle is open, the path is not in it, or reading fails (logged).
  std::optional<std::vector<uint8_t>> read(std::string_view relative_path);

 private:
  struct OpenedBundle {
    std::string path;
    BundleToc toc;
    std::shared_ptr<const BundleKey> key;
  };

  std::mutex mutex_;
  std::optional<OpenedBundle> slot_;
};

// The process's bundle.
EmbeddedBundleStore& embedded_bundle_store();

// Bridge function initEmbeddedBundle: opens the process's bundle; always succeeds.
void init_embedded_bundle(std::string path);
// Bridge function embeddedModelExists.
bool embedded_model_exists(std::string relative_path);
// For model loaders: the decrypted bytes of a bundle entry, or nothing (then the file on disk is used).
std::optional<std::vector<uint8_t>> read_bundle_entry(std::string_view relative_path);

// Whether two file paths name the same components: repeated or trailing separators and "." parts after
// the first make no difference.
bool same_path_components(std::string_view a, std::string_view b);

}  // namespace engine
