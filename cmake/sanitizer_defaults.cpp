// Sanitizer defaults linked into the project's executables when they build with the sanitizers.

// onnxruntime's process-wide environment keeps a few bytes until exit by design. The Vulkan loader, the
// software device and the validation layer of the GPU tests keep allocations of their own past teardown.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libonnxruntime.so\nleak:libvulkan.so.1\nleak:libvulkan_lvp.so\nleak:libVkLayer_khronos_validation.so\n";
}

// Programs that open the engine library at run time: GCC 12's __tls_get_addr hook can take a malloc'd
// dynamic TLS block of such a library for an old glibc layout and record a bogus range, on which the leak
// check at exit crashes. Without the hook, dynamic TLS is not scanned for leaks; the rest still is.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
