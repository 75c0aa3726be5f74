// The design sizes that project cards scale from, shared by the project card, the "create project" card
// beside it and the tools' own card contents.
#pragma once

#include <algorithm>
#include <cmath>

namespace project_card_sizes {

// The card width the design's sizes are given for: a card's scale is its width over this.
inline constexpr double kBaseWidth = 200;
// The side of the fixed-size square card.
inline constexpr double kFixedSide = 220;

// A scaled length in whole pixels, at least one.
inline int px(double value) { return std::max(1, static_cast<int>(std::lround(value))); }

}  // namespace project_card_sizes
