/*
 * Walks a SPIR-V module's words once, recording decorations, pointer types and variables by id,
 * then joins those records into a sorted list of buffer bindings. The join waits for the end of
 * the walk because a module places its decorations before the types and variables they refer to. A
 * second function compares such a list with a pipeline's layout entries and returns the first
 * difference as text.
 */
#include "gpu/spirv_bindings.h"

#include <algorithm>
#include <map>
#include <set>

#include <fmt/format.h>

namespace engine {
namespace {

constexpr uint32_t kSpirvMagic = 0x07230203;
constexpr uint32_t kSpirvHeaderWords = 5;
constexpr uint32_t kOpTypePointer = 32;
constexpr uint32_t kOpVariable = 59;
constexpr uint32_t kOpDecorate = 71;
constexpr uint32_t kDecorationBufferBlock = 3;
constexpr uint32_t kDecorationBinding = 33;
constexpr uint32_t kDecorationDescriptorSet = 34;
constexpr uint32_t kStorageClassUniform = 2;
constexpr uint32_t kStorageClassStorageBuffer = 12;

// The keys are SPIR-V ids, so one id links a variable to its decorations, its pointer type and the
// type behind it.
struct SpirvModuleFacts {
  std::map<uint32_t, uint32_t> binding_of;
  std::map<uint32_t, uint32_t> set_of;
  std::set<uint32_t> buffer_blocks;
  std::map<uint32_t, uint32_t> pointee_of;                          // pointer type → pointee type
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> variables;      // id → (pointer type, storage class)
};

// The operands exclude the opcode word. An instruction too short for its fields is ignored, so no
// read passes the span. OpVariable puts its result type first and its id second, hence the key
// operands[1].
void note_instruction(SpirvModuleFacts& facts, uint32_t opcode, std::span<const uint32_t> operands) {
  if (opcode == kOpDecorate && operands.size() >= 2) {
    const uint32_t target = operands[0];
    if (operands[1] == kDecorationBufferBlock) facts.buffer_blocks.insert(target);
    if (operands.size() >= 3 && operands[1] == kDecorationBinding) facts.binding_of[target] = operands[2];
    if (operands.size() >= 3 && operands[1] == kDecorationDescriptorSet) facts.set_of[target] = operands[2];
  } else if (opcode == kOpTypePointer && operands.size() >= 3) {
    facts.pointee_of[operands[0]] = operands[2];
  } else if (opcode == kOpVariable && operands.size() >= 3) {
    facts.variables[operands[1]] = {operands[0], operands[2]};
  }
}

const char* layout_kind(GpuBinding binding) { return binding == GpuBinding::uniform ? "uniform" : "storage"; }

}  // namespace

std::expected<std::vector<SpirvBinding>, std::string> spirv_bindings(std::span<const uint32_t> spirv) {
  if (spirv.size() < kSpirvHeaderWords || spirv[0] != kSpirvMagic) return std::unexpected(std::string("not SPIR-V"));
  SpirvModuleFacts facts;
  for (std::size_t at = kSpirvHeaderWords; at < spirv.size();) {
    // The high half counts the instruction's words, this one included, and the low half is the
    // opcode: 0x00040047 is opcode 71 with three operands. A count of 0 would keep the loop on the
    // same word forever.
    const uint32_t words = spirv[at] >> 16;
    if (words == 0 || at + words > spirv.size()) return std::unexpected(std::string("truncated SPIR-V"));
    note_instruction(facts, spirv[at] & 0xFFFF, spirv.subspan(at + 1, words - 1));
    at += words;
  }
  std::vector<SpirvBinding> out;
  for (const auto& [id, binding] : facts.binding_of) {
    const auto variable = facts.variables.find(id);
    if (variable == facts.variables.end()) continue;
    const auto [pointer, storage_class] = variable->second;
    const auto pointee = facts.pointee_of.find(pointer);
    // The storage class alone cannot tell the two kinds apart: a storage buffer may also be
    // declared in class Uniform, with its block type decorated BufferBlock.
    const bool buffer_block = pointee != facts.pointee_of.end() && facts.buffer_blocks.contains(pointee->second);
    const bool uniform = storage_class == kStorageClassUniform && !buffer_block;
    // Variables of other classes, such as images and samplers, are left out of the list.
    if (storage_class != kStorageClassUniform && storage_class != kStorageClassStorageBuffer) continue;
    out.push_back({facts.set_of.contains(id) ? facts.set_of[id] : 0, binding, uniform});
  }
  // The map yields bindings in id order, which says nothing about their numbers.
  std::ranges::sort(out, {}, [](const SpirvBinding& b) { return std::pair(b.set, b.binding); });
  return out;
}

std::optional<std::string> spirv_layout_mismatch(std::span<const SpirvBinding> declared,
                                                 std::span<const GpuBinding> layout) {
  // The set is tested first because the reverse check below matches by binding number alone.
  for (const SpirvBinding& b : declared) {
    if (b.set != 0) return fmt::format("the shader uses set {}", b.set);
    if (b.binding >= layout.size()) return fmt::format("binding {} has no layout entry", b.binding);
    if (b.uniform != (layout[b.binding] == GpuBinding::uniform))
      return fmt::format("binding {} is {} in the shader, {} in the layout", b.binding,
                         b.uniform ? "uniform" : "storage", layout_kind(layout[b.binding]));
  }
  for (uint32_t i = 0; i < layout.size(); ++i)
    if (std::ranges::find(declared, i, &SpirvBinding::binding) == declared.end())
      return fmt::format("layout entry {} is not a binding of the shader", i);
  return std::nullopt;
}

}  // namespace engine
