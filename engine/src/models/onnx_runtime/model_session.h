// One onnxruntime inference session, with the provider it was built on and its input and output names.
#pragma once

#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <onnxruntime_cxx_api.h>

#include "models/onnx_ep_policy.h"
#include "models/onnx_runtime/provider_backend.h"

namespace engine {

// What a session's CPU arena does with the chunks it grew by during a run.
enum class RunArena {
  // Given back at the end of the run: a graph on photo-sized tensors would otherwise hold its largest
  // intermediates until its session goes, beside the later stages' own buffers. Within a run the arena pools.
  shrink_after_each_run,
  // Kept for the next run, for a session whose inputs always have the same size: every run grows the arena
  // alike, and giving it back only has the next run map it afresh.
  keep_between_runs,
};

class ModelSession {
 public:
  // `run_check`, when given, is consulted before every run (provider doubles of tests).
  ModelSession(Ort::Session session, ExecutionProvider provider, std::shared_ptr<const RunCheck> run_check = nullptr,
               RunArena arena = RunArena::shrink_after_each_run);
  ModelSession(ModelSession&&) noexcept = default;
  ModelSession& operator=(ModelSession&&) noexcept = default;

  ExecutionProvider provider() const { return provider_; }
  RunArena arena() const { return arena_; }

  const std::vector<std::string>& input_names() const { return input_names_; }
  const std::vector<std::string>& output_names() const { return output_names_; }
  // The same names as C strings, in the form Run takes them.
  std::span<const char* const> input_name_ptrs() const { return input_name_ptrs_; }
  std::span<const char* const> output_name_ptrs() const { return output_name_ptrs_; }

  // Runs the session on `inputs` (in the order of `input_names`) and returns the named outputs. A failure
  // of onnxruntime comes back as its text.
  std::expected<std::vector<Ort::Value>, std::string> run(std::span<const char* const> input_names,
                                                          std::span<const Ort::Value> inputs,
                                                          std::span<const char* const> output_names);
  // All outputs of the model for inputs given in model order.
  std::expected<std::vector<Ort::Value>, std::string> run(std::span<const Ort::Value> inputs);

  // The session itself, for what run() does not cover.
  Ort::Session& ort() { return session_; }

 private:
  Ort::Session session_;
  ExecutionProvider provider_;
  std::shared_ptr<const RunCheck> run_check_;
  RunArena arena_;
  std::vector<std::string> input_names_;
  std::vector<std::string> output_names_;
  std::vector<const char*> input_name_ptrs_;
  std::vector<const char*> output_name_ptrs_;
};

}  // namespace engine
