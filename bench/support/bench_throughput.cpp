#include "support/bench_throughput.h"

#include <atomic>
#include <cstddef>
#include <thread>

#include "support/bench_timing.h"

namespace bench {

double files_per_second(const std::vector<std::string>& files, int rounds, unsigned threads,
                        const std::function<void(const std::string&)>& work) {
  const auto start = Clock::now();
  for (int round = 0; round < rounds; ++round) {
    std::atomic<size_t> next{0};
    std::vector<std::jthread> workers;  // joined at the end of the round
    for (unsigned t = 0; t < threads; ++t) {
      workers.emplace_back([&] {
        for (size_t i = next++; i < files.size(); i = next++) work(files[i]);
      });
    }
  }
  return static_cast<double>(files.size()) * rounds / seconds_since(start);
}

}  // namespace bench
