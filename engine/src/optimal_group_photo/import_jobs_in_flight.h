// The crop and alignment jobs a photo's face stages have handed to the shared pools and that have not ended.
// A photo's pipeline waits for them before it returns, so that no job of it runs on (with its models and its
// channels) after the call, also when a stage failed and the pipeline ends early.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace engine {

class ImportJobsInFlight {
 public:
  // Counts a job from now; the job ends when the last copy of the token is gone (run or dropped).
  // `owner` keeps this object alive as long as a token does.
  template <class Owner>
  std::shared_ptr<void> start(std::shared_ptr<Owner> owner) {
    begin();
    return std::shared_ptr<void>(nullptr, [this, owner = std::move(owner)](void*) { end(); });
  }

  void wait_until_none();

 private:
  void begin();
  void end();

  std::mutex mutex_;
  std::condition_variable none_;
  uint64_t count_ = 0;
};

}  // namespace engine
