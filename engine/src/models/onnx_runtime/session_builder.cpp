/*
 * Builds a session by trying the providers of the model's chain in order until one works. Both
 * public create functions wrap their source in a ModelInput and call build_session. Each attempt
 * sets up fresh options, registers the provider, opens the model and returns either a session or
 * an error text. A provider failure pins the model to the CPU and moves on; any other error ends
 * the build as a coded load error.
 */
#include "models/onnx_runtime/session_builder.h"

#include <algorithm>
#include <variant>

#include "models/onnx_runtime/onnx_runtime_log.h"
#include "models/onnx_runtime/ort_env.h"
#include "models/onnx_runtime/physical_cores.h"
#include "runtime/ai_engine_error.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// Where the model comes from: a file path, or model bytes in memory (bundle entries).
using ModelInput = std::variant<const std::string*, std::span<const uint8_t>>;

// The input borrows the caller's path or bytes, which must stay alive until the build returns.
Ort::Session open_session(const ModelInput& input, const Ort::SessionOptions& options) {
  if (const auto* path = std::get_if<const std::string*>(&input)) return Ort::Session(ort_env(), (*path)->c_str(), options);
  const auto bytes = std::get<std::span<const uint8_t>>(input);
  return Ort::Session(ort_env(), bytes.data(), bytes.size(), options);
}

// Carries the thread count beside the session so that the success log can show the number actually
// set.
struct Attempt {
  ModelSession session;
  uint32_t threads;
};

// Turns exceptions from opening the model into text, the same form in which create_ort_session
// reports its errors, so build_session has one kind of failure to judge.
std::expected<Attempt, std::string> attempt_session(const ModelInput& input, ExecutionProvider provider,
                                                    const ProviderBackend& backend, uint32_t intra_op_threads,
                                                    RunArena arena) {
  try {
    Ort::SessionOptions options;
    // The options must be complete before the session is opened, since the session is built from
    // them.
    const auto threads = create_ort_session(options, provider, backend, intra_op_threads);
    if (!threads) return std::unexpected(threads.error());
    return Attempt{ModelSession(open_session(input, options), provider, backend.run_check(provider), arena), *threads};
  } catch (const Ort::Exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

void log_session_built(std::string_view model_id, ExecutionProvider provider, uint32_t threads,
                       const ModelInput& input) {
  if (const auto* path = std::get_if<const std::string*>(&input)) {
    log_info(kOnnxRuntimeLogModule, "[onnx] model={} ep={} threads={} path={}", model_id, provider_name(provider),
             threads, **path);
  } else {
    log_info(kOnnxRuntimeLogModule, "[onnx] model={} ep={} threads={} (embedded)", model_id, provider_name(provider),
             threads);
  }
}

std::expected<ModelSession, EngineError> build_session(std::string_view model_id, const ModelInput& input,
                                                       uint32_t intra_op_threads, RunArena arena) {
  // Start at the provider the model should use now; a pinned model starts at the CPU.
  const ProviderChain chain = ep_chain(model_id);
  // The chain and the current provider are read in two calls, and the policy may change in
  // between. If a pin lands there, the chain {CoreML, CPU} is cut to {CPU}. If the switch goes on
  // there, CoreML is not in the chain {CPU} and the whole chain is used.
  const auto first = std::ranges::find(chain, gpu_ep_enabled_for(model_id));
  const ProviderChain attempts = first == chain.end() ? chain : ProviderChain(first, chain.end());
  // Sharing ownership keeps this backend alive for the whole build, even if another is installed
  // meanwhile.
  const auto backend = provider_backend();
  bool fell_back = false;
  for (size_t i = 0; i < attempts.size(); ++i) {
    const ExecutionProvider provider = attempts[i];
    auto attempt = attempt_session(input, provider, *backend, intra_op_threads, arena);
    if (attempt) {
      log_session_built(model_id, provider, attempt->threads, input);
      if (provider != ExecutionProvider::cpu) note_gpu_session_built();
      return std::move(attempt->session);
    }
    const std::string& error = attempt.error();
    const bool last = i + 1 == attempts.size();
    // Falling back needs a GPU provider, a next entry and an error classed as a provider failure.
    // Any other error returns at once and leaves the model unpinned.
    if (provider == ExecutionProvider::cpu || last || !is_load_provider_failure(error)) {
      return std::unexpected(format_model_load_error(model_id, error, fell_back, provider_name(provider)));
    }
    // Reading the next entry is in range, because the last attempt has already returned above.
    log_warn(kOnnxRuntimeLogModule, "[onnx] {} {} 不可用，降级到 {}: {}", model_id, provider_name(provider),
             provider_name(attempts[i + 1]), error);
    // Pins the id so that later builds start at the CPU. The answer is not needed: this loop walks
    // the list it took at the start, which the new pin does not alter.
    record_ep_failure(model_id, provider);
    fell_back = true;
  }
  // The chain is never empty.
  return std::unexpected(model_load_error_from_text(model_id, "no execution provider to try", fell_back));
}

}  // namespace

// Fills the options of one attempt and returns the thread count it set. Registration may fail with
// the provider's own text, which is passed on unchanged for the caller to classify.
std::expected<uint32_t, std::string> create_ort_session(Ort::SessionOptions& options, ExecutionProvider provider,
                                                       const ProviderBackend& backend, uint32_t intra_op_threads) {
  try {
    options.SetGraphOptimizationLevel(ORT_ENABLE_ALL);
    if (auto registered = backend.register_provider(options, provider); !registered) {
      return std::unexpected(std::move(registered.error()));
    }
    // An explicit count is used as given, without the 1 to 16 limits. Under the policy value, 8
    // physical cores give 4 threads on the CPU and 2 on CoreML, so a fallback attempt computes its
    // own count.
    const uint32_t threads = intra_op_threads != kPolicyIntraOpThreads
                                 ? intra_op_threads
                                 : intra_op_thread_count(provider, physical_core_count());
    options.SetIntraOpNumThreads(static_cast<int>(threads));
    // Many sessions live side by side and batch jobs run several at once from their own workers; idle
    // pool threads that spin after each run would take the cores those workers decode on.
    options.AddConfigEntry("session.intra_op.allow_spinning", "0");
    return threads;
  } catch (const Ort::Exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

std::expected<ModelSession, EngineError> create_model_session(std::string_view model_id, const std::string& path,
                                                              uint32_t intra_op_threads, RunArena arena) {
  return build_session(model_id, ModelInput(&path), intra_op_threads, arena);
}

// Takes the same route as a file, provider fallback included; every attempt reads the same bytes
// again, so they must not change during the call.
std::expected<ModelSession, EngineError> create_model_session_from_bytes(std::string_view model_id,
                                                                         std::span<const uint8_t> bytes,
                                                                         uint32_t intra_op_threads, RunArena arena) {
  return build_session(model_id, ModelInput(bytes), intra_op_threads, arena);
}

}  // namespace engine
