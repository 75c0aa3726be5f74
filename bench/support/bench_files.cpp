/*
 * Writing reports failure by throwing, while reading turns a file that cannot be opened into an
 * empty string.
 */
#include "support/bench_files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bench {

void write_file(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // One check covers both steps, since a stream that failed to open stays failed.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace bench
