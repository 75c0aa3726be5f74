/*
 * Simulates a GPU provider whose registration and runs can be made to fail while a test is going.
 * The settings sit in one mutex-guarded state that is also the run check handed out, so a change
 * reaches checks handed out earlier. The scoped wrapper installs a double and later reinstalls the
 * backend it got back from that call.
 */
#include "support/provider_double.h"

#include <mutex>

namespace engine::testing {

struct ProviderDouble::State : RunCheck {
  mutable std::mutex mutex;
  std::optional<std::string> load_failure;
  std::optional<std::string> run_failure;
  int registrations = 0;

  std::optional<std::string> before_run() const override {
    std::lock_guard lock(mutex);
    return run_failure;
  }
};

ProviderDouble::ProviderDouble() : state_(std::make_shared<State>()) {}

void ProviderDouble::fail_load(std::optional<std::string> text) {
  std::lock_guard lock(state_->mutex);
  state_->load_failure = std::move(text);
}

void ProviderDouble::fail_runs(std::optional<std::string> text) {
  std::lock_guard lock(state_->mutex);
  state_->run_failure = std::move(text);
}

int ProviderDouble::gpu_registrations() const {
  std::lock_guard lock(state_->mutex);
  return state_->registrations;
}

std::expected<void, std::string> ProviderDouble::register_provider(Ort::SessionOptions&,
                                                                   ExecutionProvider provider) const {
  if (provider == ExecutionProvider::cpu) return {};
  std::lock_guard lock(state_->mutex);
  // Counted before the failure is looked at, so refused registrations count too; CPU ones have
  // already returned.
  ++state_->registrations;
  if (state_->load_failure) return std::unexpected(*state_->load_failure);
  return {};
}

std::shared_ptr<const RunCheck> ProviderDouble::run_check(ExecutionProvider provider) const {
  if (provider == ExecutionProvider::cpu) return nullptr;
  // Shares ownership, so the check stays valid after the double is gone.
  return state_;
}

ScopedProviderDouble::ScopedProviderDouble()
    : double_(std::make_shared<ProviderDouble>()), previous_(install_provider_backend(double_)) {}

ScopedProviderDouble::~ScopedProviderDouble() { install_provider_backend(previous_); }

}  // namespace engine::testing
