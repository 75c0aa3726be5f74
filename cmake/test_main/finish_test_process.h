// How a test program ends once its tests have run: output flushed, the leak check run (under the address
// sanitizer), then the process ended without its exit handlers. onnxruntime keeps a timer thread of its own
// that lives until the process ends and reads onnxruntime's static data, which the exit handlers free; a
// late wake-up of that thread during exit would read freed memory.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <iostream>

// The leak checker's entry, present whenever the program is linked with AddressSanitizer's runtime, also when
// the test code calling it is built without instrumentation.
extern "C" __attribute__((weak)) void __lsan_do_leak_check();

namespace vexilo {

[[noreturn]] inline void finish_test_process(int result) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // Reports and fails the program when memory leaked; nothing when leak checks are off.
  if (__lsan_do_leak_check != nullptr) __lsan_do_leak_check();
  std::_Exit(result);
}

}  // namespace vexilo
