// The state of one open roster project: the project row, its group photo, group faces, recycle bin and
// single photos; the first load and the refresh; the progress channel of its long tasks, their protocol
// (busy, the progress dialog, exactly one last event) and their cancel. The page reads the state and
// rebuilds on changed(); lists are replaced, never changed in place.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <bridge/records/cluster.h>
#include <bridge/records/face.h>
#include <bridge/records/image_tools.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/controller/gpr_transparent_roster_style.h"
#include "group_photo_roster/data/gpr_group_face.h"
#include "group_photo_roster/data/gpr_photo_records.h"
#include "group_photo_roster/data/gpr_project.h"
#include "group_photo_roster/data/gpr_store_repository.h"
#include "group_photo_roster/service/gpr_grid_measures.h"
#include "routes/service_registry.h"
#include "utils/app_clock.h"
#include "utils/file_pickers.h"
#include "utils/running_work.h"
#include "utils/view_util.h"

class AppDatabase;
class AppTelemetry;
class EventBus;
class GprDetailEngine;
class GprProjectRepository;
class GprStoreRepository;
class PersonNameExtractor;

// The page an operation was started from; a task stops at its next test once it is gone.
using GprPageHandle = QPointer<QWidget>;

// What the row-count question after an import starts from, and what the user answered.
struct GprRowCountPrompt {
  int detectedRows = 0;
  int chosenRows = 1;
  int maxRows = 1;
  bool linesOn = true;
};
struct GprRowCountAnswer {
  int chosenRows = 1;
  bool linesOn = true;
};

struct GprProjectDetailControllerDeps {
  AppDatabase& database;   // outlives the controller
  EventBus& events;        // likewise
  ViewUtil& view;          // likewise
  GprDetailEngine& engine; // likewise
  AppTelemetry& telemetry;  // likewise
  PersonNameExtractor& nameExtractor;  // likewise: names single photos from their recognised texts
  // Take and give back a model pack by its name; taking fails with an exception.
  std::function<QCoro::Task<>(QString packName)> ensurePack;
  std::function<QCoro::Task<>(QString packName)> releasePack;
  std::function<bool()> enginesReady;  // required: the basic models' start-up preparation has finished
  // Waits out a basic model load in flight, then tells whether the basic models are loaded; none: the
  // ready flag answers at once.
  std::function<QCoro::Task<bool>()> enginesLoaded{};
  std::shared_ptr<AppClock> clock;     // required: every delay runs on it
  // Opens the project's modal progress dialog over the page, its cancel button calling onCancel; none: no
  // dialog is shown.
  std::function<void(QWidget& page, std::int64_t projectId, std::function<void()> onCancel)> openProgressDialog{};
  // Asks the row count over the page; none when the dialog was closed without "好的". None: never answered.
  std::function<QCoro::Task<std::optional<GprRowCountAnswer>>(QWidget& page, GprRowCountPrompt prompt)> askRowCount{};
  // The save-file chooser of the workbook exports; members left out are the system's choosers.
  FilePickers pickers{};
  // Shows the app's loading overlay with a bar and answers the setter of its percentage and message;
  // hideLoadingBar takes it away. None: no overlay.
  std::function<std::function<void(double percent, const QString& message)>()> showLoadingBar{};
  std::function<void()> hideLoadingBar{};
  // Where the per-user temporary folder goes; empty: the system's temporary folder.
  QString systemTempFolder{};
  // Bytes of memory the system can still hand out, asked before an export raster is made; none: the
  // system's own figure.
  std::function<std::optional<qint64>()> availableMemory{};
};

// How imported single photos get their names: the source's base name, or text recognition on the photo.
enum class GprIdImportNamingMode { fileName, ocr };

// Whether a long task refuses to start while another one runs.
enum class GprBusyTest { refuseWhenBusy, ignoreBusy };

class APP_EXPORT GprProjectDetailController : public QObject, public RegisteredController {
  Q_OBJECT

 public:
  static constexpr qint64 kInitDelayMs = 200;
  static constexpr qint64 kProgressDialogSettleMs = 80;

  GprProjectDetailController(GprProject project, GprProjectDetailControllerDeps deps, QObject* parent = nullptr);
  ~GprProjectDetailController() override;

  // Schedules the first load kInitDelayMs later.
  void onInit() override;
  // Asks a running task to stop.
  void onClose() override;
  // Kept until its running work has ended.
  void release(std::unique_ptr<RegisteredController> self) override;

  const GprProject& project() const { return _project; }
  const std::optional<GprGroupImage>& groupImage() const { return _groupImage; }
  const std::vector<GprGroupFace>& groupFaces() const { return _groupFaces; }
  const std::vector<GprRecycledGroupFace>& recycledFaces() const { return _recycledFaces; }
  const std::vector<GprIdImage>& idImages() const { return _idImages; }
  bool loading() const { return _loading; }
  bool busy() const { return _busy; }
  bool cancelRequested() const { return _cancelRequested; }
  bool clearCancelled() const { return _clearCancelled; }
  bool showRowConnectLines() const { return _showRowConnectLines; }
  bool pendingRowConnectPrompt() const { return _pendingRowConnectPrompt; }

  // The first load: the rows, a group photo's missing pixel size repaired from the file, the lists. Ends
  // with loading cleared; a failure shows "错误" with its text, so the page never spins for ever.
  QCoro::Task<> initData();
  // Project row (kept when it is gone), group photo, faces, recycle bin, single photos; then changed().
  // Database errors pass to the caller.
  QCoro::Task<> refreshAll();

  bool enginesReady() const;
  // Sets cancelRequested and stops the roster's engine stream, if one is being read. Does not notify.
  void cancelPipeline();
  void markPendingRowConnectPrompt();
  // The page has scheduled the row-count prompt.
  void clearPendingRowConnectPrompt();

  // Replaces the group photo and all its faces with the photo at the path, detects its faces and seats
  // them; outliers and faces alone in a row go to the recycle bin. The single photos among idSourcePaths
  // are then imported by file name and matched. Returns when the task has ended.
  QCoro::Task<> importGroupPhotoWithIdPhotos(GprPageHandle page, QString groupPhotoPath, QStringList idSourcePaths = {});

  // Copies the photos into the project, names them (file name, or recognised text with the fast or the
  // precise recogniser) and binds them to unbound faces; a group photo without faces is searched first.
  QCoro::Task<> importIdPhotoPaths(GprPageHandle page, QStringList paths, GprIdImportNamingMode naming, bool fastOcr);
  // Binds the given single photos (bound ones and cuts from the group photo too) to the unbound faces,
  // each represented by its highest-scoring face or, with pickFaceByLargestBoxArea, its largest one.
  QCoro::Task<> runAppendIdMatchToExistingGroupFaces(GprPageHandle page, std::vector<std::int64_t> idImageIds,
                                                     double assignAt, double spanEnd, double spanStart, double saveAt,
                                                     bool pickFaceByLargestBoxArea = false);

  // Adds the faces a search of the selection (left, top, right, bottom in the stored size's pixels)
  // finds that repeat no known or recycled face, then re-seats every face.
  QCoro::Task<> addFacesInSelectedRegion(GprPageHandle page, QRectF selection);

  // A single photo made from a group face: no file of its own, or one named "from_group_face_…".
  static bool idStoredPathIsSynthesizedPortraitFromGroup(const QString& storedPath);

  // The assist-naming workbook of the seated faces (only the unnamed ones, when asked), written where the
  // user chooses; the saved path, or none when nothing was written.
  QCoro::Task<std::optional<QString>> exportAssistNamingExcel(GprPageHandle page, bool unnamedOnly);
  // Reads a filled-in assist-naming workbook: one single photo per named row whose picture shows a face,
  // then those photos bound to the free faces by their largest face.
  QCoro::Task<> importNamingExcelFromAssistExport(GprPageHandle page, QString path);
  // The roster workbook of the seated faces, written where the user chooses; the saved path or none.
  QCoro::Task<std::optional<QString>> exportRosterExcel(GprPageHandle page);
  // The name sheet PNG of the seated faces under the loading overlay, written where the user chooses;
  // the saved path or none.
  QCoro::Task<std::optional<QString>> exportRosterImage(GprPageHandle page);
  // The transparent roster PNG of the seated faces in the style, written where the user chooses; the
  // saved path or none.
  QCoro::Task<std::optional<QString>> exportRosterTransparentPng(GprPageHandle page, GprTransparentRosterStyle style);

  // Queries of the loaded lists.
  bool canExportRoster() const;
  bool hasDetectedFaces() const { return !_groupFaces.empty(); }
  int groupUnnamedFaceCount() const;
  int distinctPlacedGridRowCount() const;
  std::optional<std::pair<std::int64_t, std::int64_t>> gridRowBounds() const;
  bool idImageHasGroupFaceMatch(std::int64_t idImageId) const;
  std::optional<GprGroupFace> groupFaceBoundToIdImage(std::int64_t idImageId) const;
  bool hasAnyIdImageMatchedToGroupFace() const;
  int assistNamingPlacedFaceCount() const;
  int assistNamingUnnamedPlacedFaceCount() const;

  // Edits of faces and seats; each completes after its writes, its refresh and its announcement.
  // To the recycle bin and back; the rest is re-seated automatically unless a task runs.
  QCoro::Task<> deleteGroupFace(std::int64_t faceId);
  QCoro::Task<> restoreRecycledGroupFace(std::int64_t recycledFaceId);
  // A name for an unbound face creates its single photo; a bound face renames its photo. Blanks clear an
  // unbound face's name and leave a bound one as it is.
  QCoro::Task<> renameGroupFaceDisplayLabel(std::int64_t faceId, QString name);
  QCoro::Task<> createIdImageFromUnmatchedGroupFace(std::int64_t faceId, QString name);
  // The row is held to the rows there are; every row's columns are recomputed.
  QCoro::Task<> applyGroupFaceGridRow(std::int64_t faceId, std::int64_t row);
  // Both refuse while a task runs; an error passes to the caller after busy is cleared.
  QCoro::Task<> reapplyGroupGridWithClusterCount(int rowCount);
  QCoro::Task<> reapplyGroupGridFullyAuto();
  void setShowRowConnectLines(bool on);
  // The row-count question after an import, then a re-seating when the user changed the count.
  QCoro::Task<> runRowConnectCheckPrompt(GprPageHandle page);

  // Edits of single photos.
  QCoro::Task<> deleteIdImageById(GprPageHandle page, std::int64_t idImageId);
  // Blanks keep the name (the lists are still refreshed).
  QCoro::Task<> renameIdImage(std::int64_t idImageId, std::optional<QString> name);
  // Deletes the single photos (only those no face is bound to, when asked) one by one under the progress
  // dialog, whose cancel stops before the next one.
  QCoro::Task<> clearRosterIdImages(GprPageHandle page, bool onlyUnmatched);

  // Completes once the work started without waiting (the first load, engine cancels) has ended.
  QCoro::Task<> idle();

 Q_SIGNALS:
  void changed();

 protected:
  // A running engine stream the roster reads; while one is open, a cancel stops it and the engine's face tasks.
  class EngineStreamScope {
   public:
    EngineStreamScope(GprProjectDetailController& owner, std::function<void()> cancelStream = {});
    EngineStreamScope(const EngineStreamScope&) = delete;
    EngineStreamScope& operator=(const EngineStreamScope&) = delete;
    ~EngineStreamScope();
    // The stream's own cancel, once it has started.
    void setCancel(std::function<void()> cancelStream);

   private:
    QPointer<GprProjectDetailController> _owner;
  };

  // Answers false after the warning "模型尚未初始化，请稍后再试".
  QCoro::Task<bool> _ensureEngines();
  // A last event (running false) after the task's first one is dropped, so a task ends with exactly one.
  void _emitProgress(const QString& message, bool running, double fraction);
  void _emitPhaseProgress(const QString& message, double t, double start, double end);
  void _emitFinal(const QString& message) { _emitProgress(message, false, 1); }
  QCoro::Task<> _openImportProgressDialog(GprPageHandle page);
  QCoro::Task<> _openProgressDialog(GprPageHandle page, std::function<void()> onCancel);
  void _announce();
  void _notify() { Q_EMIT changed(); }
  // Recount, refresh, announce.
  QCoro::Task<> _finish();
  QCoro::Task<> _finishWith(QString message);
  void _showInfoBar(const QString& title, const QString& content, InfoBarSeverity severity) const;
  void _showError(const QString& text) const;
  // The failure as the user reads it: the engine's own text, never an exception's name.
  void _showError(const std::exception& error) const;

  // The task protocol. Refuses (false) when it tests busy and a task runs, when the engines are not ready
  // or when the page is gone. Otherwise sets busy, opens the progress dialog and runs the steps; an error
  // of theirs shows "错误" with its text and ends with "失败"; steps that end without a last event end with
  // "已取消" after a cancel, else "完成". Busy is cleared on every way out.
  QCoro::Task<bool> _runLongTask(GprPageHandle page, GprBusyTest busyTest, std::function<QCoro::Task<>()> steps);

  GprStoreRepository& _store() { return *_storeRepository; }
  GprProjectRepository& _projects() { return *_projectRepository; }
  GprDetailEngine& _engine() { return _deps.engine; }
  AppClock& _clock() { return *_deps.clock; }

 private:
  void _start(QCoro::Task<> task);
  QCoro::Task<> _loadOrShowError();
  QCoro::Task<> _repairGroupImageSize();
  QCoro::Task<> _cancelEngineFaceTasks();
  QCoro::Task<> _importGroupPhotoSteps(GprPageHandle page, QString groupPhotoPath, QStringList idPhotoPaths);
  // Whether faces were stored, and how many went to the recycle bin.
  QCoro::Task<std::pair<bool, int>> _detectGroupFacesAndPersist(double spanEnd, double spanStart);
  QCoro::Task<std::pair<bool, int>> _seatAndStoreDetectedFaces(bridge::ImageFaceResult image, double spanEnd);
  QCoro::Task<> _addFacesSteps(GprPageHandle page, QRectF selection, double storedWidth, double storedHeight);
  QCoro::Task<> _addDetectedRegionFaces(GprPageHandle page, bridge::ImageFaceResult image,
                                        bridge::GprCropRegionJpegResult crop,
                                        QRectF region, double pixelWidth, double pixelHeight);
  // The photo's real pixel size, stored when the record holds another one.
  QCoro::Task<std::pair<double, double>> _ensureGroupImagePixelSize(QString storedPath);
  QCoro::Task<std::optional<bridge::ClusterResult>> _runDetection(QString path, double threshold, double spanStart,
                                                                  double spanEnd);
  // The chosen face of each photo with its embedding; none when the run was cancelled or stopped (its
  // message and last event already given).
  struct PhotoFace {
    std::vector<double> embedding;
    GprFaceBox box;
  };
  QCoro::Task<std::optional<std::vector<PhotoFace>>> _embedPhotos(std::vector<GprIdImage> photos, double spanStart,
                                                                  double spanEnd, bool largestFace);
  // Binds the given photos that are neither bound nor cut from the group photo to the unbound faces.
  QCoro::Task<> _matchAllIdImagesToUnmatchedGroupFacesInner(GprPageHandle page, std::vector<GprIdImage> photos,
                                                            double assignAt, double spanStart, double spanEnd,
                                                            double saveAt);
  // The single-photo import inside a task that has set busy and opened the dialog; publishes its last event.
  QCoro::Task<> _importIdPhotoPathsPhase(GprPageHandle page, GprIdImportNamingMode naming, bool fastOcr,
                                         QStringList paths, double spanEnd, double spanStart,
                                         bool skipMidRefresh = false);
  // A single photo copied into the project: the source's base name, the copy and its pixel size.
  struct IdPhotoCopy {
    QString baseName;
    QString path;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
  };
  QCoro::Task<> _importIdPhotosSteps(GprPageHandle page, QStringList paths, QString folder, bool recognise,
                                     bool fastOcr, double spanStart, double spanEnd, bool skipMidRefresh);
  QCoro::Task<std::vector<IdPhotoCopy>> _copyIdPhotos(QStringList paths, QString folder, double copyEnd,
                                                      double spanStart, double spanEnd);
  QCoro::Task<std::vector<std::int64_t>> _saveIdPhotos(std::vector<IdPhotoCopy> copies, QList<QStringList> texts,
                                                       bool recognise, double spanStart, double spanEnd);
  // After the rows are saved: matching, or the group photo's own detection first when it has no faces.
  QCoro::Task<> _matchImportedIdPhotos(GprPageHandle page, std::vector<std::int64_t> inserted, bool skipMidRefresh,
                                       double spanStart, double spanEnd);
  // Steps of runAppendIdMatchToExistingGroupFaces after its start; true when it ended with "完成".
  QCoro::Task<bool> _appendMatchSteps(std::vector<GprIdImage> candidates, double assignAt, double spanEnd,
                                      double spanStart, double saveAt, bool largestFace);
  // Binds the photos, whose faces were embedded in the same order, to the faces no photo is bound to yet.
  QCoro::Task<> _bindToUnboundFaces(std::vector<GprIdImage> photos, std::vector<PhotoFace> embedded);
  // The photos' embeddings and the boxes of their chosen faces, in one write.
  QCoro::Task<> _storePhotoFaces(std::vector<GprIdImage> photos, std::vector<PhotoFace> faces);
  // Takes the recognition pack and the name lists; false (after the warning, the pack given back) means
  // file names.
  QCoro::Task<bool> _prepareTextRecognition(GprPageHandle page, double spanStart, double spanEnd);
  QCoro::Task<> _releaseTextRecognition();
  QCoro::Task<QList<QStringList>> _recogniseTexts(QStringList paths, bool fastOcr, double spanStart, double spanEnd);
  // Takes the overlay away and clears busy; then the failure's "导出失败" (also logged under the
  // operation's name) or, for a written path, "已保存: "; answers the path when one was written.
  std::optional<QString> _endOverlayExport(GprPageHandle page, const QString& operation, const QString& path,
                                           const std::optional<QString>& failure);
  // The system's figure unless the deps give one.
  std::function<std::optional<qint64>()> _availableMemory() const;
  QCoro::Task<QByteArray> _buildNameSheet(std::function<void(double, const QString&)> progress);
  QCoro::Task<> _writeAssistNamingExcel(std::vector<GprGroupFace> faces, QString path);
  QCoro::Task<> _reimportAssistNamingSteps(GprPageHandle page, QString path);
  // One named row of the workbook: its picture written as a single photo's file, its face detected; the
  // new photo's id, or none when the row is skipped (its file then removed).
  QCoro::Task<std::optional<std::int64_t>> _reimportAssistNamingRow(QString name, QByteArray picture, QString file);
  QCoro::Task<> _reapplyGroupGrid(std::optional<int> fixedRowCount);
  QCoro::Task<> _batchPersistGroupGridLayout(std::vector<GprSeat> layout);
  QCoro::Task<> _batchUpdateColSlotsForPlacedFaces(std::int64_t faceId, std::int64_t row);
  QCoro::Task<> _reseatAfterFaceChange();
  QCoro::Task<> _clearIdImages(GprPageHandle page, std::vector<std::int64_t> ids, bool onlyUnmatched);
  const GprGroupFace* _loadedFace(std::int64_t faceId) const;

  GprProjectDetailControllerDeps _deps;
  std::unique_ptr<GprProjectRepository> _projectRepository;
  std::unique_ptr<GprStoreRepository> _storeRepository;

  GprProject _project;
  std::optional<GprGroupImage> _groupImage;
  std::vector<GprGroupFace> _groupFaces;
  std::vector<GprRecycledGroupFace> _recycledFaces;
  std::vector<GprIdImage> _idImages;
  bool _loading = true;
  bool _busy = false;
  bool _cancelRequested = false;
  bool _clearCancelled = false;
  bool _showRowConnectLines = false;
  bool _pendingRowConnectPrompt = false;

  bool _finalPublished = false;
  // Set while a roster stream is read; holds its cancel once known.
  std::optional<std::function<void()>> _cancelOpenStream;
  std::unique_ptr<AppTimer> _initTimer;
  RunningWork _work{*this};
  std::vector<QCoro::Task<>> _pending;
};
