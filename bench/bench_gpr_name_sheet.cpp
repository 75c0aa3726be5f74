// The roster name sheet of 300 faces in 8 rows, and of a crowded roster whose rows need a wider sheet: the
// search for width, height and scale beside painting and encoding the chosen sheet once. No limit: the
// search's cost is reported as a ratio of the paint and encode.
#include <QGuiApplication>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "group_photo_roster/controller/gpr_name_sheet_image.h"
#include "support/bench_rounds.h"
#include "support/bench_verdicts.h"

namespace {

constexpr int kRounds = 5;

std::vector<GprGroupFace> roster(int rows, int perRow, double photoWidth) {
  static const char* kNames[] = {"王小明", "李娜", "张伟", "刘洋", "陈静怡", "杨帆", "赵磊", "黄晓燕"};
  std::vector<GprGroupFace> faces;
  for (int row = 1; row <= rows; ++row) {
    for (int k = 0; k < perRow; ++k) {
      GprGroupFace face;
      face.id = static_cast<std::int64_t>(faces.size()) + 1;
      face.width = 60;
      face.x = (k + 0.5) * photoWidth / perRow - 30 + (row % 2) * 7;
      face.y = 400.0 * row;
      face.height = 60;
      face.gridRow = row;
      face.matchedName = QString::fromUtf8(kNames[(row + k) % 8]);
      faces.push_back(face);
    }
  }
  return faces;
}

void measure(const char* name, int photoWidth, int photoHeight, const std::vector<GprGroupFace>& faces,
             bench::Verdicts& verdicts) {
  const GprNameSheetPlan plan(photoWidth, photoHeight, faces, QStringLiteral("三年二班毕业合影"));
  const auto ignore = [](double, const QString&) {};
  double chosenWidth = 0;
  std::string failure;
  const auto rounds = bench::time_alternating_rounds_ms(
      kRounds,
      [&] {
        const auto layout = QCoro::waitFor(gprPickNameSheetLayout(plan, ignore));
        chosenWidth = layout ? layout->layoutW : -1;
        if (!layout) failure = "the layout search found no layout";
      },
      [&] {
        const auto png = QCoro::waitFor(
            gprBuildRosterNameSheetPng(photoHeight, photoWidth, ignore, faces, QStringLiteral("三年二班毕业合影"), {}));
        if (!png) failure = "the build failed: " + png.error().toStdString();
      });
  if (!failure.empty()) {
    verdicts.figure_not_measured(name, failure);
    return;
  }
  // The whole build holds one search; the rest is painting and encoding.
  std::vector<double> paint;
  std::vector<double> ratios;
  for (std::size_t i = 0; i < rounds.first_ms.size(); ++i) {
    paint.push_back(rounds.second_ms[i] - rounds.first_ms[i]);
    ratios.push_back(rounds.first_ms[i] / std::max(paint.back(), 1e-3));
  }
  std::printf("%s: sheet width %.0f\n", name, chosenWidth);
  bench::print_figures("  layout search", bench::figures_of(rounds.first_ms));
  bench::print_figures("  whole build", bench::figures_of(rounds.second_ms));
  bench::print_figures("  paint and encode", bench::figures_of(paint));
  const bench::Figures ratio = bench::figures_of(ratios);
  std::printf("  search / paint and encode  %.2f  (%.2f to %.2f)\n", ratio.median, ratio.low, ratio.high);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  bench::Verdicts verdicts;
  measure("300 faces in 8 rows", 6000, 4000, roster(8, 38, 6000), verdicts);
  measure("crowded, 5 rows of 120", 6000, 2000, roster(5, 120, 6000), verdicts);
  return verdicts.finish_without_goals();
}
