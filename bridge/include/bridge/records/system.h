// Engine system records.
#pragma once

#include <string>
#include <tuple>

#include "bridge/codec.h"

namespace bridge {

// A GPU inference failure ("fail"), or the CPU retry that then succeeded ("cpu_recovered"), queued for the app.
struct OnnxGpuInferFailReport {
  std::string model_id;
  std::string ep;  // the execution provider that failed
  std::string phase;
  std::string detail;  // empty when there is none

  static auto fields(auto& self) { return std::tie(self.model_id, self.ep, self.phase, self.detail); }
  bool operator==(const OnnxGpuInferFailReport&) const = default;
};

}  // namespace bridge
