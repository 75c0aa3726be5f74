// The tone block of grading after its airlight estimate: the tone pass, shadows and highlights, the tone
// curves, vibrance and saturation with the decode, then clarity, each under its own test.
#pragma once

#include "image/working_rgb.h"
#include "portrait_retouching/color_grading/grading_formulas.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

// airlight: the dehaze estimate when dehaze is active, else 1. The caller decides whether the block
// runs at all. The result is written over the image given, once the tone pass has read it, so a caller that
// hands its image over makes no second image of its size.
WorkingRgb apply_tone_block(WorkingRgb image, const RetouchParams& params, float airlight,
                            GradingFormulas formulas = GradingFormulas::cpu);
// The same block on an image the caller keeps: the tone pass reads it where it is, and the block's result is
// a new image, so the input is not first copied to be written over.
WorkingRgb tone_block_of(const WorkingRgb& image, const RetouchParams& params, float airlight,
                         GradingFormulas formulas = GradingFormulas::cpu);

}  // namespace engine
