// The descriptor bindings a SPIR-V compute module declares, read from its decorations, so that a pipeline
// whose layout entries do not match its shader is refused instead of created invalid.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gpu/compute_pipeline.h"

namespace engine {

struct SpirvBinding {
  uint32_t set = 0;
  uint32_t binding = 0;
  bool uniform = false;  // a uniform block; otherwise a storage buffer
  bool operator==(const SpirvBinding&) const = default;
};

// The module's bindings in binding order, or why the words are not a SPIR-V module.
std::expected<std::vector<SpirvBinding>, std::string> spirv_bindings(std::span<const uint32_t> spirv);

// Why the layout entries differ from the module's bindings (set 0, numbered from 0), if they do.
std::optional<std::string> spirv_layout_mismatch(std::span<const SpirvBinding> declared,
                                                 std::span<const GpuBinding> layout);

}  // namespace engine
