/*
 * Measures a piece of work's peak memory by running this same executable again: child_peak_mib
 * starts it with its standard output sent to a file, the child prints the line from
 * peak_resident_report, and the parent reads that line back once the child has ended.
 */
#include "support/bench_peak_memory.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/bench_process.h"

namespace bench {
namespace {

constexpr const char* kPeakKey = "VmHWM:";

}  // namespace

std::string peak_resident_report() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(kPeakKey)) return line;
  }
  return std::string(kPeakKey) + " unknown";
}

double child_peak_mib(const std::vector<std::string>& args, const std::string& output_file) {
  Command command{.args = {std::filesystem::read_symlink("/proc/self/exe").string()}, .output_file = output_file};
  command.args.insert(command.args.end(), args.begin(), args.end());
  if (!run_timed(command)) throw std::runtime_error("the measuring child failed: " + args.front());
  std::ifstream output(output_file);
  std::string line;
  while (std::getline(output, line)) {
    // The kernel gives the figure in kB, so "VmHWM:  204800 kB" becomes 200.0; stod skips the
    // leading blanks and stops at the unit.
    if (line.starts_with(kPeakKey)) return std::stod(line.substr(std::string_view(kPeakKey).size())) / 1024.0;
  }
  throw std::runtime_error("the measuring child reported no peak: " + args.front());
}

}  // namespace bench
