// The options of a scene split, asked before the engine runs: what the photos are compared by and how
// finely they are split.
#pragma once

// In the engine's order: the position is the mode number it is sent as.
enum class FcSceneSplitMode { whole = 0, background = 1, subject = 2 };

struct FcSceneSplitOptions {
  FcSceneSplitMode mode = FcSceneSplitMode::background;
  double sensitivity = 0.5;  // 0 … 1: higher splits finer

  bool operator==(const FcSceneSplitOptions&) const = default;
};
