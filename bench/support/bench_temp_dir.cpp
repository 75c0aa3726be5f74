#include "support/bench_temp_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

#include "support/bench_files.h"

namespace bench {

namespace fs = std::filesystem;

TempDir::TempDir(std::string_view prefix) {
  std::string name = (fs::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = name;
}

TempDir::~TempDir() {
  std::error_code ignored;  // a destructor must not throw; a folder left behind is harmless
  fs::remove_all(root_, ignored);
}

std::string TempDir::path(std::string_view name) const { return (root_ / name).string(); }

std::string TempDir::write(std::string_view name, std::span<const uint8_t> bytes) const {
  std::string file = path(name);
  write_file(file, bytes);
  return file;
}

}  // namespace bench
