#include "support/bench_vips_thumbnails.h"

#include <stdlib.h>

#include <memory>
#include <stdexcept>

#include "support/bench_process.h"
#include "support/bench_timing.h"

namespace bench {

double vips_thumbnails_ms(const std::vector<std::string>& photos, int width, const TempDir& out, int runs) {
  std::vector<Command> commands(static_cast<std::size_t>(runs));
  for (Command& command : commands) {
    command.args = {"vipsthumbnail", "-s", std::to_string(width), "-o", out.path("%s_vips.jpg")};
    if (runs > 1) command.extra_env = {"VIPS_CONCURRENCY=1"};
  }
  for (std::size_t i = 0; i < photos.size(); ++i) commands[i % commands.size()].args.push_back(photos[i]);
  std::vector<std::unique_ptr<PreparedCommand>> prepared;
  for (Command& command : commands) prepared.push_back(std::make_unique<PreparedCommand>(command));
  const auto start = Clock::now();
  for (const auto& command : prepared) {
    if (!command->start()) throw std::runtime_error("cannot start vipsthumbnail (is libvips-tools installed?)");
  }
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    if (!wait_any_succeeded()) throw std::runtime_error("vipsthumbnail failed");
  }
  return ms_since(start);
}

double load_average() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

}  // namespace bench
