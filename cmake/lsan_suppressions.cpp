// onnxruntime's process-wide environment keeps a few bytes until exit by design.
extern "C" const char* __lsan_default_suppressions() { return "leak:libonnxruntime.so\n"; }
