// A fresh folder for one benchmark run's files, removed with everything in it when the run ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace bench {

class TempDir {
 public:
  // Creates <system temporary folder>/<prefix>_XXXXXX with a unique ending; throws std::runtime_error when
  // it cannot.
  explicit TempDir(std::string_view prefix);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // The path of `name` inside the folder.
  std::string path(std::string_view name) const;
  // Writes `bytes` to `name` inside the folder and returns its path.
  std::string write(std::string_view name, std::span<const uint8_t> bytes) const;

 private:
  std::filesystem::path root_;
};

}  // namespace bench
