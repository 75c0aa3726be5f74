// MODEL_SOURCES: where each loaded model came from, so that its sessions can be rebuilt on the CPU.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "runtime/poisonable.h"
#include "runtime/string_hash.h"

namespace engine {

// A model of one file, named by its path on disk and by its path under the model folder (its bundle entry).
struct PlainFileSource {
  std::string file_path;
  std::string relative_path;
  bool operator==(const PlainFileSource&) const = default;
};

struct SuperResolutionSource {
  std::string file_path;
  std::string relative_path;
  bool operator==(const SuperResolutionSource&) const = default;
};

struct ChineseNerSource {
  std::string model_path;
  std::string relative_path;
  std::string tokenizer_path;
  bool operator==(const ChineseNerSource&) const = default;
};

struct LivePortraitSource {
  std::string folder;
  bool operator==(const LivePortraitSource&) const = default;
};

// The text-recognition engine keeps its configuration itself.
struct TextRecognitionSource {
  bool operator==(const TextRecognitionSource&) const = default;
};

using ModelSource =
    std::variant<PlainFileSource, SuperResolutionSource, ChineseNerSource, LivePortraitSource, TextRecognitionSource>;

using ModelSourceMap = std::unordered_map<std::string, ModelSource, StringHash, std::equal_to<>>;

Poisonable<ModelSourceMap>::Guard lock_model_sources();

void set_model_source(std::string_view model_id, ModelSource source);
// A copy of the id's source, or nothing.
std::optional<ModelSource> find_model_source(std::string_view model_id);
// The id's source when it is a plain file, or nothing.
std::optional<PlainFileSource> find_plain_file_source(std::string_view model_id);
void remove_model_source(std::string_view model_id);

}  // namespace engine
