// Which road's formulas the CPU grading follows in the modules where the GPU grading computes otherwise:
// brightness (the GPU keeps a* and b*, the CPU the chromaticity), the curves' input (the GPU's lookups stop
// at 1), HSL (no smoothing of the zone shifts on the GPU, lightness faded once), the wheels (smoothstep
// where the CPU has a quintic step) and sharpening (one box blur on the GPU, two on the CPU). An export
// that falls back from the GPU grades with the GPU's formulas, so that it keeps the look of the preview
// that the GPU rendered.
#pragma once

namespace engine {

enum class GradingFormulas { cpu, gpu };

}  // namespace engine
