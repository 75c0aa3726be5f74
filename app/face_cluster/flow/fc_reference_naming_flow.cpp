/*
 * Names persons by matching the face on each reference photo with the persons' stored faces. Both
 * public start methods fill a ReferenceRequest and share one path: filter the photos, collect a
 * feature per confirmed person, detect a face and find a name per photo, pair persons with
 * references, write the names. The mode decides where a name comes from and whether the photo
 * becomes a cover. Helpers that can be cancelled answer with an empty optional once they have sent
 * the closing event, so the caller has to return without sending another.
 */
#include "face_cluster/flow/fc_reference_naming_flow.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <optional>
#include <utility>

#include "face_cluster/flow/fc_progress_events.h"
#include "face_cluster/service/fc_reference_pairing.h"
#include "face_cluster/service/fc_reference_photos.h"
#include "face_cluster/flow/fc_naming_run.h"
#include "face_cluster/data/cluster_repository.h"
#include "data/face/face_feature.h"
#include "service/native/person_name_extractor.h"
#include "utils/app_file_system.h"

namespace {

// FileName takes the name from the file, RecognisedText from text on the photo, Assist from the
// caller.
enum class NamingMode { FileName, RecognisedText, Assist };

// The single-photo face job that embeds a reference face.
constexpr double kReferenceSimilarityThreshold = 0.9;
constexpr float kReferenceFaceQualityThreshold = 0.0F;

struct ReferenceRequest {
  NamingMode mode = NamingMode::FileName;
  std::vector<FcNamedReferenceImage> photos;  // the names only in the assist mode
  bool fastOcr = false;
};

// The usable references, trimmed, in the given order.
std::vector<FcNamedReferenceImage> validReferences(const ReferenceRequest& request) {
  // The disk is asked last, after the checks on the strings. A dropped photo does not count in the
  // run's total.
  const AppFileSystem& fileSystem = AppFileSystem::current();
  std::vector<FcNamedReferenceImage> valid;
  for (const FcNamedReferenceImage& photo : request.photos) {
    FcNamedReferenceImage trimmed{photo.imagePath.trimmed(), photo.name.trimmed()};
    if (trimmed.imagePath.isEmpty() || !fcIsReferencePhotoName(trimmed.imagePath)) continue;
    if (request.mode == NamingMode::Assist && trimmed.name.isEmpty()) continue;
    if (!fileSystem.isFile(trimmed.imagePath)) continue;
    valid.push_back(std::move(trimmed));
  }
  return valid;
}

// The person's face feature: its cover face's, else that of its most confident face (the first of equals).
QCoro::Task<std::optional<std::vector<float>>> clusterMatchFeature(FcNamingRun& run, ClusterModel cluster) {
  // The result is empty when there is no face or the blob decodes to nothing; the person then
  // cannot be matched.
  QByteArray blob;
  if (cluster.representativeFace && !cluster.representativeFace->feature.isEmpty()) {
    blob = cluster.representativeFace->feature;
  } else {
    auto reading = run.clusters().getClusterFaces(cluster.id);
    const std::vector<FaceModel> faces = co_await reading;
    const FaceModel* best = nullptr;
    for (const FaceModel& face : faces) {
      // A missing confidence counts as 0, and strictly greater keeps the earlier face: of 0.7, 0.9
      // and 0.9 the second wins.
      if (best == nullptr || face.confidence.value_or(0) > best->confidence.value_or(0)) best = &face;
    }
    // best points into faces, which ends with this block, so the feature is taken out here.
    if (best != nullptr) blob = best->feature;
  }
  std::vector<float> feature = decodeFaceFeature(blob);
  if (feature.empty()) co_return std::nullopt;
  co_return feature;
}

// Ends a cancelled run: its last event, then the reload that shows what was named before.
QCoro::Task<> endCancelled(FcNamingRun& run, std::int64_t current, std::int64_t total) {
  run.finish(current, total, fcCancelledMessage());
  auto refreshing = run.closingRefresh();
  co_await refreshing;
}

// The confirmed persons' features; none when the run was cancelled meanwhile (and has ended).
QCoro::Task<std::optional<std::vector<FcPersonFeature>>> personFeatures(FcNamingRun& run, std::int64_t total) {
  // No value means cancelled and ended; an empty list means that no person has a usable feature,
  // which the caller reports itself.
  auto reading = run.clusters().getProjectClusters(run.projectId());
  const std::vector<ClusterModel> clusters = co_await reading;
  std::vector<FcPersonFeature> persons;
  for (const ClusterModel& cluster : clusters) {
    if (cluster.isIsolated) continue;
    if (run.cancelled()) {
      auto ending = endCancelled(run, 0, total);
      co_await ending;
      co_return std::nullopt;
    }
    auto matching = clusterMatchFeature(run, cluster);
    std::optional<std::vector<float>> feature = co_await matching;
    if (feature) persons.push_back({std::move(*feature), cluster.id});
  }
  co_return persons;
}

// Runs the face job on the one photo to its end; false when the run was cancelled while it ran.
QCoro::Task<bool> detectFaces(FcNamingRun& run, QString path) {
  // The stream is read to its end even though the items are not used, since the caller fetches the
  // result once the job is over.
  FaceClusterOptions options;
  options.useWholeImageIfNoFace = true;
  options.faceQualityThreshold = kReferenceFaceQualityThreshold;
  EngineStream<bridge::ClusterProgress> stream =
      run.engine().clusterWithProgress(QStringList{path}, true, kReferenceSimilarityThreshold, options);
  while (true) {
    auto next = stream.next();
    const std::optional<bridge::ClusterProgress> item = co_await next;
    if (!item) break;
    if (run.cancelled()) {
      // Closing the stream alone leaves the job running to its end.
      run.stopEngineTasks();
      stream.cancel();
      break;
    }
  }
  // Asked after the loop as well, so a cancel that arrives with the last item still counts.
  co_return !run.cancelled();
}

// No value or an empty name makes the caller skip the photo. A name from recognised text is taken
// whatever its level, unlike in the scan of the project's own photos.
QCoro::Task<std::optional<QString>> referenceName(FcNamingRun& run, const ReferenceRequest& request,
                                                  const FcNamedReferenceImage& photo) {
  switch (request.mode) {
    // completeBaseName cuts at the last dot: Li.Wei.jpg gives Li.Wei.
    case NamingMode::FileName: co_return QFileInfo(photo.imagePath).completeBaseName().trimmed();
    case NamingMode::Assist: co_return photo.name;
    case NamingMode::RecognisedText: break;
  }
  auto recognising = run.recognisedLines(photo.imagePath, request.fastOcr);
  const QStringList lines = co_await recognising;
  if (lines.isEmpty()) co_return std::nullopt;
  auto extracting = run.nameExtractor().extractPersonName(lines);
  const PersonNameResult found = co_await extracting;
  if (!found.name) co_return std::nullopt;
  co_return found.name->trimmed();
}

// The faces of the references, in order; none when the run was cancelled meanwhile (and has ended).
QCoro::Task<std::optional<std::vector<FcReferenceFace>>> referenceFaces(FcNamingRun& run,
                                                                        const ReferenceRequest& request,
                                                                        std::vector<FcNamedReferenceImage> photos) {
  const auto total = static_cast<std::int64_t>(photos.size());
  const FcReferenceFaceRule rule =
      request.mode == NamingMode::Assist ? FcReferenceFaceRule::LargestBox : FcReferenceFaceRule::HighestScore;
  std::vector<FcReferenceFace> references;
  // A photo without a usable face or name is skipped and the run goes on. The name is looked up
  // after the face, so no text is read for a photo that could not be matched.
  for (std::int64_t i = 0; i < total; ++i) {
    const FcNamedReferenceImage& photo = photos[static_cast<std::size_t>(i)];
    bool finished = !run.cancelled();
    // Held until the result is taken: the engine keeps one clustering result for every tool.
    EngineHeldResultLock::Guard heldResult;
    if (finished) {
      run.report(i, total, QStringLiteral("检测人脸 %1/%2").arg(i + 1).arg(total), true);
      auto locking = run.engine().lockHeldResult();
      // Taken before the job starts and kept past it, because another job in between could replace
      // the result that is fetched below.
      heldResult = co_await locking;
      auto detecting = detectFaces(run, photo.imagePath);
      finished = co_await detecting;
    }
    if (!finished) {
      // Let go before the closing refresh, which would otherwise run with the engine's result
      // still locked.
      heldResult.release();
      auto ending = endCancelled(run, i, total);
      co_await ending;
      co_return std::nullopt;
    }
    auto fetching = run.engine().getLastClusterResult();
    const bridge::ClusterResult result = co_await fetching;
    // The result is a local value now, so finding the feature and the name below needs no lock.
    heldResult.release();
    std::optional<std::vector<float>> feature = fcReferenceFaceFeature(result, photo.imagePath, rule);
    if (!feature) continue;
    auto naming = referenceName(run, request, photo);
    const std::optional<QString> name = co_await naming;
    if (!name || name->isEmpty()) continue;
    // i is the place in the filtered list, gaps included: if photo 0 is skipped, the next entry
    // carries 1.
    references.push_back({std::move(*feature), photo.imagePath, *name, i});
  }
  co_return references;
}

// A copy of the reference photo as the person's named cover; none when the photo has gone.
std::optional<QString> copyNamedCoverImageToProject(const FcNamingRun& run, std::int64_t clusterId, const QString& name,
                                                    const QString& sourcePath) {
  // Errors of the folder or the copy throw and end the naming; a missing photo does not, and the
  // person is then written without a cover path.
  AppFileSystem& fileSystem = AppFileSystem::current();
  if (!fileSystem.isFile(sourcePath)) return std::nullopt;
  const QString folder = run.namedCoversPath();
  valueOrThrow(fileSystem.createDirectories(folder));
  const QString target = QDir(folder).filePath(fcNamedCoverFileName(clusterId, name, sourcePath));
  valueOrThrow(fileSystem.copyFile(sourcePath, target));
  return target;
}

// Assist leaves the switch for the return below, so a new mode without a case of its own would get
// the assist text.
QString successText(NamingMode mode, std::int64_t count) {
  switch (mode) {
    case NamingMode::FileName: return QStringLiteral("文件名命名完成：%1 个").arg(count);
    case NamingMode::RecognisedText: return QStringLiteral("OCR 命名完成：%1 个").arg(count);
    case NamingMode::Assist: break;
  }
  return QStringLiteral("协助命名（头像匹配）：%1 个").arg(count);
}

QCoro::Task<> finishReferenceFaceNaming(FcNamingRun& run, NamingMode mode, const std::vector<FcPersonFeature>& persons,
                                        std::int64_t total, const std::vector<FcReferenceFace>& references) {
  if (references.empty()) {
    run.finish(total, total, QStringLiteral("没有可用的参考图（需检测到人脸且名字有效）"));
    auto refreshing = run.closingRefresh();
    co_await refreshing;
    co_return;
  }
  std::int64_t count = 0;
  for (const FcReferencePair& pair : fcPairReferencesGreedily(persons, references)) {
    // Names read from a photo bring no cover with them, in line with the flag that referenceNaming
    // gives to resetNamingMarks.
    const std::optional<QString> cover =
        mode == NamingMode::RecognisedText
            ? std::nullopt
            : copyNamedCoverImageToProject(run, pair.clusterId, pair.name, pair.imagePath);
    auto writing = run.clusters().updateClusterNameWithNamedCoverPath(pair.clusterId, pair.name, cover);
    co_await writing;
    ++count;
  }
  // A cancel does not break off the writes above; the names stay, and the refresh in endCancelled
  // shows them.
  if (run.cancelled()) {
    auto ending = endCancelled(run, total, total);
    co_await ending;
    co_return;
  }
  run.finish(total, total, QStringLiteral("完成（匹配 %1 个人物）").arg(count));
  auto refreshing = run.closingRefresh();
  co_await refreshing;
  run.notify(InfoBarSeverity::Success, QStringLiteral("完成"), successText(mode, count));
}

// Photos are filtered before the pack and the dialog, so a request without usable photos needs
// neither. For recognised text the pack is taken before the dialog opens and the extractor is set
// up after it.
QCoro::Task<> referenceNaming(FcNamingRun& run, ReferenceRequest request) {
  auto loading = run.modelsLoaded();
  if (!co_await loading) co_return;
  auto resetting = run.resetNamingMarks(request.mode != NamingMode::RecognisedText);
  co_await resetting;
  std::vector<FcNamedReferenceImage> photos = validReferences(request);
  if (photos.empty()) {
    const QString message = request.mode == NamingMode::Assist ? QStringLiteral("没有有效的参考图片")
                                                               : QStringLiteral("没有有效的图片文件");
    run.notify(InfoBarSeverity::Warning, QStringLiteral("提示"), message);
    run.finish(0, 0, message);
    co_return;
  }
  // Taken here because photos is moved into referenceFaces further down.
  const auto total = static_cast<std::int64_t>(photos.size());
  if (!run.isPageOpen()) {  // the page has gone: nobody to show anything to
    run.finish(0, total, fcCancelledMessage());
    co_return;
  }
  const bool readsText = request.mode == NamingMode::RecognisedText;
  if (readsText) {
    auto taking = run.takeOcrPack(total);
    if (!co_await taking) co_return;
  }
  auto opening = run.openProgressDialog();
  co_await opening;
  if (readsText) {
    auto initializing = run.initializeNameExtractor(total);
    if (!co_await initializing) co_return;
  }

  auto featuring = personFeatures(run, total);
  const std::optional<std::vector<FcPersonFeature>> persons = co_await featuring;
  if (!persons) co_return;
  if (persons->empty()) {
    run.finish(0, total, QStringLiteral("没有可匹配的人物（需先完成分片）"));
    co_return;
  }
  auto detecting = referenceFaces(run, request, std::move(photos));
  const std::optional<std::vector<FcReferenceFace>> references = co_await detecting;
  if (!references) co_return;
  auto finishing = finishReferenceFaceNaming(run, request.mode, *persons, total, *references);
  co_await finishing;
}

// The body is a plain lambda that owns the request; referenceNaming takes its own copy by value,
// so its frame does not depend on the lambda. The run and the body stay in this frame until the
// end.
QCoro::Task<> startReferenceNaming(FcNamingFlow& flow, std::shared_ptr<FcNamingPage> page, ReferenceRequest request) {
  auto run = std::make_shared<FcNamingRun>(flow, std::move(page));
  const auto body = [request = std::move(request)](FcNamingRun& naming) { return referenceNaming(naming, request); };
  auto running = FcNamingRun::execute(run, body);
  co_await running;
}

}  // namespace

// Not a coroutine itself: it fills the request and returns the task of startReferenceNaming, whose
// frame owns page and request. The names stay blank, as these two modes find them per photo.
QCoro::Task<> FcReferenceNamingFlow::start(std::shared_ptr<Page> page, QStringList imagePaths, bool namesByOcr,
                                           bool fastOcr) {
  ReferenceRequest request;
  request.mode = namesByOcr ? NamingMode::RecognisedText : NamingMode::FileName;
  request.fastOcr = fastOcr;
  for (const QString& path : imagePaths) request.photos.push_back({path, {}});
  return startReferenceNaming(*this, std::move(page), std::move(request));
}

// The caller's names are used as given apart from trimming; entries with a blank name are dropped
// in validReferences.
QCoro::Task<> FcReferenceNamingFlow::startWithNames(std::shared_ptr<Page> page,
                                                    std::vector<FcNamedReferenceImage> references) {
  ReferenceRequest request;
  request.mode = NamingMode::Assist;
  request.photos = std::move(references);
  return startReferenceNaming(*this, std::move(page), std::move(request));
}
