// volk's function table and its run-time loader (dlopen of libvulkan.so.1), compiled once.
#define VOLK_IMPLEMENTATION
#include "gpu/vulkan.h"
