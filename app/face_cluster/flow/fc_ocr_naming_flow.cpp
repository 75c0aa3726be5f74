/*
 * Reads the text on the photos of a project's confirmed persons and names a person when a name
 * turns up. FcOcrNamingFlow::start wraps the coroutine ocrNaming in a shared run object; that
 * coroutine prepares models, text pack, dialog and name extractor, then loads the persons and
 * hands them one by one to scanPerson. One ScanState passes through the whole scan, so the counts
 * and the set of read paths carry over from person to person. A step that answers false ends the
 * coroutine without a further event from here.
 */
#include "face_cluster/flow/fc_ocr_naming_flow.h"

#include <QDebug>
#include <QSet>

#include <optional>
#include <utility>
#include <vector>

#include "face_cluster/service/fc_ocr_name_votes.h"
#include "face_cluster/flow/fc_progress_events.h"
#include "face_cluster/flow/fc_naming_run.h"
#include "face_cluster/data/cluster_repository.h"
#include "service/native/person_name_extractor.h"

namespace {

// Levels of PersonNameExtractor: a label's value or the recogniser's name ends a person's scan.
constexpr int kLabelLevel = 3;
constexpr int kRecogniserLevel = 2;
constexpr int kWordListLevel = 1;

struct ScannedPerson {
  ClusterModel cluster;
  std::vector<ImageModel> photos;
};

// Where the scan stands across persons.
struct ScanState {
  // Photos handled so far, including those skipped or left unread once the person has a name.
  std::int64_t processed = 0;
  std::int64_t total = 0;
  bool fastOcr = false;
  QSet<QString> readPaths;  // a photo of several persons is read once per run
};

// An unnamed or empty-named person with id 12 gets the label 人物12.
QString labelOf(const ClusterModel& cluster) {
  if (cluster.name && !cluster.name->isEmpty()) return *cluster.name;
  return QStringLiteral("人物") + QString::number(cluster.id);
}

void log(const QString& line) { qDebug().noquote() << QStringLiteral("[OCR] ") + line; }

// Loads all photo lists up front, since the progress total has to be known before the first photo
// is read. Isolated clusters are left out.
QCoro::Task<std::vector<ScannedPerson>> confirmedPersons(FcNamingRun& run) {
  auto reading = run.clusters().getProjectClusters(run.projectId());
  const std::vector<ClusterModel> clusters = co_await reading;
  std::vector<ScannedPerson> persons;
  for (const ClusterModel& cluster : clusters) {
    if (cluster.isIsolated) continue;
    auto photosOf = run.clusters().getClusterImages(cluster.id);
    std::vector<ImageModel> photos = co_await photosOf;
    persons.push_back({cluster, std::move(photos)});
  }
  co_return persons;
}

// Scans one person's photos; false when the run was cancelled (its last event is out).
QCoro::Task<bool> scanPerson(FcNamingRun& run, const ScannedPerson& person, ScanState& state) {
  const QString label = labelOf(person.cluster);
  const auto n = static_cast<std::int64_t>(person.photos.size());
  FcOcrNameVotes votes;
  std::optional<QString> chosen;
  for (std::int64_t k = 1; k <= n && !chosen; ++k) {
    if (run.cancelled()) {
      run.finish(state.processed, state.total, fcCancelledMessage());
      co_return false;
    }
    run.report(state.processed + 1, state.total,
               QStringLiteral("正在扫描 %1 的第 %2 张照片").arg(label).arg(k), true);
    const QString path = person.photos[static_cast<std::size_t>(k - 1)].path;
    // A path read for an earlier person is not read again here and adds no vote for this one, but
    // it still counts as handled so that the total is reached.
    if (state.readPaths.contains(path)) {
      ++state.processed;
      continue;
    }
    // Entered before recognition, so a photo without text is not tried twice either.
    state.readPaths.insert(path);
    if (run.cancelled()) {
      run.finish(state.processed + 1, state.total, fcCancelledMessage());
      co_return false;
    }
    auto recognising = run.recognisedLines(path, state.fastOcr);
    const QStringList lines = co_await recognising;
    if (lines.isEmpty()) {
      ++state.processed;
      continue;
    }
    auto extracting = run.nameExtractor().extractPersonName(lines);
    const PersonNameResult found = co_await extracting;
    log(QStringLiteral("提取到的名字: ") + found.name.value_or(QStringLiteral("null")) +
        QStringLiteral(", 置信度等级: ") + QString::number(found.level));
    if (!found.name || found.name->isEmpty()) {
      log(QStringLiteral("✗ 未提取到名字"));
    } else if (found.level == kLabelLevel || found.level == kRecogniserLevel) {
      log((found.level == kLabelLevel ? QStringLiteral("✓ 特殊格式，超高置信度，立即使用: ")
                                      : QStringLiteral("✓ 高置信度，立即使用并停止扫描: ")) + *found.name);
      auto naming = run.clusters().updateClusterName(person.cluster.id, *found.name);
      co_await naming;
      // With n = 10 and a name on photo k = 4, three photos are counted already and this adds 7,
      // which gives 10. The continue below then skips the single increment at the loop's end,
      // which would count photo 4 twice.
      state.processed += n - k + 1;  // the person's remaining photos count as handled
      run.report(state.processed, state.total, label + QStringLiteral(" 已识别为 ") + *found.name, true);
      chosen = found.name;
      continue;
    } else if (found.level == kWordListLevel) {
      const int count = votes.add(*found.name);
      log(QStringLiteral("~ 词表候选: ") + found.name->trimmed() + QStringLiteral(", 次数=") + QString::number(count));
    } else {
      log(QStringLiteral("✗ 非目标等级，忽略: ") + *found.name + QStringLiteral(", 等级: ") + QString::number(found.level));
    }
    ++state.processed;
  }
  // Reached without a name of level 3 or 2. The votes may hold no winner, in which case nothing is
  // written for this person. The photos are all counted by now, so the report leaves the count as
  // it is.
  if (!chosen) {
    chosen = votes.winner();
    if (chosen) {
      auto naming = run.clusters().updateClusterName(person.cluster.id, *chosen);
      co_await naming;
      run.report(state.processed, state.total, label + QStringLiteral(" 候选命名为 ") + *chosen, true);
    }
  }
  log(QStringLiteral("聚类 ") + label + QStringLiteral(" 扫描完成，最终名字: ") + chosen.value_or(QStringLiteral("null")));
  co_return true;
}

QCoro::Task<> ocrNaming(FcNamingRun& run, bool fastOcr) {
  auto loading = run.modelsLoaded();
  if (!co_await loading) co_return;
  auto resetting = run.resetNamingMarks(false);
  co_await resetting;
  auto taking = run.takeOcrPack(0);
  if (!co_await taking) co_return;
  auto opening = run.openProgressDialog();
  co_await opening;
  auto initializing = run.initializeNameExtractor(0);
  if (!co_await initializing) co_return;

  auto reading = confirmedPersons(run);
  const std::vector<ScannedPerson> persons = co_await reading;
  ScanState state;
  state.fastOcr = fastOcr;
  for (const ScannedPerson& person : persons) state.total += static_cast<std::int64_t>(person.photos.size());
  if (state.total == 0) {
    run.finish(0, 0, QStringLiteral("没有可扫描的照片"));
    co_return;
  }
  run.report(0, state.total, QStringLiteral("开始扫描..."), true);
  for (const ScannedPerson& person : persons) {
    // scanPerson looks for a cancel inside its photo loop, which a person without photos never
    // enters.
    if (run.cancelled()) {
      run.finish(state.processed, state.total, fcCancelledMessage());
      co_return;
    }
    auto scanning = scanPerson(run, person, state);
    if (!co_await scanning) co_return;
  }

  // Read once, so that the last event and the notice agree even if the flag changes during the
  // refresh.
  const bool cancelled = run.cancelled();
  run.finish(state.processed, state.total, cancelled ? fcCancelledMessage() : QStringLiteral("完成"));
  auto refreshing = run.closingRefresh();
  co_await refreshing;
  if (!cancelled) run.notify(InfoBarSeverity::Success, QStringLiteral("完成"), QStringLiteral("OCR 命名完成"));
}

}  // namespace

// The shared run stays alive in this coroutine's frame until the naming has ended, which the plain
// references passed down to ocrNaming and scanPerson depend on.
QCoro::Task<> FcOcrNamingFlow::start(std::shared_ptr<Page> page, bool fastOcr) {
  auto run = std::make_shared<FcNamingRun>(*this, std::move(page));
  auto running = FcNamingRun::execute(run, [fastOcr](FcNamingRun& naming) { return ocrNaming(naming, fastOcr); });
  co_await running;
}
