// Every compute pipeline the engine uses, built once when the context is created: single slots and
// all-or-nothing groups, reached by their labels.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gpu/compute_pipeline.h"

namespace engine {

// One row of the pipeline table. A row without SPIR-V has no shader in this build and is not built.
struct PipelineRow {
  std::string_view label;
  std::string_view slot;
  std::span<const uint32_t> spirv;
  std::span<const GpuBinding> bindings;
};

// The table in build order; rows of one group are consecutive.
std::span<const PipelineRow> pipeline_table();

// The slot keys in the order of the summary line.
std::span<const std::string_view> pipeline_slots();

class GpuPipelineSet {
 public:
  struct Member {
    std::string_view label;
    CompiledPipeline pipeline;
  };

  // The pipeline of the label, when its slot (or whole group) is present.
  const CompiledPipeline* find(std::string_view label) const;
  bool has_slot(std::string_view slot) const;
  // "stage_b=true srgb01_pp=false …", one entry per slot.
  std::string summary() const;

  void store(std::string_view slot, std::vector<Member> members);

 private:
  struct Slot {
    std::string_view name;
    std::vector<Member> members;
  };
  std::vector<Slot> slots_;
};

// Builds one group (or single slot) of consecutive rows: members in order, stopping at the first that fails
// or has no shader; then the built ones are released and nothing is returned.
std::optional<std::vector<GpuPipelineSet::Member>> build_pipeline_group(const GpuDevice& device,
                                                                        std::span<const PipelineRow> rows);

// Every row of the table, slot by slot.
GpuPipelineSet build_pipeline_set(const GpuDevice& device);

}  // namespace engine
