// How a test program ends once its tests have run: output flushed, threads that are ending let end, the leak
// check run (under the address sanitizer), then the process ended without its exit handlers. onnxruntime keeps
// a timer thread of its own that lives until the process ends and reads onnxruntime's static data, which the
// exit handlers free; a late wake-up of that thread during exit would read freed memory.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include <unistd.h>

// The leak checker's entry, present whenever the program is linked with AddressSanitizer's runtime, also when
// the test code calling it is built without instrumentation.
extern "C" __attribute__((weak)) void __lsan_do_leak_check();

namespace vexilo {

namespace test_process_detail {

// True when another thread of the process is running or waiting for a processor (state "R"); a thread that
// can't be read counts as asleep.
inline bool another_thread_runs() {
  const std::string self = std::to_string(::gettid());
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    if (task.path().filename() == self) continue;
    std::ifstream stat(task.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t nameEnd = line.rfind(')');  // the state follows the name, which may hold anything
    if (nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'R') return true;
  }
  return false;
}

// A stopped QThread's wait() returns before its system thread has ended, and that thread's last reference to
// its thread data lives in its own thread-local storage until it does: the network manager's and the pools'
// threads stopped by the last teardown would read as leaks. Returns once no other thread has run in two
// looks a little apart (or after two seconds).
inline void let_ending_threads_end() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
  int quietLooks = 0;
  while (quietLooks < 2 && Clock::now() < deadline) {
    quietLooks = another_thread_runs() ? 0 : quietLooks + 1;
    if (quietLooks < 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace test_process_detail

[[noreturn]] inline void finish_test_process(int result) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // Reports and fails the program when memory leaked; nothing when leak checks are off.
  if (__lsan_do_leak_check != nullptr) {
    test_process_detail::let_ending_threads_end();
    __lsan_do_leak_check();
  }
  std::_Exit(result);
}

}  // namespace vexilo
