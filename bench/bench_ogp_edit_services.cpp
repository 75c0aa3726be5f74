// The best group photo's edit services on the real engine library, each beside a peer on the same inputs:
//  - composePreviewPacked of a 6000 × 4000 JPEG with five stored replacements (one face run, faces carrying
//    their 106 points, so no model runs) beside bridge calls 70 and 122 called bare on the same steps: the
//    stream read to its end, then the take. Rounds alternate the two sides, warm (the preview base and the
//    layers cached) and cold (both caches emptied before each run, outside the timing); the ratio is the
//    service's own cost (timeline, steps, progress, slot lock) on top of the engine's.
//  - savePreviewRgbaAsJpeg of that 3000 × 2000 preview at quality 95 beside `cjpeg -quality 95` of the same
//    pixels as a PPM file, and beside `cjpeg -quality 95 -sample 1x1`, the service's own 4:4:4 sampling.
// Figures are the best and median of the rounds; a loaded machine moves the medians most.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge_client/engine_group_photo_compose_api.h"
#include "bridge_client/engine_lib.h"
#include "ogp_drawn_face.h"
#include "optimal_group_photo/service/ogp_fusion_compose_service.h"
#include "optimal_group_photo/service/ogp_fusion_timeline.h"
#include "optimal_group_photo/service/ogp_model_pack_gate.h"
#include "optimal_group_photo/service/optimal_group_photo_service.h"
#include "support/bench_photos.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"
#include "support/bench_temp_dir.h"
#include "support/bench_timing.h"
#include "support/ogp_ready_pack_gate.h"
#include "support/bench_verdicts.h"

namespace {

constexpr int kPhotoWidth = 6000, kPhotoHeight = 4000;
constexpr std::uint32_t kPreviewWidth = 3000, kPreviewHeight = 2000;  // the engine's preview of that photo
constexpr int kFaces = 5;
constexpr float kFaceRadius = 300;
constexpr int kRounds = 5;
constexpr int kJpegQuality = 95;

using bench::BestAndMedian;

float faceCentreX(int face) { return 700.0f + 1150.0f * static_cast<float>(face); }
constexpr float kFaceCentreY = 1800;

// A detailed photo with five drawn faces in a row, written as a JPEG at quality 95.
QString writeGroupPhoto(const bench::TempDir& folder) {
  const engine::Rgb8Image pixels = bench::detailed_photo(kPhotoWidth, kPhotoHeight, 3);
  QImage image(pixels.pixels.data(), kPhotoWidth, kPhotoHeight, kPhotoWidth * 3, QImage::Format_RGB888);
  QImage photo = image.copy();
  for (int face = 0; face < kFaces; ++face) {
    test_support::ogpDrawFace(photo, faceCentreX(face), kFaceCentreY, kFaceRadius, face % 2 == 0);
  }
  const QString path = QString::fromStdString(folder.path("group.jpg"));
  if (!photo.save(path, "JPG", kJpegQuality)) throw std::runtime_error("cannot write " + path.toStdString());
  return path;
}

// Each face replaced by itself from the same photo through the landmark fusion.
std::vector<bridge::OgpReplaceOp> selfReplacements(const QString& photo) {
  std::vector<bridge::OgpReplaceOp> ops;
  for (int face = 0; face < kFaces; ++face) {
    bridge::OgpReplaceOp op;
    op.donor_image_path = photo.toStdString();
    op.target_face = test_support::ogpDrawnFaceRecord(faceCentreX(face), kFaceCentreY, kFaceRadius);
    op.donor_face = op.target_face;
    op.fusion_mode = 1;
    op.expression_weight = 1;
    op.face_sharpen_amount = 0.2f;
    op.crop_scale = 2.3f;
    ops.push_back(std::move(op));
  }
  return ops;
}

// The five stored pairs of the photo, target face i + 1 in blend order.
std::vector<OgpFusionTimelineEntry> storedTimeline() {
  std::vector<OgpReplacementPair> pairs;
  for (int face = 0; face < kFaces; ++face) {
    OgpReplacementPair pair;
    pair.targetFaceId = face + 1;
    pair.sourceFaceId = 100 + face;
    pair.blendSeq = face + 1;
    pairs.push_back(pair);
  }
  return ogpMergeFusionTimeline({}, pairs);
}

// The controller's conversion of stored pairs into engine operations, here a look-up by target face.
OgpBuildReplaceOps opsOfPairs(std::vector<bridge::OgpReplaceOp> ops) {
  return [ops = std::move(ops)](
             std::vector<OgpReplacementPair> pairs) -> QCoro::Task<std::vector<bridge::OgpReplaceOp>> {
    std::vector<bridge::OgpReplaceOp> chosen;
    for (const OgpReplacementPair& pair : pairs) chosen.push_back(ops.at(static_cast<size_t>(pair.targetFaceId - 1)));
    co_return chosen;
  };
}

// Bridge 70 streamed to its end, then bridge 122: the engine's preview with nothing of the service around it.
QCoro::Task<QByteArray> bareCompose(QString photo, std::vector<bridge::OgpFusionComposeStep> steps) {
  auto stream = EngineApi::optimalGroupPhotoComposeFusionTimelinePreviewWithProgress(photo, steps);
  while (co_await stream.next()) {
  }
  co_return co_await EngineApi::takeOptimalGroupPhotoPreviewBatchResult();
}

void emptyComposeCaches() {
  QCoro::waitFor(EngineApi::optimalGroupPhotoClearPreviewBaseCache());
  QCoro::waitFor(EngineApi::clearOptimalGroupPhotoLayerCache());
}

BestAndMedian bestAndMedian(std::vector<double> seconds) {
  const double best = *std::ranges::min_element(seconds);
  return {best, bench::median(std::move(seconds))};
}

struct SideBySide {
  BestAndMedian ours;
  BestAndMedian peer;
};

// kRounds rounds, each running the peer and then ours after `prepare` (outside the timing), after one untimed
// round of both.
SideBySide alternateRounds(const std::function<void()>& prepare, const std::function<double()>& ours,
                           const std::function<double()>& peer) {
  prepare();
  peer();
  prepare();
  ours();
  std::vector<double> oursSeconds, peerSeconds;
  for (int round = 0; round < kRounds; ++round) {
    prepare();
    peerSeconds.push_back(peer());
    prepare();
    oursSeconds.push_back(ours());
  }
  return {bestAndMedian(oursSeconds), bestAndMedian(peerSeconds)};
}

double timed(const std::function<void()>& body) {
  const auto start = bench::Clock::now();
  body();
  return bench::seconds_since(start);
}

void report(const char* name, const BestAndMedian& seconds) {
  std::printf("%-60s best %8.1f ms  median %8.1f ms\n", name, seconds.best * 1e3, seconds.median * 1e3);
}

void reportRatio(const char* name, const SideBySide& sides) {
  std::printf("%s: %.2fx (best), %.2fx (median)\n", name, sides.ours.best / sides.peer.best,
              sides.ours.median / sides.peer.median);
}

// The preview both ways, warm and cold; returns the preview, which both sides must have composed alike.
QByteArray previewFigures(OgpFusionComposeService& compose, const QString& photo,
                          const std::vector<bridge::OgpReplaceOp>& ops) {
  const std::vector<OgpFusionTimelineEntry> timeline = storedTimeline();
  const std::vector<bridge::OgpFusionComposeStep> steps =
      QCoro::waitFor(compose.buildComposeSteps(opsOfPairs(ops), QString(), timeline));
  if (steps.size() != 1 || steps[0].ops.size() != static_cast<size_t>(kFaces)) {
    throw std::runtime_error("the timeline did not become one step of five replacements");
  }
  int progressItems = 0;
  const OgpProgressCallback onProgress = [&progressItems](double, const QString&) { ++progressItems; };
  QByteArray viaService, bare;
  const auto ours = [&] {
    return timed([&] {
      std::optional<QByteArray> preview =
          QCoro::waitFor(compose.composePreviewPacked(photo, opsOfPairs(ops), onProgress, QString(), timeline));
      if (!preview) throw std::runtime_error("the service composed no preview");
      viaService = std::move(*preview);
    });
  };
  const auto peer = [&] { return timed([&] { bare = QCoro::waitFor(bareCompose(photo, steps)); }); };

  const SideBySide warm = alternateRounds([] {}, ours, peer);
  report("composePreviewPacked, warm", warm.ours);
  report("bridge 70 + 122 bare, warm", warm.peer);
  reportRatio("service against the bare calls, warm", warm);
  const SideBySide cold = alternateRounds(emptyComposeCaches, ours, peer);
  report("composePreviewPacked, cold (caches emptied)", cold.ours);
  report("bridge 70 + 122 bare, cold (caches emptied)", cold.peer);
  reportRatio("service against the bare calls, cold", cold);
  if (viaService != bare) throw std::runtime_error("the service and the bare calls composed different previews");
  std::uint32_t size[2] = {0, 0};
  if (viaService.size() >= 8) std::memcpy(size, viaService.constData(), sizeof size);
  if (size[0] != kPreviewWidth || size[1] != kPreviewHeight) {
    throw std::runtime_error("the preview is " + std::to_string(size[0]) + " × " + std::to_string(size[1]) +
                             ", not 3000 × 2000");
  }
  if (progressItems == 0) throw std::runtime_error("the service reported no progress");
  return viaService;
}

// The preview's RGB pixels as a binary PPM, cjpeg's input.
std::vector<uint8_t> ppmOfPacked(const QByteArray& packed) {
  std::uint32_t size[2];
  std::memcpy(size, packed.constData(), sizeof size);
  const std::string header = "P6\n" + std::to_string(size[0]) + " " + std::to_string(size[1]) + "\n255\n";
  std::vector<uint8_t> out(header.begin(), header.end());
  const auto* rgba = reinterpret_cast<const uint8_t*>(packed.constData()) + 8;
  for (size_t i = 0; i < size_t{size[0]} * size[1]; ++i) out.insert(out.end(), rgba + i * 4, rgba + i * 4 + 3);
  return out;
}

std::function<double()> cjpegRun(const bench::TempDir& folder, const std::string& ppm, std::vector<std::string> extra) {
  std::vector<std::string> args{"cjpeg", "-quality", std::to_string(kJpegQuality)};
  args.insert(args.end(), extra.begin(), extra.end());
  args.insert(args.end(), {"-outfile", folder.path("cjpeg.jpg"), ppm});
  return [command = bench::Command{.args = args}] {
    const auto seconds = bench::run_timed(command);
    if (!seconds) throw std::runtime_error("cjpeg failed (is libjpeg-turbo-progs installed?)");
    return *seconds;
  };
}

void jpegFigures(OptimalGroupPhotoService& service, const bench::TempDir& folder, const QByteArray& preview) {
  const std::string ppm = folder.write("preview.ppm", ppmOfPacked(preview));
  const QString output = QString::fromStdString(folder.path("preview.jpg"));
  const auto ours = [&] {
    return timed([&] {
      if (QCoro::waitFor(service.savePreviewRgbaAsJpeg(output, preview)) != output) {
        throw std::runtime_error("savePreviewRgbaAsJpeg answered another path");
      }
    });
  };
  const SideBySide asked = alternateRounds([] {}, ours, cjpegRun(folder, ppm, {}));
  const SideBySide sameSampling = alternateRounds([] {}, ours, cjpegRun(folder, ppm, {"-sample", "1x1"}));
  if (QImage(output).size() != QSize(kPreviewWidth, kPreviewHeight)) {
    throw std::runtime_error("the saved preview does not read back at its size");
  }
  report("savePreviewRgbaAsJpeg 3000 x 2000, quality 95 (4:4:4)", asked.ours);
  report("cjpeg -quality 95 (its default 4:2:0)", asked.peer);
  report("cjpeg -quality 95 -sample 1x1 (4:4:4)", sameSampling.peer);
  reportRatio("savePreviewRgbaAsJpeg against cjpeg -quality 95", asked);
  reportRatio("savePreviewRgbaAsJpeg against cjpeg -quality 95 -sample 1x1", sameSampling);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return bench::run_without_goals("bench_ogp_edit_services", [&](bench::Verdicts&) {
    const bench::TempDir folder("bench_ogp_edit_services");
    const QString photo = writeGroupPhoto(folder);
    initEngineLib();
    OgpReadyPackGate packs;
    OptimalGroupPhotoService service(engineClient(), packs);
    OgpFusionComposeService compose(service);
    std::printf("ogp edit services: %d × %d JPEG, %d direct replacements in one run; %d alternating rounds\n",
                kPhotoWidth, kPhotoHeight, kFaces, kRounds);
    const QByteArray preview = previewFigures(compose, photo, selfReplacements(photo));
    jpegFigures(service, folder, preview);
  });
}
