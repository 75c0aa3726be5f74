// The roster's queries and its edits of faces and seats: recycle and restore, naming a face, moving it to
// another row, re-seating all faces, the row connect lines and the row-count question after an import.
#include <algorithm>
#include <exception>

#include "group_photo_roster/controller/gpr_project_detail_controller.h"
#include "group_photo_roster/controller/gpr_roster_queries.h"
#include "group_photo_roster/data/gpr_blobs.h"
#include "group_photo_roster/data/gpr_project_repository.h"
#include "group_photo_roster/data/gpr_store_repository.h"
#include "group_photo_roster/service/gpr_grid_layout.h"

namespace {

// The upper end for any requested row count, whether it comes from the prompt or directly from a
// caller.
constexpr int kMaxRowCount = 40;

GprLayoutPoint layoutPointOf(const GprGroupFace& face) {
  return GprLayoutPoint::fromBox(face.x, face.y, face.width, face.height);
}

// Without a photo the result is default-constructed. A side the store does not know stays nullopt
// instead of turning into 0, so the layout code can tell an unknown size from a real one.
GprImageDimensions dimensionsOf(const std::optional<GprGroupImage>& image) {
  if (!image) return {};
  const auto asReal = [](const std::optional<std::int64_t>& value) -> std::optional<double> {
    if (!value) return std::nullopt;
    return static_cast<double>(*value);
  };
  return {asReal(image->width), asReal(image->height)};
}

// The face's present binding, carried unchanged through a seat write.
GprGroupFaceSeatUpdate seatUpdateOf(const GprGroupFace& face, std::int64_t row, std::int64_t col) {
  // The batch write covers seat and match together, so a change of seat has to hand back the match
  // fields as they are, or the write would lose the face's name and photo.
  return {face.id, row, col, face.idImageId, face.matchScore, face.matchedName};
}

}  // namespace

// This count and the queries below work on the lists loaded last and do not ask the store, so
// after an edit they are current only once refreshAll has run.
int GprProjectDetailController::groupUnnamedFaceCount() const { return gprUnnamedFaceCount(_groupFaces, _idImages); }

int GprProjectDetailController::distinctPlacedGridRowCount() const { return gprDistinctGridRowCount(_groupFaces); }

std::optional<std::pair<std::int64_t, std::int64_t>> GprProjectDetailController::gridRowBounds() const {
  return gprGridRowBounds(_groupFaces);
}

bool GprProjectDetailController::idImageHasGroupFaceMatch(std::int64_t idImageId) const {
  return gprFaceBoundToIdImage(_groupFaces, idImageId).has_value();
}

std::optional<GprGroupFace> GprProjectDetailController::groupFaceBoundToIdImage(std::int64_t idImageId) const {
  return gprFaceBoundToIdImage(_groupFaces, idImageId);
}

bool GprProjectDetailController::hasAnyIdImageMatchedToGroupFace() const {
  return gprAnyIdImageBound(_groupFaces, _idImages);
}

int GprProjectDetailController::assistNamingPlacedFaceCount() const { return gprSeatedFaceCount(_groupFaces); }

int GprProjectDetailController::assistNamingUnnamedPlacedFaceCount() const {
  return gprUnnamedSeatedFaceCount(_groupFaces, _idImages);
}

// The pointer leads into _groupFaces and is null for an unknown id. Reloading the list can
// invalidate it, so callers read what they need before awaiting a refresh and do not keep it
// afterwards.
const GprGroupFace* GprProjectDetailController::_loadedFace(std::int64_t faceId) const {
  const auto found = std::ranges::find(_groupFaces, faceId, &GprGroupFace::id);
  return found == _groupFaces.end() ? nullptr : &*found;
}

// The order matters: the face moves first, then the project's stats are updated, then the lists
// are reloaded, because the re-seating at the end computes its layout from _groupFaces and must no
// longer see the deleted face.
QCoro::Task<> GprProjectDetailController::deleteGroupFace(std::int64_t faceId) {
  const GprGroupFace* face = _loadedFace(faceId);
  if (face == nullptr) co_return;
  WorkTicket ticket = _work.ticket();
  co_await _store().moveGroupFaceToRecycle(*face);
  co_await _projects().updateProjectStats(_project.id);
  co_await refreshAll();
  co_await _reseatAfterFaceChange();
}

QCoro::Task<> GprProjectDetailController::restoreRecycledGroupFace(std::int64_t recycledFaceId) {
  WorkTicket ticket = _work.ticket();
  co_await _store().restoreRecycledGroupFace(_project.id, recycledFaceId);
  co_await _projects().updateProjectStats(_project.id);
  co_await refreshAll();
  co_await _reseatAfterFaceChange();
}

QCoro::Task<> GprProjectDetailController::_reseatAfterFaceChange() {
  // With no faces left the re-seating would return at once without telling anyone, so the
  // listeners are informed here instead.
  if (_groupFaces.empty()) {
    _announce();
    _notify();
    co_return;
  }
  co_await reapplyGroupGridFullyAuto();
}

// Four cases follow from whether the face is bound to a photo and whether the trimmed name is
// empty. Unbound with a name creates a photo under that name; unbound and blank clears the stored
// name. Bound with a name renames the photo, and through it the face; bound and blank changes
// nothing and only reloads, which brings the old label back.
QCoro::Task<> GprProjectDetailController::renameGroupFaceDisplayLabel(std::int64_t faceId, QString name) {
  const GprGroupFace* face = _loadedFace(faceId);
  if (face == nullptr) co_return;
  WorkTicket ticket = _work.ticket();
  const QString trimmed = name.trimmed();
  if (!face->idImageId) {
    if (!trimmed.isEmpty()) {
      co_await createIdImageFromUnmatchedGroupFace(faceId, trimmed);
      co_return;
    }
    // The score is passed on as it was; the binding and the matched name are written as empty.
    co_await _store().updateGroupFaceMatch(faceId, std::nullopt, face->matchScore, std::nullopt);
    co_await refreshAll();
    _announce();
    _notify();
    co_return;
  }
  if (!trimmed.isEmpty()) {
    co_await renameIdImage(*face->idImageId, trimmed);
    co_return;
  }
  co_await refreshAll();
  _notify();
}

QCoro::Task<> GprProjectDetailController::applyGroupFaceGridRow(std::int64_t faceId, std::int64_t row) {
  const std::optional<std::pair<std::int64_t, std::int64_t>> bounds = gridRowBounds();
  if (!bounds) co_return;
  // A face can only move within the rows already in use, so this edit opens no new row at either
  // end. With rows 1 to 3 occupied, a request for 5 becomes 3 and a request for 0 becomes 1.
  const std::int64_t target = std::clamp(row, bounds->first, bounds->second);
  const GprGroupFace* face = _loadedFace(faceId);
  if (face == nullptr || face->gridRow == target) co_return;
  WorkTicket ticket = _work.ticket();
  co_await _batchUpdateColSlotsForPlacedFaces(faceId, target);
  co_await refreshAll();
  _announce();
  _notify();
}

// Computes the columns of all seated faces again, not just those of the moved one, because the row
// it leaves and the row it joins both change their order. The rows of the other faces stay as they
// are.
QCoro::Task<> GprProjectDetailController::_batchUpdateColSlotsForPlacedFaces(std::int64_t faceId, std::int64_t row) {
  // These four lists run in parallel: entry i of each belongs to the same face. A face that is
  // skipped must be skipped in all of them, or columns would go to the wrong faces.
  std::vector<const GprGroupFace*> seated;
  std::vector<GprLayoutPoint> points;
  GprRowLabels rows;
  GprLandmarkList landmarks;
  for (const GprGroupFace& face : _groupFaces) {
    if (!face.gridRow) continue;  // a face without a row is not seated by a row change
    seated.push_back(&face);
    points.push_back(layoutPointOf(face));
    rows.push_back(static_cast<int>(face.id == faceId ? row : *face.gridRow));
    landmarks.push_back(gprDecodeLandmarkBlob(face.landmarkBlob));
  }
  if (seated.empty()) co_return;
  const std::vector<int> cols = gprColAssignmentForRows(points, rows, dimensionsOf(_groupImage), landmarks);
  std::vector<GprGroupFaceSeatUpdate> updates;
  updates.reserve(seated.size());
  // The updates hold copies of the face fields, so the pointers in seated are no longer needed
  // once the write suspends.
  for (std::size_t i = 0; i < seated.size(); ++i) updates.push_back(seatUpdateOf(*seated[i], rows[i], cols[i]));
  co_await _store().batchUpdateFaceGridAndMatch(std::move(updates));
}

QCoro::Task<> GprProjectDetailController::reapplyGroupGridWithClusterCount(int rowCount) {
  // There cannot be more rows than faces. With 12 faces a request for 15 gives 12; with 60 faces a
  // request for 50 gives 40. For an empty list the upper end is raised from 0 to 1, because
  // std::clamp requires that the lower bound does not exceed the upper one.
  const int most = std::min(static_cast<int>(_groupFaces.size()), kMaxRowCount);
  co_await _reapplyGroupGrid(std::clamp(rowCount, 1, std::max(most, 1)));
}

// Without a fixed count the layout code determines the number of rows itself.
QCoro::Task<> GprProjectDetailController::reapplyGroupGridFullyAuto() { co_await _reapplyGroupGrid(std::nullopt); }

QCoro::Task<> GprProjectDetailController::_reapplyGroupGrid(std::optional<int> fixedRowCount) {
  // A call made while another operation is busy returns silently, so the faces keep the seats they
  // have.
  if (_groupFaces.empty() || _busy) co_return;
  WorkTicket ticket = _work.ticket();
  _busy = true;
  _notify();
  std::exception_ptr failure;
  try {
    std::vector<GprLayoutPoint> points;
    GprLandmarkList landmarks;
    // Points and landmarks follow the order of _groupFaces, because the computed seats are matched
    // back to the faces by index.
    for (const GprGroupFace& face : _groupFaces) {
      points.push_back(layoutPointOf(face));
      landmarks.push_back(gprDecodeLandmarkBlob(face.landmarkBlob));
    }
    const std::optional<GprGroupImage> image = co_await _store().getGroupImage(_project.id);
    co_await _batchPersistGroupGridLayout(computeGprGridLayout(points, dimensionsOf(image), landmarks, fixedRowCount));
  } catch (const std::exception&) {
    failure = std::current_exception();  // passed on below, once busy is cleared
  }
  // Reset before the exception goes on to the caller. If it stayed set, each later re-seating
  // would stop at the check at the top.
  _busy = false;
  _notify();
  if (failure) std::rethrow_exception(failure);
}

// Expects layout[i] to be the seat of _groupFaces[i]. A difference in size means the list has
// changed since the layout was computed, and then nothing is written.
QCoro::Task<> GprProjectDetailController::_batchPersistGroupGridLayout(std::vector<GprSeat> layout) {
  if (layout.size() != _groupFaces.size()) co_return;
  std::vector<GprGroupFaceSeatUpdate> updates;
  updates.reserve(layout.size());
  for (std::size_t i = 0; i < layout.size(); ++i) {
    updates.push_back(seatUpdateOf(_groupFaces[i], layout[i].row, layout[i].col));
  }
  co_await _store().batchUpdateFaceGridAndMatch(std::move(updates));
  co_await refreshAll();
  _announce();
}

void GprProjectDetailController::setShowRowConnectLines(bool on) {
  if (_showRowConnectLines == on) return;
  _showRowConnectLines = on;
  _notify();
}

QCoro::Task<> GprProjectDetailController::runRowConnectCheckPrompt(GprPageHandle page) {
  WorkTicket ticket = _work.ticket();
  // The prompt shows counts taken from the faces, so these are reloaded first.
  co_await refreshAll();
  if (!page || _groupFaces.empty() || !_deps.askRowCount) co_return;
  GprRowCountPrompt prompt;
  prompt.maxRows = std::min(static_cast<int>(_groupFaces.size()), kMaxRowCount);
  prompt.detectedRows = distinctPlacedGridRowCount();
  // The check for an empty list above keeps maxRows at 1 or more, as std::clamp needs. Faces
  // without seats give detectedRows 0 and a suggestion of 1.
  prompt.chosenRows = std::clamp(prompt.detectedRows, 1, prompt.maxRows);
  prompt.linesOn = true;
  const std::optional<GprRowCountAnswer> answer = co_await _deps.askRowCount(*page, prompt);
  if (!answer || !page) co_return;
  // Compared with the detected count, not with the suggestion. If 0 rows were detected and the
  // user accepts the suggested 1, the faces are seated; if 3 were detected and 3 is confirmed, the
  // present seats remain untouched.
  if (answer->chosenRows != prompt.detectedRows) co_await reapplyGroupGridWithClusterCount(answer->chosenRows);
  // Re-seating suspends, so the page is tested again before the line setting is applied.
  if (page) setShowRowConnectLines(answer->linesOn);
}
