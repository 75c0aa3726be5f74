// Sanitizer defaults linked into the project's executables when they build with the sanitizers.

// onnxruntime's process-wide environment keeps a few bytes until exit by design.
extern "C" const char* __lsan_default_suppressions() { return "leak:libonnxruntime.so\n"; }

// Programs that open the engine library at run time: GCC 12's __tls_get_addr hook can take a malloc'd
// dynamic TLS block of such a library for an old glibc layout and record a bogus range, on which the leak
// check at exit crashes. Without the hook, dynamic TLS is not scanned for leaks; the rest still is.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
