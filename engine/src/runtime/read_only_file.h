// A file opened for reading, by descriptor, with errors as the operating system words them.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace engine {

// "No such file or directory (os error 2)".
std::string os_error_text(int error_number);

class ReadOnlyFile {
 public:
  static std::expected<ReadOnlyFile, std::string> open(const std::string& path);

  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // Fills `out` whole; a file that ends first fails with "failed to fill whole buffer".
  std::expected<void, std::string> read_exact(std::span<uint8_t> out);
  std::expected<void, std::string> seek(uint64_t offset);
  // Bytes from the current position to the end of the file.
  std::expected<uint64_t, std::string> remaining() const;

 private:
  explicit ReadOnlyFile(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace engine
