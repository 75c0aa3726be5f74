// memmove for the project's executables when they build with AddressSanitizer. GCC 12's AddressSanitizer
// takes every memmove of the process, also those of the libraries built without it, checks both ranges and
// then copies them a byte at a time (its internal_memmove): onnxruntime's strided copies inside a model run
// went through it, and took about a seventh of the time of the tests that run the matting model. This one
// makes the same two checks, with AddressSanitizer's report on a range it does not own, and then copies
// with the C library's memmove.

#include <dlfcn.h>
#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

using MemmoveFunction = void* (*)(void*, const void*, std::size_t);

MemmoveFunction c_library_memmove() {
  static const MemmoveFunction move = [] {
    void* const library = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    const MemmoveFunction found = library != nullptr ? reinterpret_cast<MemmoveFunction>(dlsym(library, "memmove")) : nullptr;
    if (found == nullptr) {
      std::fputs("sanitizer_memmove: the C library's memmove was not found\n", stderr);
      std::abort();
    }
    return found;
  }();
  return move;
}

// Reports the first byte of [begin, begin + size) that the process may not touch, as AddressSanitizer
// reports a bad access (and ends the process).
[[gnu::always_inline]] inline void report_if_not_owned(const void* begin, std::size_t size, bool is_write, void* pc, void* bp) {
  if (void* const bad = __asan_region_is_poisoned(const_cast<void*>(begin), size)) {
    void* sp = nullptr;
    __asan_report_error(pc, bp, &sp, bad, is_write ? 1 : 0, size);
  }
}

}  // namespace

extern "C" void* memmove(void* to, const void* from, std::size_t size) {
  if (size == 0) return to;
  void* const pc = __builtin_return_address(0);
  void* const bp = __builtin_frame_address(0);
  report_if_not_owned(from, size, false, pc, bp);
  report_if_not_owned(to, size, true, pc, bp);
  return c_library_memmove()(to, from, size);
}
