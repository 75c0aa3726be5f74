// What the benchmarks of an export loop's own time share: a loop over many photos with an engine double that
// answers at once, beside the real engine's export of one 24 MP photo, held to 2 % of it.
#pragma once

namespace bench::export_share {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;
constexpr int kLoopPhotos = 400;
constexpr int kLoopRounds = 5;
constexpr int kEngineRounds = 3;
constexpr double kLimitPercent = 2.0;

}  // namespace bench::export_share
