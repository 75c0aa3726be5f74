// Recognition of an image's crops over several recognisers: order by index, failures, broken workers.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "text_recognition/recognize_crops.h"

namespace engine {
namespace {

// The threads recognisers ran on; several recognisers write to one log at once.
class ThreadLog {
 public:
  // Recognisers call this from their own worker threads, so the insert has to happen under the
  // lock; a thread that reads several crops still leaves one entry, because this is a set.
  void add(std::thread::id id) {
    std::lock_guard lock(_mutex);
    _ids.insert(id);
  }
  // Returns a copy made under the lock, so a test can compare it after the lock is gone.
  std::set<std::thread::id> ids() const {
    std::lock_guard lock(_mutex);
    return _ids;
  }

 private:
  // Mutable because ids() is const and still has to lock.
  mutable std::mutex _mutex;
  std::set<std::thread::id> _ids;
};

// Reads a crop as its width; fails on a chosen width; remembers the threads it ran on.
struct FakeRecognizer {
  // Crop widths from crops() start at 1, so the default 0 matches no crop and means no failure.
  uint32_t failing_width = 0;
  bool empty_result = false;
  // Not owned, and null means no logging. Copies of a recogniser keep the same pointer, so the log
  // must outlive the calls that use them.
  ThreadLog* threads = nullptr;

  std::expected<std::vector<OcrTextLine>, std::string> recognize(std::span<const OcrImage> crops) {
    // Crops must be handed over one at a time; a larger batch comes back as an error and fails the
    // tests that expect lines.
    if (crops.size() != 1) return std::unexpected("expected one crop");
    if (threads != nullptr) threads->add(std::this_thread::get_id());
    if (crops[0].width == failing_width) return std::unexpected("bad crop " + std::to_string(failing_width));
    if (empty_result) return std::vector<OcrTextLine>{};
    // The score 0.5 differs from the 0 expected for an empty result, so a real line and a blank
    // one cannot be confused.
    return std::vector<OcrTextLine>{{"w" + std::to_string(crops[0].width), 0.5f}};
  }
};

using Handles = std::vector<std::shared_ptr<Poisonable<FakeRecognizer>>>;

// The crop at index i is i + 1 pixels wide, which makes its text reveal its position: crops(3) has
// widths 1, 2 and 3 with buffers of 3, 6 and 9 bytes, and reads as w1, w2, w3.
std::vector<OcrImage> crops(uint32_t count) {
  std::vector<OcrImage> out;
  for (uint32_t i = 1; i <= count; ++i) out.push_back(OcrImage{i, 1, std::vector<uint8_t>(i * 3, 0)});
  return out;
}

// Copies the prototype into separate handles, so poisoning one leaves the others usable.
Handles recognizers(size_t count, FakeRecognizer prototype = {}) {
  Handles out;
  for (size_t i = 0; i < count; ++i) out.push_back(std::make_shared<Poisonable<FakeRecognizer>>(prototype));
  return out;
}

// The exception leaves the try block while the guard is held, and releasing the guard during
// unwinding is what marks the recogniser as poisoned. A failed assertion here returns from this
// helper, not from the test that called it.
void poison(Poisonable<FakeRecognizer>& recognizer) {
  try {
    auto guard = recognizer.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  ASSERT_TRUE(recognizer.poisoned());
}

std::vector<std::string> texts(const std::vector<OcrTextLine>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) out.push_back(line.text);
  return out;
}

TEST(RecognizeCrops, OneCropRunsOnTheCallingThreadWithTheFirstRecognizer) {
  ThreadLog threads;
  Handles handles = recognizers(2);
  // The temporary guard is released at the end of this statement, so the call below finds the
  // recogniser unlocked.
  handles[0]->lock()->threads = &threads;
  poison(*handles[1]);  // never touched for one crop
  const auto lines = recognize_crops<FakeRecognizer>(handles, crops(1));
  ASSERT_TRUE(lines) << lines.error();
  EXPECT_EQ(texts(*lines), std::vector<std::string>{"w1"});
  // Equality with a one-element set also rules out an extra thread beside the calling one.
  EXPECT_EQ(threads.ids(), std::set{std::this_thread::get_id()});
}

TEST(RecognizeCrops, ManyCropsComeBackInCropOrderFromWorkerThreads) {
  ThreadLog threads;
  Handles handles = recognizers(2);
  for (auto& handle : handles) handle->lock()->threads = &threads;
  // Two crops match the number of recognisers; forty make the two workers share a longer queue,
  // where results can finish out of order.
  for (uint32_t count : {2u, 40u}) {
    const auto lines = recognize_crops<FakeRecognizer>(handles, crops(count));
    ASSERT_TRUE(lines) << lines.error();
    ASSERT_EQ(lines->size(), count);
    for (uint32_t i = 0; i < count; ++i) EXPECT_EQ((*lines)[i].text, "w" + std::to_string(i + 1));
  }
  // The log spans both rounds, so neither may have used the calling thread.
  EXPECT_FALSE(threads.ids().contains(std::this_thread::get_id()));
}

TEST(RecognizeCrops, AnEmptyRecognizerResultIsAnEmptyLine) {
  const auto lines = recognize_crops<FakeRecognizer>(recognizers(2, {.empty_result = true}), crops(3));
  ASSERT_TRUE(lines) << lines.error();
  for (const auto& line : *lines) {
    EXPECT_EQ(line.text, "");
    EXPECT_EQ(line.score, 0.0f);
  }
}

TEST(RecognizeCrops, FailuresReachTheCaller) {
  struct Case {
    std::string name;
    uint32_t crops;
    FakeRecognizer prototype;
    // Counted from the first handle: 2 breaks both recognisers, leaving no worker to take jobs.
    int poisoned;  // recognisers poisoned before the call
    std::string error;
  };
  const std::vector<Case> cases = {
      {"recogniser fails on crop 3 of 5", 5, {.failing_width = 3}, 0, "bad crop 3"},
      {"recogniser fails on the single crop", 1, {.failing_width = 1}, 0, "bad crop 1"},
      {"both workers break before 30 jobs are sent", 30, {}, 2, "OCR rec job send: sending on a closed channel"},
      {"both workers break after every job was sent", 5, {}, 2, "OCR rec worker panicked"},
  };
  // The expected message for broken workers depends on the crop count: with 30 the sender meets
  // the closed channel, while with 5 the sending is over before the break is noticed.
  for (const auto& c : cases) {
    Handles handles = recognizers(2, c.prototype);
    for (int i = 0; i < c.poisoned; ++i) poison(*handles[static_cast<size_t>(i)]);
    const auto lines = recognize_crops<FakeRecognizer>(handles, crops(c.crops));
    ASSERT_FALSE(lines) << c.name;
    EXPECT_EQ(lines.error(), c.error) << c.name;
  }
}

// A single crop runs on the calling thread, so the broken lock surfaces as an exception instead of
// the error value that broken worker threads produce.
TEST(RecognizeCrops, APoisonedFirstRecognizerFailsASingleCropAsAPanic) {
  Handles handles = recognizers(2);
  poison(*handles[0]);
  EXPECT_THROW((void)recognize_crops<FakeRecognizer>(handles, crops(1)), std::runtime_error);
}

}  // namespace
}  // namespace engine
