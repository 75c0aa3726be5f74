// One encoding the compression searches compare, and the orders by which they pick among them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine::compress {

struct EncodeAttempt {
  std::vector<uint8_t> bytes;
  uint32_t width = 0;  // of the image that was encoded
  uint32_t height = 0;
  int quality = 0;
  int32_t subsampling = 0;  // TurboJPEG's code
  uint32_t side = 0;        // the encoded image's longest side

  uint64_t byte_count() const { return bytes.size(); }
};
using AttemptRef = std::shared_ptr<const EncodeAttempt>;

// Attempts within the target: larger first, then higher quality, 4:2:2 before 4:2:0, larger side.
bool fit_before(const EncodeAttempt& a, const EncodeAttempt& b);
// Attempts over the target: smaller first, then as fit_before.
bool overshoot_before(const EncodeAttempt& a, const EncodeAttempt& b);

// How well an attempt near the target keeps the photo: quality, side and chroma weigh more than bytes.
double candidate_score(uint64_t target_bytes, uint64_t bytes, int quality, int32_t subsampling, uint32_t side,
                       uint32_t start_side);

// Higher score first (scores within 1e-9 count as equal), then fit_before.
struct ScoreOrder {
  uint64_t target_bytes;
  uint32_t start_side;
  bool operator()(const EncodeAttempt& a, const EncodeAttempt& b) const;
};

// The first attempt in an order among those offered; an equal one offered later does not replace it.
template <class Before>
class FirstInOrder {
 public:
  FirstInOrder() = default;
  explicit FirstInOrder(Before before) : before_(before) {}
  void offer(AttemptRef attempt) {
    if (!first_ || before_(*attempt, *first_)) first_ = std::move(attempt);
  }
  const AttemptRef& first() const { return first_; }

 private:
  Before before_{};
  AttemptRef first_;
};

struct FitOrder {
  bool operator()(const EncodeAttempt& a, const EncodeAttempt& b) const { return fit_before(a, b); }
};
struct OvershootOrder {
  bool operator()(const EncodeAttempt& a, const EncodeAttempt& b) const { return overshoot_before(a, b); }
};

}  // namespace engine::compress
