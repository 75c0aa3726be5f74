// The two process-wide pools on which the import runs the per-face work of every photo of every batch:
// "ogp-crop" cuts the context crops, "ogp-prep" aligns the faces for recognition. Built on first use, kept
// for the life of the process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include <tbb/task_arena.h>

namespace engine {

// The usable processors − 2, within 1 to 12.
uint32_t crop_pool_threads_for(uint32_t processors);
// Half the physical CPUs, within 1 to 6.
uint32_t prep_pool_threads_for(uint32_t physical_cpus);

// The thread counts of the two pools on this machine.
uint32_t import_crop_pool_threads();
uint32_t import_prep_pool_threads();

// A started pool of `threads` threads; when that cannot be built, a warning and a pool of one thread.
std::unique_ptr<tbb::task_arena> build_stage_pool(uint32_t threads, std::string_view name);

// Runs the job on the pool and returns at once. A job must not let an exception escape.
void enqueue_import_crop_job(std::function<void()> job);
void enqueue_import_prep_job(std::function<void()> job);

}  // namespace engine
