// The person export of a project detail page: one folder per confirmed person with copies (or scaled
// JPEG versions) of its photos, optionally split into scene subfolders, with a cover, and with the group
// photos gathered once in a folder of their own. The database is only read and the photos only copied.
#include <QDebug>
#include <QDir>

#include <algorithm>
#include <exception>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "face_cluster/service/fc_export_avatar_items.h"
#include "face_cluster/service/fc_export_files.h"
#include "face_cluster/flow/fc_progress_events.h"
#include "face_cluster/flow/fc_export_run.h"
#include "service/native/ai_engine_error.h"

// Named, not anonymous: the export coroutine's frame holds the run (GCC's -Wsubobject-linkage in unity
// batches).
namespace fc_person_export_detail {

using namespace fc_export_plan;

// Thrown at a cancel check; ends the run.
struct ExportCancelled {};

void debugLine(const QString& line) { qDebug().noquote() << line; }

// One object serves one run: the counters start at zero and are not reset. run() turns a cancel or
// an error into events and notices, while exportAll() does the work in order: load, count, write.
class PersonExportRun {
 public:
  // _root is built from _settings, not from the moved-from parameter, so _settings has to stay
  // declared before _root.
  PersonExportRun(FcExportRunHooks hooks, FcExportSettings settings)
      : _hooks(std::move(hooks)), _settings(std::move(settings)), _root(_settings.exportDir) {}

  // Clears the cancel flag at both ends, so that a cancel left from before does not stop this run
  // and this run's own does not reach the next. ExportCancelled is not derived from
  // std::exception, so the handlers for engine and file errors further down cannot swallow it.
  QCoro::Task<> run() {
    _hooks.clearCancel();
    try {
      auto exporting = exportAll();
      co_await std::move(exporting);
    } catch (const ExportCancelled&) {
      _hooks.emitProgress(QString::fromUtf16(kFcCancelledMessage), false, 0);
    } catch (const std::exception& error) {
      if (!_hooks.isCancelled()) reportFailure(error);
    }
    _hooks.clearCancel();
  }

 private:
  struct Person {
    ClusterModel cluster;
    std::vector<ImageModel> photos;
  };

  // The order matters: group photo ids and scene folders are loaded before the photos are filtered
  // and counted, and the count is fixed before the first file is written. Nothing is created on
  // disk when there is nobody or nothing to export.
  QCoro::Task<> exportAll() {
    auto loadingClusters = _hooks.clusters->getProjectClusters(_hooks.projectId);
    const std::vector<ClusterModel> clusters = co_await std::move(loadingClusters);
    const std::vector<ClusterModel> chosen = personsOfRun(clusters, _settings.clusterIds);
    if (chosen.empty()) {
      const bool anySuspected = std::ranges::any_of(clusters, &ClusterModel::isIsolated);
      endEarly(anySuspected ? QStringLiteral("疑似分类中的人物不会参与导出") : QStringLiteral("没有人物可导出"));
      co_return;
    }
    // Without this the id set stays empty, so no photo is filtered out below and the group folder
    // is not made.
    if (_settings.separatesGroupPhotos()) {
      auto loadingGroup = _hooks.clusters->getGroupPhotoImageIdsByClusterIds(_hooks.projectId, _settings.minGroupFaces,
                                                                             _settings.clusterIds);
      _groupPhotoIds = co_await std::move(loadingGroup);
    }
    if (_settings.splitByScene && _hooks.isSceneSplit) {
      auto loadingScenes = _hooks.scenes->mapImageIdToExportSceneFolderNames(_hooks.projectId);
      _scenes = co_await std::move(loadingScenes);
    }
    std::vector<Person> persons;
    for (const ClusterModel& cluster : chosen) {
      auto loadingPhotos = _hooks.clusters->getClusterImages(cluster.id);
      std::vector<ImageModel> photos = co_await std::move(loadingPhotos);
      persons.push_back(Person{cluster, withoutGroupPhotos(std::move(photos))});
    }
    _total = countSteps(persons);
    // Stopping at zero also keeps stepDone from dividing by zero.
    if (_total == 0) {
      endEarly(QStringLiteral("没有可导出的照片"));
      co_return;
    }
    valueOrThrow(AppFileSystem::current().createDirectories(_root.path()));
    _hooks.emitProgress(QStringLiteral("准备开始导出..."), true, 0);

    std::vector<ClusterModel> clustersOfRun;
    // Names are made for all chosen persons, also those without photos, so that folders[i] belongs
    // to persons[i].
    for (const Person& person : persons) clustersOfRun.push_back(person.cluster);
    const QStringList folders = personFolderNames(clustersOfRun);
    if (!_groupPhotoIds.empty()) {
      auto exportingGroup = exportGroupPhotos(groupFolderName(folders));
      co_await std::move(exportingGroup);
    }
    for (std::size_t i = 0; i < persons.size(); ++i) {
      auto exportingPerson = exportPerson(persons[i], folders[static_cast<qsizetype>(i)]);
      co_await std::move(exportingPerson);
    }
    finish(persons.size());
  }

  std::vector<ImageModel> withoutGroupPhotos(std::vector<ImageModel> photos) const {
    std::erase_if(photos, [this](const ImageModel& photo) { return _groupPhotoIds.contains(photo.id); });
    return photos;
  }

  // One step per file to write, counted before anything is written so that the fraction is exact.
  std::int64_t countSteps(const std::vector<Person>& persons) const {
    // With 3 group photos, one photo going to two folders and another to one, the result is 3 + 2
    // + 1 = 6. Covers are not counted. The places that skip a missing source have to add the same
    // number of steps, or the fraction falls short.
    auto steps = static_cast<std::int64_t>(_groupPhotoIds.size());
    for (const Person& person : persons) {
      for (const ImageModel& photo : person.photos) steps += relativeTargetFolders(photo.id, _scenes).size();
    }
    return steps;
  }

  void endEarly(const QString& text) {
    _hooks.warn(text);
    _hooks.emitProgress(text, false, 0);
  }

  // Throws instead of returning a flag, so the nested coroutines unwind to run() without a check
  // at each level. Files already written stay.
  void checkCancel() const {
    if (_hooks.isCancelled()) throw ExportCancelled{};
  }

  // Counts before it emits: the third of 6 steps reports 0.5.
  void stepDone(const QString& message) {
    ++_done;
    _hooks.emitProgress(message, true, static_cast<double>(_done) / static_cast<double>(_total));
  }

  // Coroutine arguments are taken by value where callers pass temporaries: a reference would dangle once
  // the first engine call suspends the run.
  QCoro::Task<> exportGroupPhotos(QString folderName) {
    const QDir folder(_root.filePath(folderName));
    valueOrThrow(AppFileSystem::current().createDirectories(folder.path()));
    std::vector<std::int64_t> ids(_groupPhotoIds.begin(), _groupPhotoIds.end());
    auto loading = _hooks.clusters->getImagesByIds(std::move(ids));
    const std::vector<ImageModel> photos = co_await std::move(loading);
    for (std::size_t n = 1; n <= photos.size(); ++n) {
      checkCancel();
      const QString source = photos[n - 1].path;
      const QString target = folder.filePath(targetFileName(source, _settings.maxSize));
      // A missing source counts as done; a group photo already exported is left as it is.
      if (!AppFileSystem::current().isFile(source) || AppFileSystem::current().exists(target)) {
        // No event here; the next written photo reports the larger fraction.
        ++_done;
        continue;
      }
      auto writing = writePhoto(source, target);
      co_await std::move(writing);
      stepDone(QStringLiteral("正在导出合照 第 %1 张").arg(n));
    }
  }

  // The references stay good across suspensions because persons and folders live in exportAll,
  // which awaits this call before it goes on.
  QCoro::Task<> exportPerson(const Person& person, const QString& folderName) {
    checkCancel();
    if (person.photos.empty()) co_return;  // no folder and no cover; the name stays taken
    const QDir folder(_root.filePath(folderName));
    valueOrThrow(AppFileSystem::current().createDirectories(folder.path()));
    // The cover comes first and takes no step of the progress.
    if (_settings.exportCovers) {
      auto covering = writeCover(person.cluster, folder, folderName);
      co_await std::move(covering);
    }
    for (std::size_t j = 1; j <= person.photos.size(); ++j) {
      checkCancel();
      const ImageModel& photo = person.photos[j - 1];
      const QStringList targets = relativeTargetFolders(photo.id, _scenes);
      if (!AppFileSystem::current().isFile(photo.path)) {
        // countSteps counted this photo once per target folder, so two scene folders mean two
        // steps here, not one.
        _done += targets.size();  // a missing source counts as done
        continue;
      }
      const QString message = QStringLiteral("正在导出 %1 的第 %2 张照片").arg(folderName).arg(j);
      for (const QString& relative : targets) {
        checkCancel();
        const QDir target(folder.filePath(relative));
        // An empty relative path means the person's own folder, which exists already.
        if (!relative.isEmpty()) valueOrThrow(AppFileSystem::current().createDirectories(target.path()));
        // The free name is looked up per file right before the write, so the second of two photos
        // with the same name finds the first one in place.
        auto writing = writePhoto(photo.path, freeTargetPath(target, targetFileName(photo.path, _settings.maxSize)));
        co_await std::move(writing);
        stepDone(message);
      }
    }
  }

  // The name itself, or once taken (an earlier export, a namesake from another folder) a time-stamped one,
  // numbered on while that is taken too: namesakes written within one millisecond share the stamp.
  QString freeTargetPath(const QDir& folder, const QString& name) const {
    // If a.jpg is free it is used. If not, the stamped name is tried, then the stamped name
    // numbered 2, 3 and so on until one is free, so a file found to exist is not picked as the
    // target.
    const AppFileSystem& fileSystem = AppFileSystem::current();
    const QString path = folder.filePath(name);
    if (!fileSystem.exists(path)) return path;
    const QString stamped = timestampedFileName(name, _hooks.nowMs());
    QString free = folder.filePath(stamped);
    for (int n = 2; fileSystem.exists(free); ++n) free = folder.filePath(numberedFileName(stamped, n));
    return free;
  }

  // A plain copy, or the engine's scaled JPEG; a failed scaling still leaves the photo, copied as it is.
  QCoro::Task<> writePhoto(QString source, QString target) {
    if (_settings.maxSize > 0) {
      // An engine exception and a failed write both end up here, so either way the copy below
      // follows. An error of that copy is not caught in this method and ends the whole export.
      std::optional<QString> failure;
      try {
        auto resizing = _hooks.backend->resizeImage(source, static_cast<std::uint32_t>(_settings.maxSize),
                                                    kExportJpegQuality);
        const QByteArray jpeg = co_await std::move(resizing);
        if (const auto placed = fcPlaceExportBytes(target, jpeg); !placed) failure = placed.error().message();
      } catch (const std::exception& error) {
        failure = aiEngineErrorText(error);
      }
      if (!failure) co_return;
      debugLine(QStringLiteral("缩放照片失败，改为复制原图: ") + source + QStringLiteral(", ") + *failure);
    }
    valueOrThrow(fcPlaceExportCopy(source, target));
  }

  // A cover is optional: engine and file errors while making it are logged and the export goes on.
  QCoro::Task<> writeCover(const ClusterModel& person, const QDir& folder, const QString& folderName) {
    const QString target = folder.filePath(coverFileName(folderName, _settings.useNamedAvatarAsCover));
    const QString named = person.namedCoverImagePath.value_or(QString());
    if (_settings.useNamedAvatarAsCover && !named.isEmpty()) {
      // A named cover whose file has gone yields no cover; the representative face is not used in
      // its place.
      if (!AppFileSystem::current().isFile(named)) co_return;
      try {
        auto writing = writeNamedCover(named, target);
        co_await std::move(writing);
      } catch (const std::exception& error) {
        debugLine(QStringLiteral("导出命名封面失败: ") + aiEngineErrorText(error));
      }
      co_return;
    }
    // The avatar is cut from the photo the face belongs to, so both the face and its image record
    // are needed.
    if (!person.representativeFace || !person.representativeFace->image) co_return;
    const FaceModel& face = *person.representativeFace;
    if (face.image->path.isEmpty()) {
      debugLine(QStringLiteral("代表人脸缺少图片路径，跳过封面生成: clusterId=") + QString::number(person.id));
      co_return;
    }
    try {
      auto cutting = _hooks.backend->extractFaceAvatar(face.image->path, fcAvatarBox(face), fcAvatarLandmarks(face));
      const QByteArray avatar = co_await std::move(cutting);
      valueOrThrow(fcPlaceExportBytes(target, avatar));
    } catch (const std::exception& error) {
      debugLine(QStringLiteral("生成头像失败: ") + aiEngineErrorText(error));
    }
  }

  // A JPEG is copied as it is at the original size; anything else becomes a JPEG of its own size.
  QCoro::Task<> writeNamedCover(const QString& source, const QString& target) {
    if (_settings.maxSize <= 0 && isJpegPath(source)) {
      valueOrThrow(fcPlaceExportCopy(source, target));
      co_return;
    }
    // A negative maxSize is raised to 0 before the unsigned cast, which would turn it into a huge
    // number. For a maxSize of 0 or less the image's own longer side then replaces it: 3000 x 2000
    // gives 3000.
    auto longSide = static_cast<std::uint32_t>(std::max<std::int64_t>(_settings.maxSize, 0));
    if (_settings.maxSize <= 0) {
      auto reading = _hooks.backend->getImageDimensions(source);
      const bridge::ImageDimensions size = co_await std::move(reading);
      longSide = std::max(size.width, size.height);
    }
    auto resizing = _hooks.backend->resizeImage(source, longSide, kExportJpegQuality);
    const QByteArray jpeg = co_await std::move(resizing);
    valueOrThrow(fcPlaceExportBytes(target, jpeg));
  }

  // A cancel set during the last write has no later checkCancel to meet, so it is looked at here
  // before success is announced.
  void finish(std::size_t personCount) {
    if (_hooks.isCancelled()) {
      _hooks.emitProgress(QString::fromUtf16(kFcCancelledMessage), false, 0);
      return;
    }
    _hooks.emitProgress(QStringLiteral("导出完成"), false, 1);
    _hooks.show(InfoBarSeverity::Success, QStringLiteral("成功"),
                QStringLiteral("已导出 %1 个人物到: %2").arg(personCount).arg(_settings.exportDir));
    if (!_hooks.isCancelled()) _hooks.backend->openFolder(_settings.exportDir);
  }

  // The closing event goes out before the notice. The tracker gets the error if
  // isAiEngineInferenceFailed accepts it; other errors reach the event, the notice and the log.
  void reportFailure(const std::exception& error) {
    _hooks.emitProgress(QStringLiteral("导出失败: ") + aiEngineErrorText(error), false, 0);
    if (isAiEngineInferenceFailed(error)) _hooks.backend->trackEngineError(error);
    _hooks.show(InfoBarSeverity::Error, QStringLiteral("错误"), aiEngineUserMessage(error, QStringLiteral("导出失败: ")));
    debugLine(QStringLiteral("导出错误: ") + aiEngineErrorText(error));
  }

  FcExportRunHooks _hooks;
  FcExportSettings _settings;
  QDir _root;
  std::set<std::int64_t> _groupPhotoIds;
  std::optional<FcExportSceneFolders> _scenes;
  // Fixed by countSteps before writing, and above zero once stepDone divides by it.
  std::int64_t _total = 0;
  std::int64_t _done = 0;
};

}  // namespace fc_person_export_detail

// Hooks and settings come by value and move into the run, which sits in this coroutine's frame
// until the export has ended.
QCoro::Task<> fcRunPersonExport(FcExportRunHooks hooks, FcExportSettings settings) {
  fc_person_export_detail::PersonExportRun run(std::move(hooks), std::move(settings));
  auto exporting = run.run();
  co_await std::move(exporting);
}
