// The AI repaint form of the detail page: the marked region of one photo, the reference images, the model,
// size and quality choices with the prompt history, and which repaints a face edit would clear.
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

#include "data/app_storage.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_project_detail_repositories.h"
#include "optimal_group_photo/service/ai_inpaint_reference_validator.h"
#include "optimal_group_photo/service/ogp_paste_region.h"
#include "utils/view_util.h"

namespace {

// Used when the caller passes no scale and the face has no stored range of its own.
constexpr double kOgpDefaultReplaceRange = 2.3;
constexpr int kOgpRejectionsShown = 3;
constexpr int kOgpRejectionSeconds = 6;

// Expects a non-empty list. One rejection is shown as it stands; with five, the heading counts all
// five, the first three follow on their own lines, and an ellipsis stands for the other two.
QString ogpReferenceRejectionText(const QStringList& rejected) {
  if (rejected.size() == 1) return rejected.front();
  QString text = QStringLiteral("%1 张参考图未添加：\n").arg(rejected.size());
  text += rejected.mid(0, kOgpRejectionsShown).join(u'\n');
  if (rejected.size() > kOgpRejectionsShown) text += QStringLiteral("\n…");
  return text;
}

}  // namespace

// The three loads share one try block, so the first one to throw skips those after it and their
// members keep the values they had.
void OgpProjectDetailController::_loadAiInpaintStoredSettings() {
  // Before the settings store is open (tests of other features) the defaults stand.
  try {
    _aiInpaintOutputTier = loadAiInpaintOutputTier();
    _aiInpaintGptQuality = loadAiInpaintGptQuality();
    _aiInpaintPromptHistory = AiInpaintPromptHistory::load();
  } catch (const AppStorageStateError& error) {
    _log(QStringLiteral("OGP AI 重绘设置未读取：") + QString::fromUtf8(error.what()));
  }
}

// Callers change the member first and save second, so after a storage state error the new choice
// still holds in memory and just isn't stored. Other exceptions pass through to the caller.
void OgpProjectDetailController::_saveAiInpaintSetting(const std::function<void()>& save) {
  try {
    save();
  } catch (const AppStorageStateError& error) {
    _log(QStringLiteral("OGP AI 重绘设置未保存：") + QString::fromUtf8(error.what()));
  }
}

QCoro::Task<> OgpProjectDetailController::reloadAiImageApiSettings() {
  if (!_deps.loadAiImageApiSettings) co_return;
  const WorkTicket self = _work.ticket();
  auto loading = _deps.loadAiImageApiSettings();
  AiImageApiSettings settings = co_await loading;
  // The page may have closed while the settings loaded; the result is then dropped.
  if (!self) co_return;
  _aiImageApiSettings = std::move(settings);
  _notify();
}

AiImageApiConfig OgpProjectDetailController::_aiInpaintApiConfig() const {
  return AiImageApiConfig::fromSettings(_aiImageApiSettings, _aiInpaintModelPreset);
}

// The rectangle is stored with the id of the photo it was drawn on. Selecting another photo hides
// it without erasing it, and coming back to the first shows it again.
std::optional<OgpEdgeRect> OgpProjectDetailController::aiInpaintSelectionForCurrentImage() const {
  const std::optional<OgpImageModel> image = selectedImage();
  if (!image || !_aiInpaintSelection || _aiInpaintSelectionImageId != image->id) return std::nullopt;
  return _aiInpaintSelection;
}

OgpEdgeRect OgpProjectDetailController::_normalizeAiInpaintPreviewSelection(const OgpImageModel& image,
                                                                            const OgpEdgeRect& rect) const {
  // The logical size comes as height then width, so the names must keep this order or the two
  // scales would be swapped.
  const auto [height, width] = logicalSizeFor(image);
  const QSizeF preview = previewContentSizeFor(image);
  // Preview units per logical pixel: a preview 1000 wide for a photo 4000 wide gives 0.25. The
  // floor of 1 keeps an unknown size of zero from dividing by zero.
  const double sx = preview.width() / static_cast<double>(std::max<std::int64_t>(width, 1));
  const double sy = preview.height() / static_cast<double>(std::max<std::int64_t>(height, 1));
  return ogpNormalizePreviewSelectionRect(rect, sx, sy, preview.height(), preview.width());
}

// Passing nullopt clears the region. The call is ignored while a repaint runs, so the region can't
// change under it.
void OgpProjectDetailController::setAiInpaintSelection(std::optional<OgpEdgeRect> rect) {
  if (_isAiInpaintRunning) return;
  const std::optional<OgpImageModel> image = selectedImage();
  _aiInpaintSelectionImageId = image ? std::optional(image->id) : std::nullopt;
  // With no photo selected there is no size to normalize against, so the rectangle is kept as
  // given; having no image id, it isn't returned by aiInpaintSelectionForCurrentImage.
  _aiInpaintSelection = image && rect ? std::optional(_normalizeAiInpaintPreviewSelection(*image, *rect)) : rect;
  _notify();
}

QCoro::Task<> OgpProjectDetailController::addAiInpaintReferencePaths(QStringList paths) {
  const int count = static_cast<int>(_aiInpaintReferencePaths.size());
  if (paths.isEmpty() || count >= kAiInpaintReferenceMaxCount) co_return;
  // The filter is told how many places are left, not the full limit, so references already in the
  // form count against it.
  const OgpAiInpaintReferenceFilterResult filtered =
      filterAiInpaintReferencePaths(paths, kAiInpaintReferenceMaxCount - count, _aiInpaintModelPreset);
  if (!filtered.rejected.isEmpty()) {
    _inform({ogpReferenceRejectionText(filtered.rejected), QStringLiteral("提示"),
                            InfoBarSeverity::Warning, kOgpRejectionSeconds});
  }
  QStringList next = _aiInpaintReferencePaths;
  // A path already in the form is skipped without a message. The limit is checked again on the
  // growing list, whatever number the filter accepted.
  for (const QString& path : filtered.accepted) {
    if (next.size() >= kAiInpaintReferenceMaxCount) break;
    if (!next.contains(path)) next.append(path);
  }
  _aiInpaintReferencePaths = std::move(next);
  _notify();
}

void OgpProjectDetailController::removeAiInpaintReferencePathAt(int index) {
  if (index < 0 || index >= _aiInpaintReferencePaths.size()) return;
  QStringList next = _aiInpaintReferencePaths;
  next.removeAt(index);
  _aiInpaintReferencePaths = std::move(next);
  _notify();
}

void OgpProjectDetailController::setAiInpaintModelPreset(AiImageModelPreset preset) {
  _aiInpaintModelPreset = preset;
  const std::optional<OgpImageModel> image = selectedImage();
  // A region comes back only when a photo is selected and the region belongs to it, which is why
  // image can be dereferenced here. A region drawn on another photo stays untouched.
  if (const std::optional<OgpEdgeRect> current = aiInpaintSelectionForCurrentImage()) {
    _aiInpaintSelection = _normalizeAiInpaintPreviewSelection(*image, *current);
  }
  _notify();
}

void OgpProjectDetailController::setAiInpaintOutputTier(AiInpaintOutputTier tier) {
  // Choosing the current tier again neither writes to storage nor redraws the page.
  if (tier == _aiInpaintOutputTier) return;
  _aiInpaintOutputTier = tier;
  _saveAiInpaintSetting([tier] { saveAiInpaintOutputTier(tier); });
  _notify();
}

void OgpProjectDetailController::setAiInpaintGptQuality(AiInpaintGptQuality quality) {
  if (quality == _aiInpaintGptQuality) return;
  _aiInpaintGptQuality = quality;
  _saveAiInpaintSetting([quality] { saveAiInpaintGptQuality(quality); });
  _notify();
}

void OgpProjectDetailController::toggleAiInpaintPromptFavorite(const QString& prompt) {
  _aiInpaintPromptHistory.toggleFavorite(prompt);
  // The whole history is saved after the toggle, so the lambda needs this rather than a copied
  // value as in the setters above.
  _saveAiInpaintSetting([this] { _aiInpaintPromptHistory.save(); });
  _notify();
}

// The model, size, quality and prompt history stay for the next repaint. Nothing is notified here,
// so the caller has to do that. The counter rises each time, which lets two resets in a row be
// told apart.
void OgpProjectDetailController::_clearAiInpaintFormAfterSuccess() {
  _aiInpaintSelection.reset();
  _aiInpaintSelectionImageId.reset();
  _aiInpaintReferencePaths = {};
  ++_aiInpaintFormResetCount;
}

// Both regions in full-resolution pixels: the stored edits are, and the preview grid would lose the overlap of
// a face edge that falls between preview pixels.
QCoro::Task<OgpAiInpaintClearPlan> OgpProjectDetailController::planAiInpaintClearForFaceChange(
    OgpFaceModel face, bool forRestore, std::optional<double> replaceRangeCropScale,
    std::optional<OgpFaceModel> sourceFace) {
  (void)forRestore;  // a restore clears the same edits
  const WorkTicket self = _work.ticket();
  auto resolving = _resolveImage(face.imageId);
  const std::optional<OgpImageModel> image = co_await resolving;
  // A photo not flagged as having repaints gets an empty plan before its edits are read or its
  // size is worked out.
  if (!self || !image || !_imagesWithAiEdits.contains(image->id)) co_return OgpAiInpaintClearPlan{};
  auto readingEdits = _repositories->aiEdits.editsForImageOrdered(image->id);
  const std::vector<OgpAiInpaintEdit> edits = co_await readingEdits;
  auto sizing = ensureWorkBaseLogical(*image);
  const auto [height, width] = co_await sizing;
  if (!self) co_return OgpAiInpaintClearPlan{};
  // The scale is chosen in order: the caller's value, then the range stored for this face, then
  // the default of 2.3.
  double cropScale = kOgpDefaultReplaceRange;
  if (replaceRangeCropScale) {
    cropScale = *replaceRangeCropScale;
  } else if (const auto it = _replaceRangeByTarget.find(face.id); it != _replaceRangeByTarget.end()) {
    cropScale = it->second;
  }
  const OgpEdgeRect region = ogpFaceEditRegionOriginal(static_cast<double>(height), static_cast<double>(width),
                                                       sourceFace, face, cropScale);
  OgpAiInpaintClearPlan plan;
  plan.intersecting = ogpAiEditsIntersectingFaceRegion(edits, region);
  // What overlaps the face region is the start of the removal list; intersecting keeps just the
  // overlap, so the two lists can differ below.
  plan.toRemove = plan.intersecting;
  auto readingPair = _pairForActiveFace(face.id, image->id);
  const std::optional<OgpReplacementPair> pair = co_await readingPair;
  // Only locals are used from here on, so the ticket isn't asked again after this last read.
  if (pair) {
    for (const OgpAiInpaintEdit& edit : edits) {
      const bool listed = std::ranges::any_of(plan.toRemove, [&edit](const OgpAiInpaintEdit& e) { return e.id == edit.id; });
      // Repaints blended after the face's current replacement go too, even where they don't touch
      // the region. With the pair at 4 and edits at 3, 5 and 7, of which 3 overlaps, the plan
      // removes 3, 5 and 7. The listed check keeps an overlapping later edit from appearing twice.
      if (edit.blendSeq > pair->blendSeq && !listed) plan.toRemove.push_back(edit);
    }
  }
  co_return plan;
}

// Removes the given edits, either together with their patches in one call or one by one with the
// patches kept. An empty list returns before any flag is read again.
QCoro::Task<> OgpProjectDetailController::_removeAiInpaintEdits(std::int64_t imageId,
                                                                std::vector<OgpAiInpaintEdit> edits,
                                                                bool deletePatches) {
  if (edits.empty()) co_return;
  const WorkTicket self = _work.ticket();
  if (deletePatches) {
    auto removing = _repositories->aiEdits.removeEditsWithPatches(edits, _projectFolder());
    co_await removing;
  } else {
    for (const OgpAiInpaintEdit& edit : edits) {
      auto removing = _repositories->aiEdits.removeByIdKeepPatch(edit.id);
      co_await removing;
    }
  }
  // The edits are gone from storage either way; the in-memory flags are worth reading again only
  // while the page is open.
  if (self) co_await _refreshImageEditFlags(imageId);
}
