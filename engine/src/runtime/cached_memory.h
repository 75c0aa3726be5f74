// Returning freed heap memory to the operating system.
#pragma once

namespace engine {

// Bridge function trimMemory.
void trim_memory();

// Returns freed heap memory after a job with large buffers (a model load, a release, a clustering run).
void release_cached_memory();

}  // namespace engine
