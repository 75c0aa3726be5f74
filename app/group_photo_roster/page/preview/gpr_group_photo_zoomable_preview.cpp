/*
 * Builds the group photo's preview: a toolbar above a photo area that stacks a zoomable viewport,
 * two surfaces for dragging out new face regions and a hint. The current inputs and the add-face
 * mode are the state, and _sync pushes them into all the widgets, so a change is made by updating
 * that state and calling _sync. In the other direction, the viewport reports its scale, which goes
 * to the face layer, and its transform, which goes to the drag surfaces. Adding and restoring
 * faces run as coroutines whose tasks are held in _flows.
 */
#include "group_photo_roster/page/preview/gpr_group_photo_zoomable_preview.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "group_photo_roster/page/preview/gpr_group_photo_image_layer.h"
#include "group_photo_roster/page/preview/gpr_recycle_face_flyout.h"
#include "page/component/common/add_face_mode_toggle_button.h"
#include "page/component/common/add_face_modifier_drag_layer.h"
#include "page/component/common/add_face_region_overlay.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/toggle_switch.h"
#include "page/component/common/zoomable_viewport.h"

namespace {

constexpr int kHintBottom = 24;
const QString kWarningColour = QStringLiteral("#ff7a6b");
const QString kQuietColour = QStringLiteral("#8c8c8c");

QWidget* divider(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedSize(1, 18);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(QStringLiteral("background: #444;"));
  return line;
}

// `style` lands in the same rule after the common declarations, so it can override them. The
// parent may be null when the button is handed to group(), which adopts it.
QPushButton* linkButton(const QString& style, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0 2px;"
                                       " text-decoration: underline; %1 }")
                            .arg(style));
  return button;
}

// A small figure of a person: a head over shoulders.
QPixmap personIcon(qreal pixelRatio) {
  // The bitmap is sized in device pixels and then told its ratio: at a ratio of 2 it holds 28 x 28
  // pixels but still takes up 14 x 14 in the layout.
  QPixmap icon(QSize(14, 14) * pixelRatio);
  icon.setDevicePixelRatio(pixelRatio);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xd8, 0xd8, 0xd8));
  painter.drawEllipse(QRectF(4, 1, 6, 6));
  // Angles are in sixteenths of a degree, so this is the upper half of an ellipse from y 8 to 18.
  // It ends at y 13, inside the 14 high icon.
  painter.drawChord(QRectF(1.5, 8, 11, 10), 0, 180 * 16);
  return icon;
}

// A box of widgets shown or hidden together.
QWidget* group(QWidget* parent, std::initializer_list<QWidget*> parts) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  for (QWidget* part : parts) {
    // The box takes over the parts, so they may be created without a parent, and hiding the box
    // hides them together.
    part->setParent(box);
    row->addWidget(part);
  }
  return box;
}

}  // namespace

GprGroupPhotoZoomablePreview::GprGroupPhotoZoomablePreview(GprPreviewInputs inputs, QWidget* parent)
    : QWidget(parent), _in(std::move(inputs)), _recycleFlyout(std::make_unique<AppFlyoutController>()) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_buildToolbar());
  auto* line = new QWidget(this);
  line->setFixedHeight(1);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(QStringLiteral("background: #333;"));
  column->addWidget(line);
  column->addWidget(_buildPhotoArea(), 1);
  // Both halves must be built first, because _sync writes to widgets in each of them. Fitting
  // comes last, as it needs the content size that _sync hands to the viewport.
  _sync();
  _viewport->fitToViewport();
}

// The open panel's restore action points back to this preview, so it is closed before the members
// go.
GprGroupPhotoZoomablePreview::~GprGroupPhotoZoomablePreview() { _recycleFlyout->dismissIfOpen(); }

QWidget* GprGroupPhotoZoomablePreview::_buildToolbar() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("gprPreviewToolbar"));
  bar->setFixedHeight(kToolbarHeight);
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setStyleSheet(QStringLiteral("#gprPreviewToolbar { background: #202020; } QLabel { color: #d8d8d8; }"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(8);
  // The dash stands until the viewport reports its first scale.
  _zoom = new QLabel(QStringLiteral("—"), bar);
  _zoom->setMinimumWidth(44);
  _fit = new QPushButton(QStringLiteral("合适"), bar);
  connect(_fit, &QPushButton::clicked, this, [this] { _viewport->fitToViewport(); });
  auto* person = new QLabel(bar);
  person->setPixmap(personIcon(devicePixelRatioF()));
  _heads = new QLabel(bar);
  _heads->setTextFormat(Qt::RichText);
  _addFace = new AddFaceModeToggleButton(bar);
  // Decided by the preview's own mode and not by the button's state, which _sync sets from that
  // mode afterwards.
  connect(_addFace, &QAbstractButton::clicked, this, [this] {
    if (_addFaceMode) {
      _exitAddFaceMode();
    } else {
      _enterAddFaceMode();
    }
  });
  row->addWidget(_zoom);
  row->addWidget(_fit);
  row->addWidget(divider(bar));
  row->addWidget(person);
  row->addWidget(_heads);
  row->addWidget(_addFace);
  row->addStretch(1);

  _rowSwitch = new ToggleSwitch;
  // Listens to clicked, which setChecked does not emit, so the state written by _sync is not
  // reported back as if the user had changed it.
  connect(_rowSwitch, &QAbstractButton::clicked, this, [this](bool on) {
    if (_in.onShowRowConnectLinesChanged) _in.onShowRowConnectLinesChanged(on);
  });
  _rowSwitchBox = group(bar, {new QLabel(QStringLiteral("排连线")), _rowSwitch});
  row->addWidget(_rowSwitchBox);
  _recycle = linkButton(QStringLiteral("color: #d8d8d8;"), nullptr);
  connect(_recycle, &QPushButton::clicked, this, &GprGroupPhotoZoomablePreview::_openRecycleFlyout);
  _recycleBox = group(bar, {_recycle, divider(nullptr)});
  row->addWidget(_recycleBox);
  _rows = new QLabel;
  _fixRows = linkButton(QStringLiteral("color: #2fbf71;"), nullptr);
  _fixRows->setText(QStringLiteral("修正"));
  connect(_fixRows, &QPushButton::clicked, this, [this] {
    if (_in.onFixRowCount) _in.onFixRowCount();
  });
  _rowCountBox = group(bar, {_rows, _fixRows});
  row->addWidget(_rowCountBox);
  return bar;
}

QWidget* GprGroupPhotoZoomablePreview::_buildPhotoArea() {
  _photoArea = new QWidget(this);
  _photoArea->setObjectName(QStringLiteral("gprPhotoArea"));
  _photoArea->setAttribute(Qt::WA_StyledBackground);
  // Its own background only: a rule without a selector would paint the face layer's overlay black over the photo.
  _photoArea->setStyleSheet(QStringLiteral("#gprPhotoArea { background: black; }"));
  // The children overlap and have no layout, so the filter is what makes them follow the area's
  // size.
  _photoArea->installEventFilter(this);
  _viewport = new ZoomableViewport(_photoArea);
  _viewport->setPanEnabled(true);
  connect(_viewport, &ZoomableViewport::scaleChanged, this, &GprGroupPhotoZoomablePreview::_onViewportScale);
  connect(_viewport, &ZoomableViewport::transformChanged, this, [this](const ZoomableViewportTransform& transform) {
    // Before the first report there is no stored transform and a null pointer is compared. Reports
    // that barely differ are dropped, sparing the drag surfaces needless updates.
    if (ZoomableViewportTransform::nearEquals(_transform ? &*_transform : nullptr, &transform)) return;
    // Every frame of a pan or zoom: only the add-face layers map through it.
    _transform = transform;
    _overlay->setTransform(_transform);
    _altDrag->setTransform(_transform);
  });
  // Starts with default inputs; the first _sync at the end of the constructor brings the real
  // photo and faces.
  _layer = new GprGroupPhotoImageLayer(GprImageLayerInputs{}, _viewport);
  _viewport->setContentWidget(_layer);
  _altDrag = new AddFaceModifierDragLayer(_photoArea);
  // The returned task is kept in _flows until a later setInputs finds it finished. Both drag
  // surfaces lead to the same coroutine.
  connect(_altDrag, &AddFaceDragSurface::confirmed, this,
          [this](const QRectF& rect) { _flows.push_back(_onAddFaceRegionConfirmed(rect)); });
  _overlay = new AddFaceRegionOverlay(_photoArea);
  connect(_overlay, &AddFaceDragSurface::confirmed, this,
          [this](const QRectF& rect) { _flows.push_back(_onAddFaceRegionConfirmed(rect)); });
  connect(_overlay, &AddFaceRegionOverlay::cancelled, this, &GprGroupPhotoZoomablePreview::_exitAddFaceMode);
  _hint = new QLabel(QStringLiteral("按空格键可关闭排连线"), _photoArea);
  // The hint lies above everything else in the area, so presses on it have to pass through to what
  // is below.
  _hint->setAttribute(Qt::WA_TransparentForMouseEvents);
  _hint->setStyleSheet(QStringLiteral("color: rgba(255,255,255,235); background: rgba(0,0,0,140);"
                                      " border-radius: 6px; padding: 4px 10px; font-size: 13px;"));
  return _photoArea;
}

void GprGroupPhotoZoomablePreview::setInputs(GprPreviewInputs inputs) {
  // Compared before the move below replaces the old inputs.
  const bool newPhoto = inputs.imagePath != _in.imagePath || inputs.imageWidth != _in.imageWidth ||
                        inputs.imageHeight != _in.imageHeight;
  _in = std::move(inputs);
  // Add-face mode cannot outlast the means to use it. The flag is cleared directly, because the
  // _sync below updates the button and the overlay anyway.
  if (_addFaceMode && (_in.addFaceDisabled || !_in.onAddFacesInRegion)) _addFaceMode = false;
  // Drops finished tasks only; those still waiting stay until a later call.
  std::erase_if(_flows, [](const QCoro::Task<>& flow) { return flow.isReady(); });
  _sync();
  // Only another photo is fitted again, so a change of faces or names keeps the user's zoom and
  // position. It follows _sync, which has given the viewport the new size.
  if (newPhoto) _viewport->fitToViewport();
}

// Writes the complete state each time rather than tracking differences, so it can be called after
// any change.
void GprGroupPhotoZoomablePreview::_sync() {
  const std::vector<GprGroupFace> none;
  const std::vector<GprGroupFace>& faces = _in.faces ? *_in.faces : none;
  _viewport->setContentSize(QSizeF(_in.imageWidth, _in.imageHeight));
  _syncLayer();
  // With 12 faces of which 3 have no name, %1 is 12 and %3 is 3 in the warning colour; with none
  // unnamed the 0 turns grey.
  _heads->setText(QStringLiteral("共%1人，<span style=\"color: %2;\">%3人无姓名</span>")
                      .arg(faces.size())
                      .arg(_in.unnamedFaceCount > 0 ? kWarningColour : kQuietColour)
                      .arg(_in.unnamedFaceCount));
  // No callback hides the button altogether, while a temporary block leaves it visible but
  // disabled.
  _addFace->setVisible(bool(_in.onAddFacesInRegion));
  _addFace->setEnabled(!_in.addFaceDisabled);
  _addFace->setActive(_addFaceMode);
  // Row lines need seats, so the switch is hidden until at least one face has a row.
  const bool seated = std::ranges::any_of(faces, [](const GprGroupFace& face) { return face.gridRow.has_value(); });
  _rowSwitchBox->setVisible(seated);
  // The inputs decide the state: a click whose change is not taken over by the owner is undone at
  // the next sync.
  _rowSwitch->setChecked(_in.showRowConnectLines);
  _rowSwitch->setEnabled(bool(_in.onShowRowConnectLinesChanged));
  _recycleBox->setVisible(!_in.recycledFaces.empty());
  _recycle->setText(QStringLiteral("%1 个人脸被删除").arg(_in.recycledFaces.size()));
  _rowCountBox->setVisible(_in.placedRowCount.has_value());
  // The 0 is never seen, since the box is hidden when there is no count.
  _rows->setText(QStringLiteral("共%1排").arg(_in.placedRowCount.value_or(0)));
  _fixRows->setVisible(bool(_in.onFixRowCount));

  const QSize image(_in.imageWidth, _in.imageHeight);
  const bool drawing = _addFaceMode;
  // At most one of the two drag surfaces is shown: the overlay in add-face mode, the modifier drag
  // layer otherwise, and the latter only when faces can be added.
  _overlay->setVisible(drawing);
  _overlay->setImageSize(image);
  _overlay->setTransform(_transform);
  _altDrag->setVisible(!drawing && bool(_in.onAddFacesInRegion));
  _altDrag->setLayerEnabled(!_in.addFaceDisabled);
  _altDrag->setImageSize(image);
  _altDrag->setTransform(_transform);
  _hint->setVisible(_in.showRowConnectLines);
  // The hint and the drag surfaces are stacked and placed again after their visibility has
  // changed.
  _layoutPhotoArea();
}

// Separate from _sync so that a zoom step refreshes the face layer alone. The face list is passed
// on as the same shared pointer, which lets the layer's overlay see that the faces have not
// changed.
void GprGroupPhotoZoomablePreview::_syncLayer() {
  _layer->setInputs(GprImageLayerInputs{.imagePath = _in.imagePath,
                                        .imageWidth = _in.imageWidth,
                                        .imageHeight = _in.imageHeight,
                                        .faces = _in.faces,
                                        .hasIdImages = _in.hasIdImages,
                                        .viewportScale = _scale,
                                        .showRowConnectLines = _in.showRowConnectLines,
                                        .onEditFace = _in.onEditFace,
                                        .onDeleteFace = _in.onDeleteFace});
}

void GprGroupPhotoZoomablePreview::_layoutPhotoArea() {
  const QRect area = _photoArea->rect();
  _viewport->setGeometry(area);
  _altDrag->setGeometry(area);
  _overlay->setGeometry(area);
  // The raises run from bottom to top: drag layer, add-face overlay, then the hint.
  _altDrag->raise();
  _overlay->raise();
  // Sized before it is moved, because centring needs its width. In an area 800 high, a hint 30
  // high lands at y 746, that is 800 - 24 - 30.
  _hint->adjustSize();
  _hint->move((area.width() - _hint->width()) / 2, area.height() - kHintBottom - _hint->height());
  _hint->raise();
}

bool GprGroupPhotoZoomablePreview::eventFilter(QObject* watched, QEvent* event) {
  // Only reacts to the resize and passes the event on, so the area still handles it normally.
  if (watched == _photoArea && event->type() == QEvent::Resize) _layoutPhotoArea();
  return QWidget::eventFilter(watched, event);
}

void GprGroupPhotoZoomablePreview::_onViewportScale(double scale) {
  const QString text = QStringLiteral("%1%").arg(std::lround(scale * 100));
  // Both must match before a report is skipped: a first scale equal to the stored one still has to
  // replace the dash, and a tiny change that alters the rounded percentage still has to show.
  if (std::abs(scale - _scale) < 1e-4 && _zoom->text() == text) return;
  _scale = scale;
  _zoom->setText(text);
  _syncLayer();  // the labels and strokes follow the scale
}

void GprGroupPhotoZoomablePreview::_enterAddFaceMode() {
  // Repeats the conditions that hide or disable the button, so the mode cannot start without a
  // usable callback.
  if (!_in.onAddFacesInRegion || _in.addFaceDisabled) return;
  _addFaceMode = true;
  _sync();
}

void GprGroupPhotoZoomablePreview::_exitAddFaceMode() {
  if (!_addFaceMode) return;
  _addFaceMode = false;
  _sync();
}

// The rectangle is taken by value because the coroutine can outlive the signal's argument.
QCoro::Task<> GprGroupPhotoZoomablePreview::_onAddFaceRegionConfirmed(QRectF imageRect) {
  if (!_in.onAddFacesInRegion) co_return;
  // Leaves the mode before the wait, so the overlay is gone while the faces are being searched.
  _exitAddFaceMode();
  // A copy: the inputs may be replaced while the faces are searched.
  const std::function<QCoro::Task<>(QRectF)> add = _in.onAddFacesInRegion;
  // Nothing after the wait reads the preview's members.
  co_await add(imageRect);
}

void GprGroupPhotoZoomablePreview::_openRecycleFlyout() {
  // The panel is of use only with something to restore and a callback to do it.
  if (_in.recycledFaces.empty() || !_in.onRestoreRecycledFace) return;
  std::unique_ptr<QWidget> panel = buildGprRecycleFacePanel(GprRecycleFlyoutInputs{
      .imagePath = _in.imagePath,
      .imageSize = QSize(_in.imageWidth, _in.imageHeight),
      .faces = _in.recycledFaces,
      .restoreDisabled = _in.restoreDisabled,
      .onRestore = [this](std::int64_t id) { _flows.push_back(_onRestoreInFlyout(id)); }});
  // Below the button, its right edges lined up.
  const QSize size = panel->size();
  // With a button 100 wide and a panel 300 wide, x is -200 from the button's left edge, which
  // lines up the right edges; the panel starts 4 pixels below.
  const QPoint corner = _recycle->mapToGlobal(QPoint(_recycle->width() - size.width(), _recycle->height() + 4));
  _recycleFlyout->showPanel(_recycle, corner, std::move(panel));
}

QCoro::Task<> GprGroupPhotoZoomablePreview::_onRestoreInFlyout(std::int64_t recycledFaceId) {
  // Closes the panel first, since the faces it lists are about to change. The id was passed by
  // value and remains usable after that.
  _recycleFlyout->dismissIfOpen();
  if (!_in.onRestoreRecycledFace) co_return;
  // Copied for the same reason as in adding faces: setInputs may replace the callback during the
  // wait.
  const std::function<QCoro::Task<>(std::int64_t)> restore = _in.onRestoreRecycledFace;
  co_await restore(recycledFaceId);
}
