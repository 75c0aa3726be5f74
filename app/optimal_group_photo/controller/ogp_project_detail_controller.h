// The state and operations of one open best-group project's detail page: its photos, the previewed photo and
// the strip's multi-selection, the face cache, the fused previews in memory and on disk, each photo's work
// base and its size, the retouch tools and strokes, and each photo's undo history. Every change the page must
// see emits changed() once; lists it exposes are replaced, never changed in place.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <bridge/records/eye.h>
#include <bridge/records/face.h>
#include <bridge/records/group_photo_edit.h>
#include <bridge/records/group_photo_import.h>
#include <bridge/records/image_tools.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_export_naming.h"
#include "optimal_group_photo/controller/ogp_stroke_file_writer.h"
#include "optimal_group_photo/data/ogp_eraser_protection.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "optimal_group_photo/data/ogp_image_model.h"
#include "optimal_group_photo/data/ogp_project.h"
#include "optimal_group_photo/data/ogp_replacement_pair.h"
#include "optimal_group_photo/data/ogp_retouch_strokes.h"
#include "optimal_group_photo/service/ogp_expression_controls.h"
#include "optimal_group_photo/service/import/ogp_progress_callback.h"
#include "optimal_group_photo/service/ogp_edit_applicator.h"
#include "optimal_group_photo/service/ogp_edit_history.h"
#include "optimal_group_photo/service/ogp_fusion_compose_service.h"
#include "optimal_group_photo/service/ogp_fusion_timeline.h"
#include "optimal_group_photo/service/ai_inpaint_prompt_history.h"
#include "optimal_group_photo/service/ai_inpaint_settings.h"
#include "optimal_group_photo/service/ogp_inpaint_rect_geometry.h"
#include "service/ai_image/ai_image_api_config.h"
#include "service/ai_image/ai_image_api_settings.h"
#include "service/ai_image/ai_image_model_preset.h"
#include "service/ai_image/ai_image_provider.h"
#include "routes/service_registry.h"
#include "service/pr_export_scope.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"
#include "utils/running_work.h"

class AiEngineErrorTracker;
class AiInpaintRemoteConfig;
class AppDatabase;
class AppTelemetry;
class DecodedImageCache;
class OgpAddFaceProgress;
class OgpAiInpaintService;
struct OgpAiInpaintPatchResult;
namespace ogp_ai_repaint {
struct OgpRepaintRegion;
}
class OgpAiInpaintEditRepository;
class OgpBakedFaceRepository;
class OgpBakedImageRepository;
class OgpClusterRepository;
class OgpDetailEngine;
class OgpImageRepository;
class OgpImportEngine;
class OgpCancellableOverlay;
struct OgpAutoBestGroupPlan;
struct OgpAutoBestRow;
class OgpModelPackGate;
class OgpProjectRepository;
class OgpReplacementRepository;
class SharedCompletion;
class QWidget;
class ViewUtil;
struct InfoBarOptions;

enum class OgpRetouchTool { select, cloneStamp, eraser, blur, aiInpaint };

// What the page shows of a photo: the epoch, the file to show and the memory preview when there is one.
struct APP_EXPORT OgpFusedPreviewState {
  std::int64_t epoch = 0;
  QString displayPath;
  std::optional<QByteArray> rgba;
};

// The AI repaints a face edit would clear: those over the face's region, and with them every later one.
struct APP_EXPORT OgpAiInpaintClearPlan {
  std::vector<OgpAiInpaintEdit> intersecting;
  std::vector<OgpAiInpaintEdit> toRemove;
};

// (height, width) of a work base.
using OgpLogicalSize = std::pair<std::int64_t, std::int64_t>;

struct OgpProjectDetailControllerDeps {
  AppDatabase& database;         // outlives the controller
  EventBus& events;              // likewise
  ViewUtil& view;                // likewise
  OgpDetailEngine& engine;       // likewise
  OgpImportEngine& importEngine; // likewise: the bake service's
  OgpModelPackGate& packs;       // likewise
  std::function<bool()> basicModelsReady;  // required: the model initialisation's ready flag
  std::shared_ptr<AppClock> clock;  // required: every delay runs on it
  // The AI repaint switch; none: the process's configuration.
  const AiInpaintRemoteConfig* aiInpaintConfig = nullptr;
  // Decoded copies of rewritten preview files are evicted from it; none: nothing is cached.
  DecodedImageCache* displayCache = nullptr;
  // The keyboard at a strip click; none: the application's.
  std::function<Qt::KeyboardModifiers()> keyboardModifiers{};
  std::function<void(const QString&)> debugLog{};  // none: the debug log
  // Tagged engine failures of the closed-eye check are reported to it; none: not reported.
  AiEngineErrorTracker* engineErrors = nullptr;
  // The AI image settings as stored; none: nothing is configured.
  std::function<QCoro::Task<AiImageApiSettings>()> loadAiImageApiSettings{};
  // The providers of AI repaint requests are made with it; none: the app's standard context.
  std::function<AiImageProviderContext()> aiImageProviderContext{};
  // Opens the size-constraint dialog with the text; none: the text is an error bar.
  std::function<void(const QString&)> showAiImageSizeConstraint{};
  AppTelemetry* telemetry = nullptr;  // none: the app's tracking service
  // Waits out a basic model load in flight, then tells whether the basic models are loaded; none: the ready
  // flag answers at once.
  std::function<QCoro::Task<bool>()> basicModelsLoaded{};
};

// What the one-click dialog passes to the run.
struct APP_EXPORT OgpAutoBestGroupOptions {
  bool allowAutoFaceEdit = false;
  std::optional<std::int64_t> manualBaseImageId;
  bool identityEnhance = false;
  double expressionWeight = 0;
  double eyeRetargetWeight = 0;
  double faceSharpenAmount = 0;
  double lipRetargetWeight = 0;
  double replaceRange = 2.3;  // already held to 1.5 … 2.8 by the caller
};

class APP_EXPORT OgpProjectDetailController : public QObject, public RegisteredController {
  Q_OBJECT

 public:
  static constexpr qint64 kStrokeSaveDelayMs = 350;

  OgpProjectDetailController(OgpProject project, OgpProjectDetailControllerDeps deps, QObject* parent = nullptr);
  ~OgpProjectDetailController() override;

  void onInit() override;
  void onClose() override;
  // Kept until its running work has ended; that work stops at its next check.
  void release(std::unique_ptr<RegisteredController> self) override;

  // State and selection.
  const OgpProject& project() const { return _project; }
  const std::vector<OgpImageModel>& images() const { return _images; }
  bool isLoading() const { return _isLoading; }
  int selectedIndex() const { return _selectedIndex; }
  const std::set<int>& extraSelectedIndices() const { return _extraSelectedIndices; }
  std::optional<std::int64_t> leastDefectImageId() const { return _leastDefectImageId; }
  std::int64_t faceDataVersion() const { return _faceDataVersion; }
  // The reload after an import, while it runs.
  std::shared_ptr<SharedCompletion> importRefresh() const { return _importRefresh; }

  QCoro::Task<> initData(bool selectLeastDefect = false);
  std::optional<OgpImageModel> selectedImage() const;
  QCoro::Task<std::vector<OgpFaceModel>> facesOnImage(std::int64_t imageId);
  void clearFaceCache();
  void handleThumbTap(int index);
  bool thumbTapWouldChangePreview(int index) const;
  QCoro::Task<> setImageStarRating(std::int64_t imageId, int rating);
  std::vector<std::int64_t> imageIdsToDeleteForItem(int index) const;
  QCoro::Task<> deleteImageIds(std::vector<std::int64_t> imageIds);
  // Under the loading overlay; its replacements go with it.
  QCoro::Task<> deleteFace(OgpFaceModel face);
  int editedImageCount() const;
  bool imageIsEdited(std::int64_t imageId) const;

  // Fused previews and work bases.
  QCoro::Task<> regenerateFusedPreviewForImage(std::int64_t imageId, OgpProgressCallback onProgress = {});
  OgpFusedPreviewState fusedPreviewStateFor(const OgpImageModel& image) const;
  std::optional<QByteArray> fusedPreviewRgbaFor(std::int64_t imageId) const;
  std::int64_t fusedPreviewEpochFor(std::int64_t imageId) const;
  QString fusedOrOriginalPathFor(const OgpImageModel& image) const;
  QString fusedOrOriginalAbsPathFor(const OgpImageModel& image) const;
  QString workBasePathFor(const OgpImageModel& image) const;
  QString workBaseAbsPathFor(const OgpImageModel& image) const;
  QCoro::Task<OgpLogicalSize> ensureWorkBaseLogical(OgpImageModel image);
  QCoro::Task<OgpLogicalSize> ensureWorkBaseLogicalForId(std::int64_t imageId);
  OgpLogicalSize logicalSizeFor(const OgpImageModel& image) const;
  QSizeF previewContentSizeFor(const OgpImageModel& image) const;
  double previewShortSidePxFor(const OgpImageModel& image) const;
  bool imageHasFusionEdits(std::int64_t imageId) const;
  QCoro::Task<> waitFusedPreviewJpegWrite(std::int64_t imageId);

  // Face replacement and expression edits; true when applied.
  QCoro::Task<bool> applyFaceReplace(OgpFaceModel targetFace, OgpFaceModel sourceFace,
                                     std::vector<OgpAiInpaintEdit> aiEditsToRemove, OgpReplacementWeights weights);
  QCoro::Task<bool> applyFaceExpressionEdit(OgpFaceModel face, OgpExpressionControls controls,
                                            std::vector<OgpAiInpaintEdit> aiEditsToRemove, double faceSharpenAmount);
  QCoro::Task<> restoreFaceReplacement(std::vector<OgpAiInpaintEdit> aiEdits, std::int64_t imageId,
                                       std::int64_t activeFaceId);
  QCoro::Task<> restoreAllFaceReplacementsForImage(std::int64_t imageId);
  bool hasReplacementForFace(std::int64_t activeFaceId) const;
  // The donor (the face itself for an expression edit) recorded for a replaced face; none otherwise.
  std::optional<std::int64_t> replacementSourceForFace(std::int64_t activeFaceId) const;
  QCoro::Task<bool> canRestoreToOriginal(std::int64_t imageId);
  QCoro::Task<std::int64_t> countFaceUsedAsDonorOnOtherImages(OgpFaceModel face);
  // On the selected photo's faces; without a selection, as an original face.
  QCoro::Task<std::optional<OgpReplacementWeights>> weightsForTargetFaceOrNull(std::int64_t activeFaceId);
  QCoro::Task<OgpReplacementPickSections> replacementPickSections(OgpFaceModel face);
  // Null when the photo cannot be found.
  QCoro::Task<std::optional<QByteArray>> expressionEditCropPreview(OgpFaceModel face, OgpExpressionControls controls,
                                                                   double faceSharpenAmount);
  QCoro::Task<std::optional<QByteArray>> expressionEditSourceCropPreview(OgpFaceModel face, double cropFactor);
  // Never fail: what they warm only makes the next edit faster.
  QCoro::Task<> warmSmartReplaceTargetFace(OgpFaceModel face);
  QCoro::Task<> warmExpressionEditPreview(OgpFaceModel face);
  QCoro::Task<> warmSmartReplaceDonorFace(OgpFaceModel face);

  // Undo and redo of the selected photo.
  QCoro::Task<> undo();
  QCoro::Task<> redo();
  bool canUndo() const;
  bool canRedo() const;
  QCoro::Task<> ensureEditHistoryLoaded(std::int64_t imageId);

  // Retouch tools and strokes.
  OgpRetouchTool retouchTool() const { return _retouchTool; }
  double cloneBrushRadiusRatio() const { return _cloneBrushRadiusRatio; }
  double brushOpacity() const { return _brushOpacity; }
  double brushHardness() const { return _brushHardness; }
  std::optional<QPointF> cloneStampSource() const { return _cloneStampSource; }
  std::optional<OgpEraserProtectionShape> eraserProtectionShape() const { return _eraserProtectionShape; }
  // The brush picker writes these, then notifies.
  void setBrush(double radiusRatio, double opacity, double hardness);
  void setRetouchTool(OgpRetouchTool tool);
  void setCloneStampSource(std::optional<QPointF> source);
  double cloneStampBrushRadiusFor(const OgpImageModel& image) const;
  void adjustCloneStampBrushRadiusPx(double delta);
  std::vector<OgpRetouchStroke> cloneStampStrokesFor(std::int64_t imageId) const;
  QCoro::Task<> ensureCloneStampStrokesLoaded(std::int64_t imageId);
  bool hasRetouchEditsFor(std::int64_t imageId) const;
  std::int64_t nextStrokeCommitSeq(std::int64_t imageId) const;
  QCoro::Task<> commitCloneStampStroke(OgpRetouchStroke stroke);
  std::vector<OgpEraserProtectionRegion> eraserProtectionRegionsFor(std::int64_t imageId) const;
  void addEraserProtectionRegion(OgpEraserProtectionShape shape, QRectF rect);
  void removeEraserProtectionRegion(std::int64_t imageId, std::int64_t regionId);
  void setEraserProtectionShape(std::optional<OgpEraserProtectionShape> shape);

  // Completes once the work started without waiting (warm-ups, disk loads, saves) has ended.
  QCoro::Task<> idle();

 Q_SIGNALS:
  void changed();

 private:
  struct Repositories;

  // Loading (state file).
  QCoro::Task<> _initDataCore(bool selectLeastDefect);
  QCoro::Task<> _readImagesAndState();
  QCoro::Task<> _reloadImagesKeepSelection(std::int64_t imageId);
  QCoro::Task<> _handleImagesImported();
  QCoro::Task<> _refreshLeastDefectImage(bool select);
  QCoro::Task<std::map<std::int64_t, std::vector<OgpFaceModel>>> _loadAllFacesByImageId();
  QCoro::Task<> _refreshImageEditFlags(std::int64_t imageId);
  QCoro::Task<> _loadReplacementState();
  QCoro::Task<bool> _imageUsesBakedFaces(std::int64_t imageId);
  QCoro::Task<std::optional<OgpImageModel>> _resolveImage(std::int64_t imageId);
  std::optional<OgpImageModel> _imageById(std::int64_t imageId) const;
  void _maybeWarmupImportModels();
  void _afterPreviewChanged();
  void _clampSelection();
  QCoro::Task<> _deleteImageIdsCore(std::vector<std::int64_t> imageIds);
  QCoro::Task<> _deleteFaceCore(OgpFaceModel face);
  void _showError(const QString& title, const QString& text);
  void _log(const QString& text) const;
  void _start(QCoro::Task<> task);
  // Neither reaches the page once it has closed.
  void _notify() {
    if (!_work.isClosed()) Q_EMIT changed();
  }
  void _inform(const InfoBarOptions& options);

  // Fused previews (fused preview file).
  QCoro::Task<std::vector<bridge::OgpReplaceOp>> _buildReplaceOpsForPairs(std::vector<OgpReplacementPair> pairs);
  QCoro::Task<std::optional<OgpFaceModel>> _resolveTargetFaceForPair(OgpReplacementPair pair);
  QCoro::Task<std::optional<OgpFaceModel>> _resolveSourceFaceForPair(OgpReplacementPair pair);
  QCoro::Task<std::vector<OgpFusionTimelineEntry>> _fusionTimelineFor(std::int64_t imageId);
  QCoro::Task<> _scheduleFusedPreviewJpegSave(std::int64_t imageId, QByteArray rgba, QString jpegPath,
                                              OgpLogicalSize logical);
  QCoro::Task<> _writeFusedPreviewJpeg(std::int64_t imageId, std::int64_t generation, QByteArray rgba,
                                       QString jpegPath, OgpLogicalSize logical,
                                       std::shared_ptr<SharedCompletion> previous,
                                       std::shared_ptr<SharedCompletion> done);
  QCoro::Task<> _hydrateFusedPreviewForSelected();
  QCoro::Task<> _hydrateFusedPreviewFromDisk(std::int64_t imageId);
  QCoro::Task<> _loadFusedPreviewFromDisk(std::int64_t imageId, QString jpegPath);
  QCoro::Task<> _warmOgpPreviewBaseForSelected();
  void _bumpFusedPreviewEpochFor(std::int64_t imageId) { ++_fusedPreviewEpochs[imageId]; }
  void _invalidateWorkBaseLogical(std::int64_t imageId) { _workBaseLogicalSizes.erase(imageId); }
  void _evictDisplayCache(const QString& path, OgpLogicalSize logical);
  QString _projectFolder() const { return _project.path; }

  // Face edits (face edits file).
  QCoro::Task<OgpFaceModel> _activeFaceOnImage(std::int64_t imageId, OgpFaceModel face);
  QCoro::Task<OgpFaceModel> _ensureBakedFaceOgpAnchor(OgpFaceModel face);
  // The face as it stands on its photo now, with the anchor a baked face needs for an edit.
  QCoro::Task<OgpFaceModel> _editableFaceOnImage(std::int64_t imageId, OgpFaceModel face);
  QCoro::Task<std::optional<OgpReplacementPair>> _pairForActiveFace(std::int64_t activeId, std::int64_t imageId);
  QCoro::Task<OgpReplacementPair> _storeFaceEdit(std::int64_t imageId, OgpFaceModel target, std::int64_t sourceAnchor,
                                                 OgpReplacementWeights weights,
                                                 std::vector<OgpAiInpaintEdit> removedAiEdits);
  QCoro::Task<> _afterFaceEdit(std::int64_t imageId);
  QCoro::Task<std::vector<OgpRetouchStroke>> _pruneRetouchStrokesInSmartReplaceRoi(std::int64_t imageId,
                                                                                   std::optional<OgpFaceModel> source,
                                                                                   OgpFaceModel target,
                                                                                   double replaceRange);
  // Compose progress shown as the loading overlay's message.
  static OgpProgressCallback _overlayProgress();
  QCoro::Task<> _warmFace(OgpFaceModel face, bool isTarget);
  bool _basicModelsReady() const { return _deps.basicModelsReady && _deps.basicModelsReady(); }
  // Waits out a basic model load in flight; true when the basic models are there and the controller is still
  // open. Without the models it warns that recognition is not ready and gives false.
  QCoro::Task<bool> _ensureBasicModels();

  // History (history file).
  OgpImageEditHistory& _historyFor(std::int64_t imageId) { return _editHistories[imageId]; }
  void _resetEditHistory(std::int64_t imageId) { _editHistories.erase(imageId); }
  QCoro::Task<> _rebuildEditHistory(std::int64_t imageId);
  void _pushEditOp(std::int64_t imageId, OgpEditOp op) { _historyFor(imageId).push(std::move(op)); }
  QCoro::Task<> _undoOrRedo(bool isUndo);
  OgpEditApplyContext _editApplyContext(std::int64_t imageId, OgpProgressCallback onProgress);
  OgpImageEditApplicator& _applicator();
  void _syncReplacementMeta(std::int64_t activeFaceId, std::int64_t sourceFaceId, double replaceRange);
  void _clearReplacementMeta(std::int64_t activeFaceId);

  // Retouch (retouch file).
  QCoro::Task<> _loadStrokesOnce(std::int64_t imageId, std::shared_ptr<SharedCompletion> done);
  void _setStrokes(std::int64_t imageId, std::vector<OgpRetouchStroke> strokes);
  void _scheduleSaveStrokes(std::int64_t imageId);
  QCoro::Task<> _saveStrokes(std::int64_t imageId);
  void _saveStrokesFromTimer(std::int64_t imageId);
  void _flushStrokesNow(std::int64_t imageId);
  void _clearRetouchStateForImageIds(const std::vector<std::int64_t>& imageIds);
  void _purgeLegacyAiRetouchPreview(std::int64_t imageId) const;
  QCoro::Task<std::int64_t> _allocateEditSeqForImage(std::int64_t imageId);
  bool _aiInpaintEnabled() const;

  // ---- Adding faces in a drawn region (add faces file) ----
 public:
  bool isAddingFaces() const { return _isAddingFaces; }
  // The running add's progress, none while idle.
  std::shared_ptr<OgpAddFaceProgress> addFaceProgress() const { return _addFaceProgress; }
  // Searches the region (photo pixels of the stored size) for faces the import missed and stores them; every
  // outcome is an info bar. The progress dialog opens over `context` while it is alive.
  QCoro::Task<> addFacesInSelectedRegion(QPointer<QWidget> context, std::int64_t imageId, OgpEdgeRect rect);
  // Stops the running add at its next check and asks the engine to stop its import and face tasks.
  void cancelManualAddFace();

 private:
  QCoro::Task<> _addFacesCore(QPointer<QWidget> context, OgpImageModel image, OgpEdgeRect rect,
                              OgpAddFaceProgress& progress);
  QCoro::Task<std::optional<bridge::ImageFaceResult>> _detectFacesInCrop(QString cropPath,
                                                                         bridge::GprCropRegionJpegResult cut,
                                                                         OgpAddFaceProgress& progress);
  QCoro::Task<bool> _reclusterAfterAddingFaces(OgpAddFaceProgress& progress);
  // Callbacks that outlive neither the controller nor the progress safely: each checks both first.
  std::function<void()> _addFaceCancelAction();
  std::function<bool()> _addFacesCancelTest();
  OgpProgressCallback _addFaceReclusterProgress(OgpAddFaceProgress& progress);
  OgpProgressCallback _addFaceEyeProgress(OgpAddFaceProgress& progress);
  std::function<bool(const bridge::OgpImportImageProgress&)> _addFaceDetectProgress(OgpAddFaceProgress& progress);
  void _showWarning(const QString& text);
  QCoro::Task<> _afterFacesAdded(std::size_t added, int repeats);

  bool _isAddingFaces = false;
  bool _addFacesCancelRequested = false;
  std::shared_ptr<OgpAddFaceProgress> _addFaceProgress;

  // ---- AI repaint (AI repaint and AI repaint form files) ----
 public:
  std::optional<OgpEdgeRect> aiInpaintSelection() const { return _aiInpaintSelection; }
  std::optional<std::int64_t> aiInpaintSelectionImageId() const { return _aiInpaintSelectionImageId; }
  const QStringList& aiInpaintReferencePaths() const { return _aiInpaintReferencePaths; }
  bool isAiInpaintRunning() const { return _isAiInpaintRunning; }
  const AiImageApiSettings& aiImageApiSettings() const { return _aiImageApiSettings; }
  AiImageModelPreset aiInpaintModelPreset() const { return _aiInpaintModelPreset; }
  AiInpaintOutputTier aiInpaintOutputTier() const { return _aiInpaintOutputTier; }
  AiInpaintGptQuality aiInpaintGptQuality() const { return _aiInpaintGptQuality; }
  const AiInpaintPromptHistory& aiInpaintPromptHistory() const { return _aiInpaintPromptHistory; }
  int aiInpaintFormResetCount() const { return _aiInpaintFormResetCount; }

  // One repaint of the marked region of the previewed photo; refusals and outcomes are info bars.
  QCoro::Task<> runAiInpaint(QString prompt);
  // The form is idle at once; the run stops at its next check and stores nothing.
  void cancelAiInpaint();
  // Preview content pixels of the previewed photo; ignored while a run is in progress.
  void setAiInpaintSelection(std::optional<OgpEdgeRect> rect);
  std::optional<OgpEdgeRect> aiInpaintSelectionForCurrentImage() const;
  QCoro::Task<> addAiInpaintReferencePaths(QStringList paths);
  void removeAiInpaintReferencePathAt(int index);
  void setAiInpaintModelPreset(AiImageModelPreset preset);
  void setAiInpaintOutputTier(AiInpaintOutputTier tier);
  void setAiInpaintGptQuality(AiInpaintGptQuality quality);
  void toggleAiInpaintPromptFavorite(const QString& prompt);
  QCoro::Task<> reloadAiImageApiSettings();
  // The repaints a change of the face would clear: those over its edit region, and those after its current
  // replacement.
  QCoro::Task<OgpAiInpaintClearPlan> planAiInpaintClearForFaceChange(
      OgpFaceModel face, bool forRestore = false, std::optional<double> replaceRangeCropScale = std::nullopt,
      std::optional<OgpFaceModel> sourceFace = std::nullopt);

 private:
  void _loadAiInpaintStoredSettings();
  void _saveAiInpaintSetting(const std::function<void()>& save);
  AiImageApiConfig _aiInpaintApiConfig() const;
  OgpEdgeRect _normalizeAiInpaintPreviewSelection(const OgpImageModel& image, const OgpEdgeRect& rect) const;
  void _clearAiInpaintFormAfterSuccess();
  QCoro::Task<> _removeAiInpaintEdits(std::int64_t imageId, std::vector<OgpAiInpaintEdit> edits,
                                      bool deletePatches = false);
  void _endAiInpaintRun(std::uint64_t token);
  QCoro::Task<ogp_ai_repaint::OgpRepaintRegion> _prepareAiInpaintRegion(OgpImageModel image, OgpEdgeRect selection);
  QCoro::Task<OgpAiInpaintPatchResult> _requestAiInpaintPatch(ogp_ai_repaint::OgpRepaintRegion region,
                                                              AiImageApiConfig config, QString prompt);
  QCoro::Task<> _storeAiInpaintResult(OgpImageModel image, ogp_ai_repaint::OgpRepaintRegion region,
                                      OgpAiInpaintPatchResult answer, QString prompt,
                                      std::optional<std::int64_t>& storedEditId);
  QCoro::Task<> _failAiInpaintRun(std::int64_t imageId, std::optional<std::int64_t> storedEditId,
                                  std::exception_ptr error, bool cancelled);
  OgpAiInpaintService& _aiInpaintServiceOrNew();

  std::optional<OgpEdgeRect> _aiInpaintSelection;
  std::optional<std::int64_t> _aiInpaintSelectionImageId;
  QStringList _aiInpaintReferencePaths;
  bool _isAiInpaintRunning = false;
  std::uint64_t _aiInpaintRunCount = 0;
  std::uint64_t _aiInpaintActiveRun = 0;  // the token of the run that owns the form; 0: none
  AiImageApiSettings _aiImageApiSettings;
  AiImageModelPreset _aiInpaintModelPreset = AiImageModelPreset::image2;
  AiInpaintOutputTier _aiInpaintOutputTier = AiInpaintOutputTier::k1;
  AiInpaintGptQuality _aiInpaintGptQuality = AiInpaintGptQuality::autoQuality;
  AiInpaintPromptHistory _aiInpaintPromptHistory;
  int _aiInpaintFormResetCount = 0;
  std::unique_ptr<OgpAiInpaintService> _aiInpaintService;

  // ---- Closed-eye check of one photo (eyes file) ----
 public:
  // True when some face has no eye-open probability yet.
  static bool imageNeedsClosedEyeDetection(const std::vector<OgpFaceModel>& faces);
  // Measures the photo's faces that lack a probability; true when done or nothing was to do, false when
  // refused or failed (a warning says why). Progress runs from 0.08 to 1.
  QCoro::Task<bool> detectClosedEyeForImage(std::int64_t imageId, OgpProgressCallback onProgress = {});

 private:
  QCoro::Task<bridge::EyeStateWithFaceMinOpenResult> _measureEyesOfFaceBoxes(QString path,
                                                                             std::vector<bridge::FaceBox> boxes,
                                                                             OgpProgressCallback onProgress);

  // ---- One-click best group (one-click file) ----
 public:
  // Every outcome is shown to the user.
  QCoro::Task<> runAutoBestGroup(OgpAutoBestGroupOptions options);
  // The overlay's cancel action: the run stops at its next check; past its last check it completes.
  void cancelAutoBestGroup();
  bool showMergeCelebration() const { return _showMergeCelebration; }
  const QStringList& mergeCelebrationThumbPaths() const { return _mergeCelebrationThumbPaths; }
  std::optional<std::int64_t> mergeCelebrationImageId() const { return _mergeCelebrationImageId; }
  void dismissMergeCelebration();

 private:
  struct AutoBestRun;
  // True when the run finished; false when it stopped early with its message.
  QCoro::Task<bool> _runAutoBestGroupSteps(std::shared_ptr<AutoBestRun> run, OgpAutoBestGroupOptions options);
  // The rows of the plan that still apply: donors whose photo resolves, faces with automatic controls.
  QCoro::Task<std::vector<OgpAutoBestRow>> _autoBestRows(OgpAutoBestGroupPlan plan, OgpAutoBestGroupOptions options);
  // True when every face that lacked an eye state has one now; false on failure or cancellation.
  QCoro::Task<bool> _ensureClosedEyeBatchForAutoBest(std::function<bool()> isCancelled, OgpProgressCallback onProgress);
  QCoro::Task<bool> _runEyeBatch(std::vector<bridge::OgpEyeBatchInput> inputs,
                                 std::map<std::string, std::vector<OgpFaceModel>> facesByPath,
                                 std::function<bool()> isCancelled, OgpProgressCallback onProgress);
  // The batch's stream and take under the held result slot's lock; none when cancelled.
  QCoro::Task<std::optional<std::vector<bridge::OgpEyeBatchOutput>>> _measureEyeBatch(
      std::vector<bridge::OgpEyeBatchInput> inputs, std::function<bool()> isCancelled, OgpProgressCallback onProgress);
  void _triggerMergeCelebrationAfterAutoBest(std::int64_t imageId);
  AppTelemetry& _telemetry() const;

  bool _showMergeCelebration = false;
  QStringList _mergeCelebrationThumbPaths;
  std::optional<std::int64_t> _mergeCelebrationImageId;
  std::shared_ptr<AutoBestRun> _autoBestRun;

  // ---- Bake (bake file) ----
 public:
  bool isBaking() const { return _isBaking; }
  bool hasBakedImage(std::int64_t imageId) const { return _imagesWithBaked.contains(imageId); }
  // Merges every edit of the photo into a new work base; nothing for a photo without edits.
  QCoro::Task<> bakeImageForImage(std::int64_t imageId);

 private:
  // Whether the photo was baked with the page still open.
  QCoro::Task<bool> _bakeImage(std::int64_t imageId);
  QCoro::Task<> _discardEditsAfterBake(std::int64_t imageId, std::vector<OgpFaceModel> facesBefore);

  bool _isBaking = false;

  // ---- Export (export files) ----
 public:
  std::set<std::int64_t> exportSelectedImageIds() const;
  // The existing folder that holds most of the photos' files; the first in list order on a tie.
  std::optional<QString> defaultExportDirectoryForImageIds(const std::set<std::int64_t>& imageIds) const;
  std::vector<int> indicesForExportScope(PrExportScope scope, const std::set<std::int64_t>& selectedIds) const;
  bool exportScopeIsEmpty(PrExportScope scope, const std::set<std::int64_t>& selectedIds) const;
  // The path of the first output, or none when the scope is empty; a failure ends the job at its photo.
  QCoro::Task<std::optional<QString>> runExportJob(QString folder, PrExportScope scope, OgpExportFormat format,
                                                   int quality, int longSide, std::set<std::int64_t> selectedIds,
                                                   OgpProgressCallback onProgress);
  QCoro::Task<std::optional<QString>> exportToDirectory(QString folder, PrExportScope scope, OgpExportFormat format,
                                                        int quality, int longSide, std::set<std::int64_t> selectedIds,
                                                        std::function<void()> beforeEachPhoto,
                                                        OgpProgressCallback onProgress);
  QCoro::Task<> exportSingleImage(OgpExportFormat format, std::int64_t imageId, int longSide,
                                  OgpProgressCallback onProgress, QString outputPath, int quality);

 private:
  QCoro::Task<> _runFaceReplacementExportChain(OgpExportFormat format, std::int64_t imageId, int longSide,
                                               OgpProgressCallback onProgress, QString outputPath, int quality);
  QCoro::Task<> _exportLayered(OgpExportFormat format, OgpImageModel image, int longSide,
                               OgpProgressCallback onProgress, QString outputPath, int quality,
                               std::vector<OgpFusionTimelineEntry> timeline);
  QCoro::Task<> _exportUneditedJpeg(OgpImageModel image, int longSide, QString outputPath, int quality);
  QCoro::Task<> _bakeCloneStrokesOntoExport(std::int64_t imageId, QString file, int quality,
                                            OgpProgressCallback onProgress);
  QCoro::Task<std::vector<OgpReplacementPair>> _exportPairs(std::int64_t imageId);
  QCoro::Task<std::vector<std::string>> _exportLayerNames(std::vector<OgpReplacementPair> pairs);
  QCoro::Task<std::vector<bridge::OgpAiInpaintPriorEdit>> _exportPriorAiEdits(std::int64_t imageId);
  OgpBuildReplaceOps _replaceOpsBuilder();
  // The project's photo files: outputs never take their names.
  QSet<QString> _exportProtectedPaths() const;

  // ---- State shared by every part ----
  OgpProject _project;
  OgpProjectDetailControllerDeps _deps;
  std::unique_ptr<Repositories> _repositories;

  std::vector<OgpImageModel> _images;
  bool _isLoading = true;
  int _selectedIndex = 0;
  std::set<int> _extraSelectedIndices;
  std::vector<int> _extraSelectionOrder;  // the order in which the extra indices were added
  std::optional<std::int64_t> _leastDefectImageId;
  std::shared_ptr<SharedCompletion> _importRefresh;
  std::map<std::int64_t, std::vector<OgpFaceModel>> _facesByImageId;
  std::shared_ptr<SharedCompletion> _initDataChain;
  bool _importWarmupStarted = false;
  std::int64_t _faceDataVersion = 0;
  std::vector<EventSubscription> _subscriptions;
  std::vector<QCoro::Task<>> _pending;

  std::map<std::int64_t, std::int64_t> _fusedPreviewEpochs;
  std::map<std::int64_t, QByteArray> _fusedPreviewRgba;
  std::map<std::int64_t, std::int64_t> _fusedJpegSaveGenerations;
  std::map<std::int64_t, std::shared_ptr<SharedCompletion>> _fusedJpegSaveFutures;
  std::map<std::int64_t, std::int64_t> _fusedDiskLoadGenerations;
  QSet<std::int64_t> _fusedDiskLoadsInFlight;
  std::map<std::int64_t, OgpLogicalSize> _workBaseLogicalSizes;

  std::map<std::int64_t, std::int64_t> _replacementSourceByTarget;
  std::map<std::int64_t, double> _replaceRangeByTarget;
  QSet<std::int64_t> _imagesWithReplacements;
  QSet<std::int64_t> _imagesWithAiEdits;
  QSet<std::int64_t> _imagesWithBaked;

  std::map<std::int64_t, OgpImageEditHistory> _editHistories;
  std::unique_ptr<OgpImageEditApplicator> _editApplicator;

  OgpRetouchTool _retouchTool = OgpRetouchTool::select;
  double _cloneBrushRadiusRatio = 0.015;
  double _brushOpacity = 1.0;
  double _brushHardness = 0.5;
  std::optional<QPointF> _cloneStampSource;
  std::optional<OgpEraserProtectionShape> _eraserProtectionShape;
  std::map<std::int64_t, std::vector<OgpEraserProtectionRegion>> _eraserProtectionRegions;
  std::int64_t _nextEraserProtectionRegionId = 1;
  std::map<std::int64_t, std::vector<OgpRetouchStroke>> _cloneStampStrokes;
  QSet<std::int64_t> _strokesLoadedImageIds;
  std::map<std::int64_t, std::shared_ptr<SharedCompletion>> _strokesLoading;
  std::map<std::int64_t, std::unique_ptr<AppTimer>> _strokeSaveTimers;
  // Shared with the writes still running on workers, which may outlive the controller.
  std::shared_ptr<OgpStrokeFileWriter> _strokeFiles = std::make_shared<OgpStrokeFileWriter>();
  bool _strokeSaveErrorShown = false;
  // Last, so runs still suspended see the controller closed while the rest of it is being destroyed.
  RunningWork _work{*this};
};
