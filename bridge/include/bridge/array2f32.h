// Engine-held two-dimensional float arrays and the handles under which they cross the bridge.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace bridge {

struct Array2F32 {
  uint32_t rows = 0;
  uint32_t cols = 0;
  std::vector<float> values;  // rows * cols, row-major
};

// The app's side of a handle: an opaque reference it can only send back or drop. The app defines the
// concrete kind (which releases the engine's reference when dropped).
class Array2F32Reference {
 public:
  virtual ~Array2F32Reference() = default;
};

// What a record carries for an engine-held array. The engine side holds the array itself; the app side
// holds a reference. Copies of a record share the same handle object; equality is identity.
class Array2F32Handle {
 public:
  Array2F32Handle() = default;
  explicit Array2F32Handle(std::shared_ptr<const Array2F32> array) : array_(std::move(array)) {}
  explicit Array2F32Handle(std::shared_ptr<Array2F32Reference> reference) : reference_(std::move(reference)) {}

  const std::shared_ptr<const Array2F32>& array() const { return array_; }
  const std::shared_ptr<Array2F32Reference>& reference() const { return reference_; }

  bool operator==(const Array2F32Handle&) const = default;

 private:
  std::shared_ptr<const Array2F32> array_;
  std::shared_ptr<Array2F32Reference> reference_;
};

// What each side does with a handle as it crosses: the engine creates and takes entries of its handle
// table; the app gives its reference up when sending and wraps received ids.
class Array2F32Exchange {
 public:
  virtual ~Array2F32Exchange() = default;
  // The id to write for `handle`.
  virtual uint64_t send(const Array2F32Handle& handle) = 0;
  // The handle for an id read from a message.
  virtual Array2F32Handle receive(uint64_t id) = 0;
};

// The size hint written after a handle's id from engine to app: the memory the app's holder accounts for.
inline constexpr int32_t kArray2F32SizeHint = 128;

}  // namespace bridge
