// The settings of the detector's post-processing that the callers pass.
#pragma once

namespace engine {

struct DbSettings {
  // A pixel is text when its probability × 255, truncated, exceeds 255 × this (0.3 → 76).
  float binary_threshold = 0.3f;
  // Boxes whose mean probability is lower are dropped.
  float box_score_threshold = 0.5f;
  // How far a shrunk text region is grown back: area × ratio ÷ perimeter.
  float unclip_ratio = 1.6f;
};

}  // namespace engine
