// Sanitizer defaults linked into the project's executables when they build with the sanitizers.

#include <dlfcn.h>
#include <link.h>

#include <cstring>

// onnxruntime's process-wide environment keeps a few bytes until exit by design. The Vulkan loader, the
// software device and the validation layer of the GPU tests keep allocations of their own past teardown.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libonnxruntime.so\nleak:libvulkan.so.1\nleak:libvulkan_lvp.so\nleak:libVkLayer_khronos_validation.so\n";
}

// Programs that open the engine library at run time: GCC 12's __tls_get_addr hook can take a malloc'd
// dynamic TLS block of such a library for an old glibc layout and record a bogus range, on which the leak
// check at exit crashes. Without the hook, dynamic TLS is not scanned for leaks; the rest still is.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

namespace {

// Vulkan drivers and layers, as the Vulkan loader opens them ("libvulkan_lvp.so", "libVkLayer_…").
bool is_vulkan_driver_or_layer(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) return false;
  const char* base = std::strrchr(map->l_name, '/');
  base = base != nullptr ? base + 1 : map->l_name;
  return std::strncmp(base, "libvulkan_", 10) == 0 || std::strncmp(base, "libVkLayer_", 11) == 0;
}

}  // namespace

// The Vulkan loader unloads its drivers when an instance is destroyed, also when no device was chosen. The
// software driver leaves a few allocations behind; once it is unloaded the leak check can no longer name
// their module, and the suppressions above miss them. Vulkan drivers and layers therefore stay loaded until
// the process ends; every other library is closed as usual.
extern "C" int dlclose(void* handle) {
  using Close = int (*)(void*);
  static const Close next_dlclose = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
  if (is_vulkan_driver_or_layer(handle)) return 0;
  return next_dlclose(handle);
}
