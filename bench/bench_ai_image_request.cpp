// The chat request of the AI repaint with a 20 MB patch, sent to the local image stand-in
// (tools/ai_image_stand_in.py) through the real client: the UI thread's longest stall while it is built and
// sent, beside the longest stall of an idle event loop over the same span in the same process; and the
// data-URL encoding's throughput beside coreutils base64 on the same bytes in the same run (limit: within
// 1.5 times).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QThreadPool>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <random>
#include <stdexcept>

#include "python_stand_in.h"
#include "support/bench_process.h"
#include "support/bench_stall_meter.h"
#include "support/bench_temp_dir.h"
#include "support/bench_timing.h"
#include "support/bench_verdicts.h"
#include "service/ai_image/ai_image_data_url.h"
#include "service/ai_image/ai_image_provider.h"
#include "service/ai_image/ai_inpaint_remote_config.h"
#include "utils/app_clock.h"
#include "utils/vexilo_http_overrides.h"
#include "vexilo_test_paths.h"

namespace {

constexpr qsizetype kPatchBytes = 20 * 1024 * 1024;
constexpr double kEncodingLimit = 1.5;

using bench::StallMeter;

// Runs the event loop until the task completes.
template <class T>
void runToEnd(QCoro::Task<T> task) {
  bool done = false;
  auto watch = [&](QCoro::Task<T> inner) -> QCoro::Task<> {
    try {
      co_await inner;
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "bench_ai_image_request: %s\n", failure.what());
    }
    done = true;
    QCoreApplication::exit(0);
  };
  auto watching = watch(std::move(task));
  if (!done) QCoreApplication::exec();
}

void runEventLoopFor(double ms) {
  QTimer::singleShot(static_cast<int>(ms), [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

QByteArray patchBytes() {
  QByteArray bytes(kPatchBytes, Qt::Uninitialized);
  std::mt19937 random(7);
  for (char& byte : bytes) byte = static_cast<char>(random());
  bytes[0] = '\xFF';
  bytes[1] = '\xD8';
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bench::Verdicts verdicts;
  try {
    PythonStandIn standIn(QString::fromStdString(vexilo::test_path("VEXILO_AI_IMAGE_STAND_IN")), {});
    const QByteArray patch = patchBytes();

    AiInpaintRequest request;
    request.config = {standIn.origin() + QStringLiteral("/v1"), QStringLiteral("bench-key"), AiImageModelPreset::nanoBanana};
    request.patch = patch;
    request.mask = QByteArray(64 * 1024, '\0');
    request.prompt = QStringLiteral("bench");
    AiImageProviderContext context = AiImageProviderContext::standard();
    context.remoteConfig = &AiInpaintRemoteConfig::instance();
    std::unique_ptr<AiImageProvider> provider = createAiImageProvider(AiImageModelPreset::nanoBanana, context);

    double requestMs = 0;
    double requestStallMs = 0;
    {
      StallMeter meter;
      const auto started = bench::Clock::now();
      runToEnd(provider->editRegion(request));
      requestMs = bench::ms_since(started);
      requestStallMs = meter.longestMs();
    }
    double idleStallMs = 0;
    {
      StallMeter meter;
      runEventLoopFor(requestMs);
      idleStallMs = meter.longestMs();
    }
    std::printf("chat request with a %lld-byte patch: %.1f ms; UI thread's longest stall %.2f ms (idle loop over the same span: %.2f ms)\n",
                static_cast<long long>(patch.size()), requestMs, requestStallMs, idleStallMs);

    const auto encodeStarted = bench::Clock::now();
    const QByteArray url = dataUrlFromBytes(patch, "image/jpeg");
    const double encodeMs = bench::ms_since(encodeStarted);
    bench::TempDir dir("bench_ai_image_request");
    const std::string input =
        dir.write("patch.bin", std::span(reinterpret_cast<const uint8_t*>(patch.constData()), static_cast<size_t>(patch.size())));
    const std::expected<double, bench::RunFailure> peer =
        bench::run_timed({.args = {"base64", "-w0", input}, .output_file = dir.path("patch.b64")});
    if (!peer) throw std::runtime_error("coreutils base64 did not run");
    const double peerMs = *peer * 1000.0;
    const double megabytes = static_cast<double>(patch.size()) / (1024.0 * 1024.0);
    std::printf("data URL encoding: %.1f MB/s (%.1f ms, %lld characters); coreutils base64: %.1f MB/s (%.1f ms); ratio %.2f (limit %.1f)\n",
                megabytes / (encodeMs / 1000.0), encodeMs, static_cast<long long>(url.size()), megabytes / (peerMs / 1000.0), peerMs,
                encodeMs / peerMs, kEncodingLimit);
    // The same encoder into a buffer already in memory: apart from the first touch of the fresh pages the
    // figure above holds, which costs more than the encoding on some virtual machines.
    QByteArray warm(base64EncodedLength(patch.size()), '\0');
    const auto warmStarted = bench::Clock::now();
    writeBase64(patch, warm.data());
    const double warmMs = bench::ms_since(warmStarted);
    std::printf("Base64 into a buffer already in memory: %.1f MB/s (%.1f ms)\n", megabytes / (warmMs / 1000.0), warmMs);
    verdicts.at_most("data URL encoding / coreutils base64", encodeMs / peerMs, kEncodingLimit, "x");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_ai_image_request: %s\n", error.what());
    verdicts.not_measured("data URL encoding / coreutils base64", error.what());
  }
  return verdicts.finish();
}
