/*
 * Holds the jigsaw's state and applies the user's operations to it, emitting a change signal for
 * the views. Photos, sizes, transforms, pans and serials are parallel lists joined by index, so an
 * operation that adds, removes or moves a photo has to treat them together. Size reads run
 * detached and find their entry again by serial, because its index may have changed meanwhile.
 * Pans are stored in preview pixels, so changes of zoom, spacing or border rescale them.
 */
#include "jigsaw/controller/jigsaw_tool_controller.h"

#include <QPointer>

#include <cmath>
#include <stdexcept>
#include <utility>

#include "jigsaw/data/template_presets.h"

namespace {

// Moves entry `from` to `to` (counted after the removal), appending when `to` lies past the end.
template <class T>
void moveEntry(QList<T>& list, int from, int to) {
  // A side list too short to hold `from` is left alone. Moving 0 to 2 in [a, b, c] first leaves
  // [b, c]; 2 is then past the end, so a is appended: [b, c, a].
  if (from < 0 || from >= list.size()) return;
  T entry = list.takeAt(from);
  if (to >= list.size()) list.append(std::move(entry));
  else list.insert(to, std::move(entry));
}

// Checks only the upper bound; callers must pass indices that are not negative.
template <class T>
void swapEntries(QList<T>& list, int a, int b) {
  if (a < list.size() && b < list.size()) list.swapItemsAt(a, b);
}

// The fraction is cut off, not rounded: 87.9 shows as "87%" while the state keeps 87.9.
QString scaleTextOf(double percent) { return QString::number(qint64(percent)) + QLatin1Char('%'); }

}  // namespace

// _psdStore reads from the member _deps because the parameter has already been moved from. This
// relies on _deps being declared before _psdStore.
JigsawToolController::JigsawToolController(JigsawToolDeps deps, QObject* parent)
    : QObject(parent), _deps(std::move(deps)), _psdStore(_deps.psdStore) {}

JigsawToolController::~JigsawToolController() = default;

void JigsawToolController::onInit() {
  startWithoutWaiting(loadSvgTemplates());
  startWithoutWaiting(loadPsdTemplates());
}

// Must follow each append to photos, or the lists' indices drift apart. Serials are never reused,
// so an old one cannot match a newer entry.
void JigsawToolController::appendSideEntries() {
  _state.imageSizes.append(std::nullopt);
  _state.imageTransforms.append(ImageTransform{});
  _state.imageCellOffsets.append(QPointF());
  _serials.append(_nextSerial++);
}

// Selects the new photo but, unlike addPhotos, does not ask for a new fit.
void JigsawToolController::addPhoto(const QString& path) {
  _state.photos.append(path);
  appendSideEntries();
  _state.currentIndex = int(_state.photos.size()) - 1;
  notify();
  startWithoutWaiting(prefetchImageSize(_state.currentIndex));
}

void JigsawToolController::addPhotos(const QStringList& paths) {
  // Only a batch added to an empty jigsaw asks for a fit; later batches keep the user's zoom. This
  // has to be tested before the appends.
  if (_state.photos.isEmpty()) _state.needsAutoScale = true;
  const int first = int(_state.photos.size());
  for (const QString& path : paths) {
    _state.photos.append(path);
    appendSideEntries();
  }
  notify();
  for (int index = first; index < _state.photos.size(); ++index) startWithoutWaiting(prefetchImageSize(index));
}

void JigsawToolController::replacePhoto(int index, const QString& path) {
  if (index < 0 || index >= _state.photos.size()) throw std::out_of_range("replacePhoto: no photo at that index");
  _state.photos[index] = path;
  // A new serial: a size read still under way for the old file must not land on the new one.
  if (index < _serials.size()) _serials[index] = _nextSerial++;
  if (index < _state.imageSizes.size()) _state.imageSizes[index] = std::nullopt;
  if (index < _state.imageTransforms.size()) _state.imageTransforms[index] = ImageTransform{};
  else _state.imageTransforms.append(ImageTransform{});
  if (index < _state.imageCellOffsets.size()) _state.imageCellOffsets[index] = QPointF();
  else _state.imageCellOffsets.append(QPointF());
  notify();
  startWithoutWaiting(prefetchImageSize(index));
}

void JigsawToolController::removePhoto(int index) {
  if (index < 0 || index >= _state.photos.size()) throw std::out_of_range("removePhoto: no photo at that index");
  _state.photos.removeAt(index);
  // Dropping the serial also makes a size read still running for this photo find no entry and
  // discard its result.
  if (index < _serials.size()) _serials.removeAt(index);
  if (index < _state.imageSizes.size()) _state.imageSizes.removeAt(index);
  if (index < _state.imageTransforms.size()) _state.imageTransforms.removeAt(index);
  if (index < _state.imageCellOffsets.size()) _state.imageCellOffsets.removeAt(index);
  if (_state.photos.isEmpty()) _state.hasExported = false;
  _state.needsAutoScale = true;
  notify();
}

void JigsawToolController::flipPhotoHorizontal(int index) {
  if (index < 0 || index >= _state.imageTransforms.size()) return;
  _state.imageTransforms[index].flipHorizontal = !_state.imageTransforms[index].flipHorizontal;
  notify();
}

void JigsawToolController::flipPhotoVertical(int index) {
  if (index < 0 || index >= _state.imageTransforms.size()) return;
  _state.imageTransforms[index].flipVertical = !_state.imageTransforms[index].flipVertical;
  notify();
}

void JigsawToolController::swapPhotos(int fromIndex, int toIndex) {
  const int count = int(_state.photos.size());
  if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0 || fromIndex >= count || toIndex >= count) return;
  _state.photos.swapItemsAt(fromIndex, toIndex);
  swapEntries(_serials, fromIndex, toIndex);
  swapEntries(_state.imageSizes, fromIndex, toIndex);
  swapEntries(_state.imageTransforms, fromIndex, toIndex);
  // Pans are cleared at both positions instead of swapped, since each was set for the photo's
  // former cell.
  for (int position : {fromIndex, toIndex})
    if (position < _state.imageCellOffsets.size()) _state.imageCellOffsets[position] = QPointF();
  // The selection follows the photo, not the position.
  if (_state.currentIndex == fromIndex) _state.currentIndex = toIndex;
  else if (_state.currentIndex == toIndex) _state.currentIndex = fromIndex;
  notify();
}

void JigsawToolController::reorderPhotos(int oldIndex, int newIndex) {
  // newIndex is an insertion point counted before the removal. Moving entry 0 of three to the end
  // arrives as 3 and becomes 2 once the entry is taken out.
  if (oldIndex < newIndex) --newIndex;
  moveEntry(_state.photos, oldIndex, newIndex);
  moveEntry(_serials, oldIndex, newIndex);
  moveEntry(_state.imageSizes, oldIndex, newIndex);
  moveEntry(_state.imageTransforms, oldIndex, newIndex);
  moveEntry(_state.imageCellOffsets, oldIndex, newIndex);
  int& current = _state.currentIndex;
  // Keeps the same photo selected. Moving 0 to 2 shifts a selected 1 down to 0; moving 3 to 1
  // shifts a selected 1 up to 2.
  if (current == oldIndex) current = newIndex;
  else if (oldIndex < current && newIndex >= current) --current;
  else if (current < oldIndex && current >= newIndex) ++current;
  notify();
}

void JigsawToolController::setImageCellOffset(int index, QPointF offset) {
  if (index < 0) return;
  if (index < _state.imageCellOffsets.size()) _state.imageCellOffsets[index] = offset;
  else _state.imageCellOffsets.append(offset);
  notify();
}

// Reads one photo's size and stores it under whatever index the photo has by then. The serial is
// noted before the wait, and a failed read or a size below 1 leaves the entry as it was.
QCoro::Task<> JigsawToolController::prefetchImageSize(int index) {
  if (index < 0 || index >= _state.photos.size() || !_deps.readImageSize) co_return;
  const QPointer<JigsawToolController> alive(this);
  const quint64 serial = _serials.value(index);
  bridge::ImageDimensions size;
  try {
    size = co_await _deps.readImageSize(_state.photos[index]);
  } catch (const std::exception&) {
    co_return;  // the size stays unknown; previews use the cell's proportions
  }
  // The controller may be destroyed during the wait, so this check must come before any member is
  // used.
  if (!alive || size.width < 1 || size.height < 1) co_return;
  // The entry may have moved, been replaced or removed while the read ran.
  const int now = int(_serials.indexOf(serial));
  if (now < 0 || now >= _state.imageSizes.size()) co_return;
  _state.imageSizes[now] = QSize(int(size.width), int(size.height));
  // The views lay the photo out anew: a strip measured before its sizes were known has no extent, shows
  // "--*--" and would be fitted at the largest zoom step.
  notify();
}

void JigsawToolController::changeIndex(int index) {
  if (index == _state.currentIndex) return;
  _state.currentIndex = index;
  notify();
}

void JigsawToolController::updateHoveredCellIndex(std::optional<int> index) {
  if (index == _state.hoveredCellIndex) return;
  _state.hoveredCellIndex = index;
  notify();
}

void JigsawToolController::startDragSwap(int index) {
  _state.dragSourceIndex = index;
  notify();
}

void JigsawToolController::updateDragMousePosition(QPointF globalPosition) {
  _state.dragMousePosition = globalPosition;
  notify();
}

void JigsawToolController::endDragSwap() {
  // Hover and source are cleared whatever happens next, so a drag dropped outside a cell or on its
  // own cell ends without a swap. The final notify covers those cases too.
  const std::optional<int> target = std::exchange(_state.hoveredCellIndex, std::nullopt);
  const std::optional<int> source = std::exchange(_state.dragSourceIndex, std::nullopt);
  _state.dragMousePosition.reset();
  const int count = int(_state.photos.size());
  if (target && source && *target != *source && *target < count && *source < count) swapPhotos(*source, *target);
  notify();
}

void JigsawToolController::updateDragOffset(QPointF delta) {
  _state.dragOffset += delta;
  // A canvas moved by hand no longer counts as fitted, so refitToView leaves it alone.
  _state.scaleFitsView = false;
  notify();
}

void JigsawToolController::resetDragOffset() {
  _state.dragOffset = QPointF();
  notify();
}

void JigsawToolController::resetAllImageCellOffsets() {
  for (QPointF& offset : _state.imageCellOffsets) offset = QPointF();
  notify();
}

// Does not notify; callers do so after their remaining changes.
void JigsawToolController::multiplyOffsets(double factor) {
  for (QPointF& offset : _state.imageCellOffsets) offset *= factor;
}

void JigsawToolController::changeScale(const std::optional<QString>& text) {
  if (!text) return;
  QString digits = *text;
  digits.remove(QLatin1Char('%'));
  bool ok = false;
  double value = digits.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) value = 100;
  // Needs the old scale, so it runs before the assignment: going from 50 to 100 turns a pan of 10
  // into 20, keeping the same part of the photo in view.
  if (_state.scale > 0 && value != _state.scale) multiplyOffsets(value / _state.scale);
  _state.scale = value;
  _state.scaleText = scaleTextOf(value);
  _state.needsAutoScale = false;
  _state.scaleFitsView = false;
  notify();
}

// The answer to a pending fit request; without one it changes nothing, so repeated calls cannot
// override a zoom chosen by hand.
void JigsawToolController::applyAutoScale(double percent) {
  if (!_state.needsAutoScale) return;
  // The exchange uses up the refit mark. A refit from 40 to 60 turns a pan of 8 into 12 and keeps
  // the canvas offset; any other fit starts with canvas and photos centred.
  if (std::exchange(_refitting, false) && _state.scale > 0) {
    multiplyOffsets(percent / _state.scale);
  } else {
    _state.dragOffset = QPointF();
    for (QPointF& offset : _state.imageCellOffsets) offset = QPointF();
  }
  _state.scale = percent;
  _state.scaleText = scaleTextOf(percent);
  _state.needsAutoScale = false;
  _state.scaleFitsView = true;
  notify();
}

void JigsawToolController::requestAutoScale() {
  // Drops a pending refit, so that this fit resets the pans instead of scaling them.
  _refitting = false;
  _state.needsAutoScale = true;
  notify();
}

void JigsawToolController::refitToView() {
  // Does nothing while a fit is already pending, so a request for a full reset is not turned into
  // a refit.
  if (!_state.scaleFitsView || _state.needsAutoScale) return;
  _refitting = true;
  _state.needsAutoScale = true;
  notify();
}

void JigsawToolController::setHandsFreeMode(bool on) {
  _state.handsFreeMode = on;
  notify();
}

void JigsawToolController::setJigsawSize(int width, int height) {
  _state.jigsawWidth = width;
  _state.jigsawHeight = height;
  notify();
}

void JigsawToolController::changeBgColor(const QColor& colour) {
  _state.bgColor = colour;
  notify();
}

void JigsawToolController::changeShadowBlur(double value) {
  _state.shadowBlur = std::round(value);
  notify();
}

void JigsawToolController::changeSpacing(double value) {
  const double next = std::round(value);
  const GridLayout* grid = _state.selectedTemplate ? _state.selectedTemplate->grid() : nullptr;
  // Grid pans scale with the cell width. At scale 100 with no border and 3 columns, r = 600 and d
  // = 200; spacing 10 gives a width of 194 and spacing 20 gives 188, so pans shrink by 188 / 194.
  if (next != _state.spacing && grid && _state.selectedTemplate->type == TemplateType::grid) {
    const double r = _state.scale * 600 / 100;
    const double d = (1 - _state.borderWidth / 100 * 0.2) * r / grid->columns;
    const double oldWidth = d - _state.spacing / 100 * r * 0.1;
    const double newWidth = d - r * next / 100 * 0.1;
    // A width of zero or less has no usable ratio, so the pans then stay as they are.
    if (oldWidth > 0) multiplyOffsets(newWidth / oldWidth);
  }
  _state.spacing = next;
  notify();
}

void JigsawToolController::changeBorderWidth(double value) {
  const double next = std::round(value);
  if (next != _state.borderWidth && _state.hasTemplateOfType(TemplateType::grid)) {
    // The share of the width left inside the border: border 0 gives 1 and border 50 gives 0.9, so
    // that change multiplies the pans by 0.9.
    const double before = 1 - _state.borderWidth / 100 * 0.2;
    if (before > 0) multiplyOffsets((1 - next / 100 * 0.2) / before);
  }
  _state.borderWidth = next;
  notify();
}

void JigsawToolController::changeLongImageType(int type) {
  _state.longImageType = type;
  // -1 matches no photo and so clears the selection. This call and the next can notify, which is
  // why the new type is stored first.
  changeIndex(-1);
  resetDragOffset();
  _state.jigsawWidth = 0;
  _state.jigsawHeight = 0;
  // Type 1 forgets the strip's height and any other type its width. The fit requested below then
  // also resets the pans, unless a refit was already pending.
  if (type == 1) _state.longImageHeight = 0;
  else _state.longImageWidth = 0;
  _state.needsAutoScale = true;
  notify();
}
