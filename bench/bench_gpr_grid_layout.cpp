// The roster's seat layout runs on the UI thread after every detection, deletion and restore. On generated
// rosters of 300, 1,000 and 3,000 faces (rows of 50, back rows in the gaps, jittered sizes), the longest stall
// of the UI thread's event loop that one layout causes, beside the longest stall of an idle loop over the
// same span in the same process.
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <random>
#include <vector>

#include "group_photo_roster/service/gpr_grid_layout.h"
#include "support/bench_stall_meter.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"

namespace {

std::vector<GprLayoutPoint> roster(int faces) {
  constexpr double kFace = 80;
  constexpr int kPerRow = 50;
  std::mt19937 random(static_cast<unsigned>(faces));
  std::uniform_real_distribution<double> jitter(-1, 1);
  std::vector<GprLayoutPoint> points;
  for (int i = 0; i < faces; ++i) {
    const int row = i / kPerRow;
    const int seat = i % kPerRow;
    points.push_back({(seat + (row % 2 ? 0.5 : 0)) * 1.75 * kFace + jitter(random) * 6,
                      10000 - row * 2.2 * kFace + jitter(random) * 6, kFace * (1 + 0.08 * jitter(random))});
  }
  return points;
}

void runEventLoopFor(double ms) {
  QTimer::singleShot(static_cast<int>(ms) + 1, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

// The layout on the UI thread, started from the event loop as the roster's controller runs it.
double layoutOnTheLoop(const std::vector<GprLayoutPoint>& points, double& layoutMs) {
  bench::StallMeter meter;
  QTimer::singleShot(5, [&] {
    const auto started = bench::Clock::now();
    const std::vector<GprSeat> seats = computeGprGridLayout(points, {}, {});
    layoutMs = bench::ms_since(started);
    if (seats.size() != points.size()) std::fprintf(stderr, "bench_gpr_grid_layout: seats missing\n");
    QTimer::singleShot(5, [] { QCoreApplication::exit(0); });
  });
  QCoreApplication::exec();
  return meter.longestMs();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::printf("seat layout on the UI thread (one layout per roster size)\n");
  for (const int faces : {300, 1000, 3000}) {
    const std::vector<GprLayoutPoint> points = roster(faces);
    double layoutMs = 0;
    const double stallMs = layoutOnTheLoop(points, layoutMs);
    double idleMs = 0;
    {
      bench::StallMeter meter;
      runEventLoopFor(layoutMs + 10);
      idleMs = meter.longestMs();
    }
    std::printf("  %5d faces: layout %.1f ms; UI thread's longest stall %.2f ms (idle loop over the same span: %.2f ms)\n",
                faces, layoutMs, stallMs, idleMs);
  }
  return bench::Verdicts{}.finish_without_goals();
}
