/*
 * Wraps an onnxruntime session so that runs return errors as text instead of throwing. The
 * constructor reads the input and output names once and keeps them both as strings and as C
 * pointers. The short run overload passes those pointers to the full one, which checks the counts,
 * consults the run check and then runs.
 */
#include "models/onnx_runtime/model_session.h"

#include <utility>

namespace engine {
namespace {

std::vector<std::string> session_names(const Ort::Session& session, bool inputs) {
  Ort::AllocatorWithDefaultOptions allocator;
  const size_t count = inputs ? session.GetInputCount() : session.GetOutputCount();
  std::vector<std::string> names;
  names.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    // onnxruntime allocates each name and the smart pointer frees it at the end of the iteration,
    // hence the copy.
    auto name = inputs ? session.GetInputNameAllocated(i, allocator) : session.GetOutputNameAllocated(i, allocator);
    names.emplace_back(name.get());
  }
  return names;
}

// The pointers refer into `names`, so its strings must stay unchanged. Moving a ModelSession keeps
// them valid, because a moved vector hands over its buffer and the strings keep their addresses.
std::vector<const char*> c_strings(const std::vector<std::string>& names) {
  std::vector<const char*> pointers;
  pointers.reserve(names.size());
  for (const auto& name : names) pointers.push_back(name.c_str());
  return pointers;
}

}  // namespace

// Members initialise in declaration order: the session first, then the names read from it, then
// the pointers into the names. Reordering the declarations would break this.
ModelSession::ModelSession(Ort::Session session, ExecutionProvider provider, std::shared_ptr<const RunCheck> run_check,
                           RunArena arena)
    : session_(std::move(session)),
      provider_(provider),
      run_check_(std::move(run_check)),
      arena_(arena),
      input_names_(session_names(session_, true)),
      output_names_(session_names(session_, false)),
      input_name_ptrs_(c_strings(input_names_)),
      output_name_ptrs_(c_strings(output_names_)) {}

std::expected<std::vector<Ort::Value>, std::string> ModelSession::run(std::span<const char* const> input_names,
                                                                      std::span<const Ort::Value> inputs,
                                                                      std::span<const char* const> output_names) {
  // Run receives a single count for both arrays, so a shorter name list would be read past its
  // end.
  if (input_names.size() != inputs.size()) {
    return std::unexpected("input names and values differ in count: " + std::to_string(input_names.size()) +
                           " against " + std::to_string(inputs.size()));
  }
  if (run_check_) {
    if (auto failure = run_check_->before_run()) return std::unexpected(std::move(*failure));
  }
  try {
    Ort::RunOptions options;
    if (arena_ == RunArena::shrink_after_each_run) {
      options.AddConfigEntry("memory.enable_memory_arena_shrinkage", "cpu:0");
    }
    return session_.Run(options, input_names.data(), inputs.data(), inputs.size(),
                        output_names.data(), output_names.size());
  } catch (const Ort::Exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

std::expected<std::vector<Ort::Value>, std::string> ModelSession::run(std::span<const Ort::Value> inputs) {
  return run(input_name_ptrs_, inputs, output_name_ptrs_);
}

}  // namespace engine
