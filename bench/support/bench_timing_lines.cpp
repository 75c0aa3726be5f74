#include "support/bench_timing_lines.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <utility>

#include "runtime/engine_log.h"
#include "support/bench_rounds.h"

namespace bench {
namespace {

// "[LEVEL] module - message": the message of a line of one of the modules.
std::optional<std::string_view> message_of(std::string_view line, const std::vector<std::string>& module_markers) {
  for (const std::string& marker : module_markers) {
    if (const size_t at = line.find(marker); at != std::string_view::npos) return line.substr(at + marker.size());
  }
  return std::nullopt;
}

// " module - ", as a line of the module has it around its module name.
std::string module_marker(std::string_view module) {
  std::string marker(" ");
  marker.append(module);
  marker.append(" - ");
  return marker;
}

// Where the first "<figure> ms" of a message starts and ends.
std::optional<std::pair<size_t, size_t>> ms_figure_span(std::string_view message) {
  const size_t unit = message.find(" ms");
  if (unit == std::string_view::npos) return std::nullopt;
  size_t start = unit;
  while (start > 0 && (std::isdigit(static_cast<unsigned char>(message[start - 1])) || message[start - 1] == '.')) --start;
  if (start == unit) return std::nullopt;
  return std::pair(start, unit + 3);
}

// The message without its figure and the separators left around the gap: "[cache] 人脸检测: 3 个, 120 ms" gives
// "[cache] 人脸检测: 3 个", "[perf] 导出-推理缓存: 300 ms, 3 脸" gives "[perf] 导出-推理缓存: 3 脸".
std::string label_without_figure(std::string_view message, std::pair<size_t, size_t> figure) {
  std::string before(message.substr(0, figure.first));
  std::string_view after = message.substr(figure.second);
  while (!before.empty() && (before.back() == ' ' || before.back() == ',')) before.pop_back();
  while (after.starts_with(',') || after.starts_with(' ')) after.remove_prefix(1);
  if (after.empty()) {
    if (before.ends_with(':')) before.pop_back();
    return before;
  }
  return before + " " + std::string(after);
}

}  // namespace

TimingLines::TimingLines(const std::vector<std::string_view>& modules, std::string prefix) : prefix_(std::move(prefix)) {
  for (const std::string_view module : modules) module_markers_.push_back(module_marker(module));
  observer_id_ = engine::engine_log().add_observer([this](std::string_view line) { keep(line); });
}

TimingLines::~TimingLines() { engine::engine_log().remove_observer(observer_id_); }

void TimingLines::keep(std::string_view line) {
  const auto message = message_of(line, module_markers_);
  if (!message || !message->starts_with(prefix_)) return;
  const auto figure = ms_figure_span(*message);
  // A line of several figures is a detail of a step that has its own line.
  if (!figure || message->find(" ms", figure->second) != std::string_view::npos) return;
  double ms = 0;
  std::from_chars(message->data() + figure->first, message->data() + figure->second - 3, ms);
  const std::lock_guard lock(mutex_);
  lines_.push_back({label_without_figure(*message, *figure), ms});
}

std::vector<TimingLine> TimingLines::take() {
  const std::lock_guard lock(mutex_);
  return std::exchange(lines_, {});
}

std::vector<TimingLine> median_timing_lines(const std::vector<std::vector<TimingLine>>& runs) {
  std::vector<TimingLine> medians;
  if (runs.empty()) return medians;
  for (const TimingLine& first : runs.front()) {
    std::vector<double> figures;
    for (const auto& run : runs) {
      for (const TimingLine& line : run) {
        if (line.label == first.label) {
          figures.push_back(line.ms);
          break;
        }
      }
    }
    medians.push_back({first.label, median(figures)});
  }
  return medians;
}

void print_median_and_range(const char* name, const std::vector<double>& ms) {
  std::printf("  %-40s %9.1f ms  (range %.1f to %.1f)\n", name, median(ms), *std::ranges::min_element(ms),
              *std::ranges::max_element(ms));
}

void print_timing_lines(const std::vector<TimingLine>& lines, double total_ms) {
  for (const TimingLine& line : lines) {
    std::printf("    %-40s %9.1f ms  (%5.1f %%)\n", line.label.c_str(), line.ms, total_ms > 0 ? 100.0 * line.ms / total_ms : 0.0);
  }
}

}  // namespace bench
