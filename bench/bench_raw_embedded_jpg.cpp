// The RAW embedded JPEG tool's run through its controller on the real engine: 200 DNG files, each carrying a
// 24-MP JPEG preview, extracted into "已提取JPG" four at a time. Beside it, exiftool -b -PreviewImage
// extracting the same previews into a folder. Goal: at least as fast as the peer.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QBuffer>
#include <QPainter>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/engine_lib.h"
#include "photo_tools/controller/raw_embedded_jpg_tool_controller.h"
#include "photo_tools/service/pt_engine_calls.h"
#include "service/tracking/app_telemetry.h"
#include "support/bench_verdicts.h"
#include "support/dng_writer.h"
#include "utils/view_util.h"

namespace {

// Both the number of DNG files written and the count every round has to reach. A controller or
// exiftool round that ends with another count gives no figure, so a partial run can't pass for a
// fast one.
constexpr int kFiles = 200;
constexpr int kRounds = 3;

// Empty overrides keep interface work out of the timed run while the controller still has a real
// object to call.
class QuietViewUtil final : public ViewUtil {
 public:
  void showInfoBar(const InfoBarOptions&) override {}
  void releaseAllLoading() override {}
};

class QuietTelemetry final : public AppTelemetry {
 public:
  void track(const QString&, const QString&, const TrackEventFields&) override {}
  // A coroutine that finishes at once, so awaiting it adds no waiting to a run.
  QCoro::Task<> flush() override { co_return; }
};

// A 6000 × 4000 photo-like JPEG at quality 90, as a camera's full-size preview.
std::vector<uint8_t> preview24mp() {
  QImage image(6000, 4000, QImage::Format_RGB888);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, 4000);
  sky.setColorAt(0, QColor(70, 120, 180));
  sky.setColorAt(1, QColor(230, 200, 150));
  painter.fillRect(image.rect(), sky);
  for (int i = 0; i < 60; ++i) {
    painter.setBrush(QColor::fromHsv(i * 23 % 360, 140, 200));
    // The remainders scatter the centres over the whole image: i = 7 gives x = 6839 % 6000 = 839
    // and y = 4291 % 4000 = 291. The radii grow from 150 x 120 to 563 x 415.
    painter.drawEllipse(QPoint((i * 977) % 6000, (i * 613) % 4000), 150 + i * 7, 120 + i * 5);
  }
  // Painting has to end before the loop below writes to the pixel rows directly.
  painter.end();
  // Fine grain, as sensor noise gives a real preview: it keeps the JPEG at a camera's few megabytes.
  uint32_t state = 12345;
  for (int y = 0; y < image.height(); ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < image.width() * 3; ++x) {
      // Unsigned arithmetic wraps at 32 bits by definition, and the fixed start value gives the
      // same grain, and so the same preview, on every run.
      state = state * 1664525u + 1013904223u;
      // The top four bits are 0 to 15, so the grain is -8 to 7. Without the clamp a dark 3 with
      // grain -8 would wrap to 251 instead of staying at 0.
      line[x] = static_cast<uchar>(std::clamp(line[x] + static_cast<int>(state >> 28) - 8, 0, 255));
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 90);
  return engine::testing::with_exif_segment(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Blocks in an event loop until the batch coroutine has finished, so the time covers the whole
// batch and not just its start. It needs the application object that main creates first.
double controllerRunMs(RawEmbeddedJpgToolController& tool) {
  const auto started = std::chrono::steady_clock::now();
  QCoro::waitFor(tool.runBatch());
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bench::TempDir root("bench_raw_embedded_jpg");
  const QString raw = QString::fromStdString(root.path("raw"));
  QDir().mkpath(raw);
  const std::vector<uint8_t> preview = preview24mp();
  for (int i = 0; i < kFiles; ++i)
    engine::testing::write_dng((raw + QStringLiteral("/IMG_%1.DNG").arg(i, 4, 10, QLatin1Char('0'))).toStdString(),
                               {.preview_jpeg = preview});
  std::printf("%d DNG files, each with a %.1f MB JPEG preview of 6000 x 4000\n", kFiles, preview.size() / 1048576.0);

  initEngineLib();
  EngineImageToolsApi api(engineClient());
  QuietViewUtil viewUtil;
  QuietTelemetry telemetry;
  // Holds plain pointers to the two quiet objects, which are declared earlier in main and so
  // outlive every controller built from it.
  PtToolEnv env;
  env.viewUtil = &viewUtil;
  env.telemetry = &telemetry;
  env.clock = systemAppClock();
  env.openFolder = [](QString) -> QCoro::Task<> { co_return; };
  bench::Verdicts verdicts;
  const char* const goal = "exiftool / the controller (median)";
  std::vector<double> ours;
  for (int round = 0; round < kRounds; ++round) {
    const QString out = QString::fromStdString(root.path("out_" + std::to_string(round)));
    QDir().mkpath(out);
    // A new controller and a new folder each round, so the success count belongs to this round
    // alone. Setting them up stays outside the timed call.
    RawEmbeddedJpgToolController tool(env, ptRawExtractCall(api));
    tool.setRawSourceDir(raw);
    tool.setOutputDir(out);
    ours.push_back(controllerRunMs(tool));
    if (tool.successCount() != kFiles) {
      verdicts.not_measured(goal, "only " + std::to_string(tool.successCount()) + " of " + std::to_string(kFiles) +
                                      " previews extracted");
      return verdicts.finish();
    }
  }
  std::vector<double> peer;
  for (int round = 0; round < kRounds; ++round) {
    const std::string out = root.path("exiftool_" + std::to_string(round));
    QDir().mkpath(QString::fromStdString(out));
    // %f stands for the source name without its extension, so IMG_0007.DNG becomes IMG_0007.jpg.
    // exiftool doesn't overwrite existing files with -w, which is why each round needs an empty
    // folder.
    const auto timed = bench::run_timed(
        {.args = {"exiftool", "-q", "-q", "-b", "-PreviewImage", "-w", out + "/%f.jpg", raw.toStdString()}});
    if (!timed) {
      verdicts.not_measured(goal, "exiftool did not run");
      return verdicts.finish();
    }
    // Seconds become milliseconds here, the unit of the controller's times.
    peer.push_back(*timed * 1000.0);
    if (QDir(QString::fromStdString(out)).entryList(QDir::Files).size() != kFiles) {
      verdicts.not_measured(goal, "exiftool wrote " +
                                      std::to_string(QDir(QString::fromStdString(out)).entryList(QDir::Files).size()) +
                                      " files");
      return verdicts.finish();
    }
  }
  const bench::Figures oursMs = bench::figures_of(ours);
  const bench::Figures peerMs = bench::figures_of(peer);
  bench::print_figures("controller, 4 in flight", oursMs);
  bench::print_figures("exiftool -b -PreviewImage", peerMs);
  // The peer's time is on top, so higher is better for the controller: 3000 ms against 1500 ms
  // gives 2.0x, and a tie at 1.0 still meets the goal.
  verdicts.at_least(goal, peerMs.median / oursMs.median, 1.0, "x");
  return verdicts.finish();
}
