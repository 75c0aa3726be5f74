// The Vulkan entry points of the GPU layer. The loader is opened at run time (volk), never linked, so the
// engine starts on machines without one.
#pragma once

#include <volk.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// A failed Vulkan call inside GPU work. The fault guard turns it into "GPU panic: …" and breaks the
// context lock.
class GpuFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string_view vk_result_name(VkResult result);

// A zeroed Vulkan structure of the given type.
template <class T>
T vk_struct(VkStructureType type) {
  T value{};
  value.sType = type;
  return value;
}

// Throws GpuFault naming the call and the result unless the call succeeded.
void vk_check(VkResult result, std::string_view call);

}  // namespace engine
