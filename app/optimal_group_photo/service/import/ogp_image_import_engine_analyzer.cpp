/*
 * Turns an import plan into analysis results indexed by normalised path. The paths become engine
 * inputs, the batch is streamed with progress going to the session's sink, and the held output is
 * then taken and indexed. Stream and take share one lock guard, and the output is taken after a
 * cancel too, so that the engine does not keep it. Later steps look photos up by the same
 * normalised keys.
 */
#include "optimal_group_photo/service/import/ogp_image_import_engine_analyzer.h"

#include "bridge_client/engine_exceptions.h"
#include "utils/app_platform_paths.h"
#include "service/error_format.h"

namespace {

QString ogpEngineErrorText(const std::exception& error) { return errorOwnText(error); }

// Results and eye outputs are keyed by the path the engine reports, so a photo it left out has no
// entry; a path reported twice keeps the later one.
OgpImageAnalyzeResult ogpIndexAnalysis(OgpImportPlan plan, const bridge::OgpImportPipelineBatchOutput& output) {
  OgpImageAnalyzeResult result;
  for (const bridge::ImageFaceResult& image : output.image_results) {
    result.imageResults[normalizeAppPath(QString::fromStdString(image.image_path))] = image;
  }
  for (const bridge::OgpEyeBatchOutput& eyes : output.eye_results) {
    result.eyeOutputs[normalizeAppPath(QString::fromStdString(eyes.image_path))] = eyes;
  }
  // This set holds what was asked for, not what succeeded: a photo without a result is still in
  // it.
  for (const QString& path : plan.pathsToAnalyze) result.analyzedPaths.insert(normalizeAppPath(path));
  // The plan is moved last because the loop above still reads its paths.
  result.plan = std::move(plan);
  return result;
}

}  // namespace

// For a working path w.jpg mapped to r.raw, the input gets path r.raw and working_path w.jpg; an
// unmapped w.jpg gets path w.jpg and no working_path. The map's keys must be normalised, or the
// lookup misses.
std::vector<bridge::OgpImportPipelineImageInput> ogpImportInputs(const QStringList& paths,
                                                                const QMap<QString, QString>& rawByWorking) {
  std::vector<bridge::OgpImportPipelineImageInput> inputs;
  for (const QString& path : paths) {
    const QString working = normalizeAppPath(path);
    bridge::OgpImportPipelineImageInput input;
    if (const auto raw = rawByWorking.constFind(working); raw != rawByWorking.constEnd()) {
      input.path = raw.value().toStdString();
      input.working_path = working.toStdString();
    } else {
      input.path = working.toStdString();
    }
    inputs.push_back(std::move(input));
  }
  return inputs;
}

QCoro::Task<std::optional<OgpImageAnalyzeResult>> OgpImageImportEngineAnalyzer::analyze(
    OgpImportPlan plan, OgpImageImportSession& session, QMap<QString, QString> rawByWorking) {
  // Without paths to analyse, the plan goes on with empty results and the engine and its lock stay
  // untouched.
  if (plan.pathsToAnalyze.isEmpty()) co_return ogpIndexAnalysis(std::move(plan), {});
  OgpImportProgressSink& progress = session.progress();
  progress.setPhaseMessage(QString());
  auto inputs = ogpImportInputs(plan.pathsToAnalyze, rawByWorking);

  auto locking = _engine->heldResultLock().acquire();
  EngineHeldResultLock::Guard guard = co_await locking;
  try {
    auto streaming = _engine->streamImportBatch(std::move(inputs), plan.detectClosedEyes, kFaceQualityThreshold,
                                                [&progress, &session](const bridge::OgpImportImageProgress& item) {
                                                  progress.applyEngineImageEvent(item);
                                                  // A cancel ends the stream here too, should the engine's
                                                  // own cancel be slow to come round.
                                                  return !session.isCancelled();
                                                });
    co_await streaming;
  } catch (const std::exception& error) {
    progress.setFailureReason(QStringLiteral("分析照片失败：") + ogpEngineErrorText(error));
    co_return std::nullopt;
  }
  if (session.isCancelled()) {
    // The engine keeps the output until it is taken: release it, whatever it holds.
    try {
      auto releasing = _engine->takeImportBatch();
      co_await releasing;
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
  }
  bridge::OgpImportPipelineBatchOutput output;
  try {
    auto taking = _engine->takeImportBatch();
    output = co_await taking;
  } catch (const std::exception&) {
    progress.setFailureReason(QStringLiteral("分析结果获取失败，请稍后重试"));
    co_return std::nullopt;
  }
  // Indexing needs only the local output, so the lock is given up first.
  guard.release();
  co_return ogpIndexAnalysis(std::move(plan), output);
}
