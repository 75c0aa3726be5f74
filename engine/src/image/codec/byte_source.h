// Random-access byte input for the image codec: a buffer in memory or a file read through a small buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace engine::codec {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  virtual uint64_t size() const = 0;
  // Fills `out` from `offset` as far as the data goes; the count read, short only at the end.
  virtual std::expected<size_t, std::string> read_at(uint64_t offset, std::span<uint8_t> out) = 0;

  // Exactly out.size() bytes at offset, else an error naming the truncation.
  std::expected<void, std::string> read_exact(uint64_t offset, std::span<uint8_t> out);
  // Up to `count` bytes at offset, fewer at the end of the data.
  std::expected<std::vector<uint8_t>, std::string> read_vector(uint64_t offset, size_t count);
  // The whole content; refuses more than max_bytes.
  std::expected<std::vector<uint8_t>, std::string> read_all(uint64_t max_bytes);
};

// Reads from bytes that outlive it.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  std::expected<size_t, std::string> read_at(uint64_t offset, std::span<uint8_t> out) override;
  std::span<const uint8_t> bytes() const { return bytes_; }

 private:
  std::span<const uint8_t> bytes_;
};

// Reads an open file through one buffer of 8 KiB; owns the descriptor.
class FileSource final : public ByteSource {
 public:
  static constexpr size_t kBufferSize = 8192;

  // Errors carry the system's text.
  static std::expected<FileSource, std::string> open(const std::string& path);

  FileSource(FileSource&& other) noexcept;
  FileSource& operator=(FileSource&&) = delete;
  FileSource(const FileSource&) = delete;
  ~FileSource() override;

  uint64_t size() const override { return size_; }
  std::expected<size_t, std::string> read_at(uint64_t offset, std::span<uint8_t> out) override;

 private:
  FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  std::expected<void, std::string> fill(uint64_t offset);

  int fd_;
  uint64_t size_;
  std::vector<uint8_t> buffer_;
  uint64_t buffer_offset_ = 0;
};

}  // namespace engine::codec
