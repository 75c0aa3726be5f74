/*
 * Builds a grid tile from painted parts and child widgets, and brings both up to date along one
 * path: _rebuild makes the parts that the inputs call for, then _layOut places, stacks and shows
 * them. Changes to what the cell paints itself mark the finished picture stale, and the next
 * paintEvent draws it anew; otherwise that event only copies the kept one. Hover changes go
 * through _setHovered, which starts the zoom, updates the controls and lays out again. The hooks
 * may be empty, and each use has a fallback or does nothing.
 */
#include "pick_photo/page/grid/pick_photo_grid_cell.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "page/component/common/app_flyout_controller.h"
#include "page/component/watermark/pp_watermark_layer.h"
#include "page/component/watermark/pp_watermark_visual_config.h"
#include "pick_photo/page/gallery/pp_gallery_watermark.h"
#include "pick_photo/page/gallery/pp_shown_file.h"
#include "pick_photo/page/grid/pp_cell_thumbnail.h"
#include "pick_photo/page/grid/pp_eased_tween.h"
#include "pick_photo/page/grid/pp_pick_photo_info_bar.h"
#include "pick_photo/page/grid/pp_rounded_picture_share.h"
#include "pick_photo/page/remark/pp_wrap_layout.h"

namespace {

const QColor kTileBackground(0x18, 0x18, 0x1A);
const QColor kRibbon(0xFD, 0xD8, 0x35);
const QColor kRibbonText(0x3D, 0x32, 0x08);
const QColor kPendingText(0xFF, 0xAA, 0x00);
constexpr int kChipBoxWidth = 300;

QStringList tagsOf(const LocalPhoto& photo) {
  if (!photo.tags || photo.tags->isEmpty()) return {};
  // Empty parts are dropped: "a,,b" gives two tags, and a text of commas alone gives none, so no
  // chip box is made.
  return photo.tags->split(u',', Qt::SkipEmptyParts);
}

QPainterPath cellShape(const QRect& tile) {
  QPainterPath shape;
  shape.addRoundedRect(QRectF(tile), PickPhotoGridCell::kCornerRadius, PickPhotoGridCell::kCornerRadius);
  return shape;
}

// A layer that lets the pointer through and paints what it is given within the cell's rounded shape.
class PaintedLayer final : public QWidget {
 public:
  PaintedLayer(std::function<void(QPainter&)> paint, QWidget* parent) : QWidget(parent), _paint(std::move(paint)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A child widget is not cut by the picture's rounded corners, so the layer clips itself to the
    // same shape.
    painter.setClipPath(cellShape(rect()));
    _paint(painter);
  }

 private:
  std::function<void(QPainter&)> _paint;
};

std::unique_ptr<QWidget> chipsOf(const QStringList& tags, QWidget* parent) {
  // The box has both a Qt parent and an owning pointer; deleting it through the pointer takes it
  // off the parent, and its layout and labels go with it.
  auto box = std::make_unique<QWidget>(parent);
  auto* wrap = new PpWrapLayout(5, box.get());
  wrap->setContentsMargins(10, 10, 10, 10);
  for (const QString& tag : tags) {
    auto* chip = new QLabel(tag, box.get());
    // A tag that looks like markup is shown as written instead of being rendered as rich text.
    chip->setTextFormat(Qt::PlainText);
    chip->setObjectName(QStringLiteral("ppCellTagChip"));
    chip->setStyleSheet(QStringLiteral("color: #00E64B; font-size: 10pt; background: #38383B; border: 1px solid "
                                       "#00E64B; border-radius: 5px; padding: 1px 6px;"));
    wrap->addWidget(chip);
  }
  // Clicks on the chips reach the cell below them, which opens the photo or its menu.
  box->setAttribute(Qt::WA_TransparentForMouseEvents);
  return box;
}

}  // namespace

bool ppRemarkButtonAvailable(const std::optional<PpProjectSettings>& settings) {
  if (!settings) return false;
  // A list of nothing but spaces counts as empty, so tags switched on without any listed do not
  // bring the button.
  const bool tagList = settings->tags && !settings->tags->trimmed().isEmpty();
  return (settings->statusTags > 0 && tagList) || settings->statusRemark > 0;
}

PickPhotoGridCell::PickPhotoGridCell(PpGridCellInputs inputs, PpGridCellHooks hooks, DecodedImageCache& images,
                                     PpPickShootTimeCache& shootTimes, std::shared_ptr<AppClock> clock,
                                     QWidget* parent)
    : QWidget(parent),
      _inputs(std::move(inputs)),
      _hooks(std::move(hooks)),
      _images(images),
      _shootTimes(shootTimes),
      _clock(std::move(clock)),
      _flyouts(std::make_unique<AppFlyoutController>()),
      _zoom(std::make_unique<PpEasedTween>(_clock, kZoomMs, 1.0, [this](double) { _pictureChanged(); })) {
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  // Passing true loads the first thumbnail; the members this uses are all initialised by now.
  _rebuild(true);
}

PickPhotoGridCell::~PickPhotoGridCell() {
  // The layers go first, in order, and none are made or laid out again: the going of a layer under the pointer
  // hands the cell enter and leave events, and what made the controls may be going too.
  _closing = true;
  _hooks.markControls = nullptr;
  _hooks.hoverMarkControls = nullptr;
  _marks.reset();
  _badges.reset();
  _remark = nullptr;
  _hoverColumn.reset();
  _strip.reset();
  _chips.reset();
}

void PickPhotoGridCell::setInputs(PpGridCellInputs inputs) {
  // Compared before the move overwrites the old inputs. A retouched copy arriving for the same
  // photo changes the shown file and so loads a new thumbnail.
  const bool fileChanged = ppShownFile(inputs.photo) != ppShownFile(_inputs.photo);
  _inputs = std::move(inputs);
  _rebuild(fileChanged);
}

QStringList PickPhotoGridCell::tagChipTexts() const {
  QStringList texts;
  // isVisible is also false while a parent is hidden, so a cell that is not on screen reports no
  // chips.
  if (_chips == nullptr || !_chips->isVisible()) return texts;
  for (const QLabel* chip : _chips->findChildren<QLabel*>()) texts << chip->text();
  return texts;
}

std::optional<QRect> PickPhotoGridCell::pendingBadgeRect() const {
  if (!_inputs.preRetouchPreset || _inputs.photo.retouchedPath || _hovered) return std::nullopt;
  // The family and the size of 10 points match the font _paintBadges sets, so the box fits the
  // text, with 6 pixels spare on either side and 2 above and below.
  const QFontMetrics metrics(QFont(font().family(), 10));
  const QSize box(metrics.horizontalAdvance(QStringLiteral("待初修")) + 12, metrics.height() + 4);
  // In a cell 300 high, a badge 20 high starts at 300 − 58 − 20 = 222 above the strip, or at 300 −
  // 6 − 20 = 274 without it.
  const int above = _inputs.showInfo ? kBadgeAboveStrip : kBadgeInset;
  return QRect(QPoint(kBadgeInset, height() - above - box.height()), box);
}

QRect PickPhotoGridCell::watermarkRect() const {
  const QSizeF stored(_inputs.photo.width, _inputs.photo.height);
  if (!(stored.width() > 0) || !(stored.height() > 0)) return rect();
  // Rounded outwards to whole pixels, which may pass the tile's edge by a pixel, and a covering
  // photo can reach well beyond it; the intersection cuts both back.
  return ppWatermarkImageRect(QSizeF(size()), stored, _inputs.fit).toAlignedRect().intersected(rect());
}

bool PickPhotoGridCell::thumbnailSettled() const { return _thumbnail && _thumbnail->settled(); }

double PickPhotoGridCell::thumbnailZoom() const { return _zoom->value(); }

bool PickPhotoGridCell::_pictureSteady() const { return !_zoom->running() && !_thumbnail->fading(); }

void PickPhotoGridCell::_pictureChanged() {
  // The flag has to be set along with the repaint request: update() alone would only copy the old
  // finished picture again.
  _finishedStale = true;
  update();
}

void PickPhotoGridCell::_rebuild(bool fileChanged) {
  if (fileChanged || !_thumbnail) {
    // Replacing the object also ends the old thumbnail's connection, so a picture of the former
    // file can no longer mark this one stale.
    _thumbnail = std::make_unique<PpCellThumbnail>(ppShownFile(_inputs.photo), kDecodeWidth, _images, _hooks.runScaling);
    connect(_thumbnail.get(), &PpCellThumbnail::changed, this, &PickPhotoGridCell::_pictureChanged);
  }
  if (!_watermark) {
    _watermark = std::make_unique<PpWatermarkPainter>(_clock, _hooks.runRaster);
    if (_hooks.rasters) _watermark->shareRasters(_hooks.rasters);
    connect(_watermark.get(), &PpWatermarkPainter::changed, this, &PickPhotoGridCell::_pictureChanged);
  }
  // Without settings the painter gets default parameters, so those of an earlier project state do
  // not linger.
  _watermark->setParams(ppPickWatermarkParams({.settings = _inputs.settings,
                                               .watermarkFolder = _inputs.watermarkFolder,
                                               .imageEpoch = _inputs.watermarkEpoch})
                            .value_or(PpWatermarkLayerParams{}));
  // Chips are made anew on each update, as the tags may have changed while the file stayed the
  // same.
  _chips.reset();
  if (const QStringList tags = tagsOf(_inputs.photo); !tags.isEmpty()) _chips = chipsOf(tags, this);
  // The strip reads its texts once: it stays while shown, so the file size and shoot time stay loaded.
  if (_inputs.showInfo && !_strip) _strip = std::make_unique<PpPickPhotoInfoBar>(_inputs.photo, _shootTimes, this);
  if (!_inputs.showInfo) _strip.reset();

  // The hover column is made while the pointer is over the cell: most cells in view are never hovered.
  _hoverColumn.reset();
  _remark = nullptr;
  if (_hovered) _makeHoverColumn();
  // The badges are painted with the tile, unless chips lie over it: then on a layer above them.
  if (_chips && !_badges)
    _badges = std::make_unique<PaintedLayer>([this](QPainter& painter) { _paintBadges(painter); }, this);
  if (!_chips) _badges.reset();
  _remakeMarks();
  _finishedStale = true;
  // Comes last, since the new children have no place yet and stay hidden until they are laid out.
  _layOut();
}

void PickPhotoGridCell::_makeHoverColumn() {
  _hoverColumn = std::make_unique<QWidget>(this);
  auto* column = new QVBoxLayout(_hoverColumn.get());
  column->setAlignment(Qt::AlignCenter);
  auto* hint = new QLabel(QStringLiteral("点击看大图"), _hoverColumn.get());
  hint->setStyleSheet(QStringLiteral("color: white; font-size: 14pt;"));
  // Labels do not take mouse events, so a click on the hint or beside the button still reaches the
  // cell and opens the photo.
  hint->setAlignment(Qt::AlignCenter);
  if (ppRemarkButtonAvailable(_inputs.settings)) {
    column->addSpacing(20);
    column->addWidget(hint);
    column->addSpacing(20);
    _remark = new QPushButton(QStringLiteral("✎  备注"), _hoverColumn.get());
    _remark->setFixedSize(75, 26);
    _remark->setCursor(Qt::PointingHandCursor);
    _remark->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 12pt; background: transparent; "
                                          "border: 1px solid white; border-radius: 13px; }"));
    connect(_remark, &QPushButton::clicked, this, [this] {
      if (_hooks.openRemark) _hooks.openRemark();
    });
    column->addWidget(_remark, 0, Qt::AlignHCenter);
  } else {
    column->addWidget(hint);
  }
}

void PickPhotoGridCell::_remakeMarks() {
  // The old controls are gone before the hook makes their successors, so two sets never exist at
  // once.
  _marks.reset();
  _marks = _hooks.markControls ? _hooks.markControls(_inputs.photo, _hovered) : nullptr;
  // setParent hides a widget, so the controls appear only when _layOut shows them. The owning
  // pointer still deletes them.
  if (_marks) _marks->setParent(this);
}

void PickPhotoGridCell::_layOut() {
  if (!_watermark || _closing) return;  // a resize while the cell is still being made, or going
  const QRect whole = rect();
  _thumbnail->placeIn(size(), _inputs.fit, devicePixelRatioF());
  if (_chips) {
    // A cell 200 wide gives a box of 190 and one 500 wide gives the full 300; below 10 the width
    // stays at 0 instead of turning negative.
    const int boxWidth = std::min(kChipBoxWidth, std::max(0, width() - 10));
    // Narrower boxes wrap into more rows, so the height has to be asked for after the width is
    // known. The box then grows upwards from its fixed bottom edge.
    const int chipsHeight = _chips->layout()->heightForWidth(boxWidth);
    const int bottom = height() - (_inputs.showInfo ? kChipsAboveStrip : 0);
    _chips->setGeometry(10, bottom - chipsHeight, boxWidth, chipsHeight);
  }
  if (_strip) _strip->setGeometry(0, height() - PpPickPhotoInfoBar::kHeight, width(), PpPickPhotoInfoBar::kHeight);
  if (_hoverColumn) _hoverColumn->setGeometry(whole);
  if (_badges) _badges->setGeometry(whole);
  if (_marks) {
    // Only over the controls in the top-right corner: presses elsewhere belong to the cell and its hover column.
    const QSize hint = _marks->sizeHint();
    // Controls without a valid size hint get the whole cell, and larger ones are cut to it.
    const QSize controls = hint.isValid() ? hint.boundedTo(size()) : size();
    _marks->setGeometry(width() - controls.width(), 0, controls.width(), controls.height());
  }
  // Stacked in the order of the members, bottom to top.
  for (QWidget* layer : {_chips.get(), static_cast<QWidget*>(_strip.get()), _hoverColumn.get(), _badges.get(),
                         _marks.get()}) {
    // Raising puts a widget above all its siblings, so the last one raised, the marking controls,
    // ends on top.
    if (layer != nullptr) layer->raise();
  }
  // Chips give way to the hover column; hiding them keeps the box and its labels for when the
  // pointer leaves.
  if (_chips) _chips->setVisible(!_hovered);
  if (_strip) _strip->show();
  if (_hoverColumn) _hoverColumn->setVisible(_hovered);
  if (_badges) _badges->show();
  if (_marks) _marks->show();
  update();
}

void PickPhotoGridCell::_setHovered(bool hovered) {
  // Repeated enter or leave events change nothing, and events raised while the layers are being
  // destroyed must not build new ones.
  if (_hovered == hovered || _closing) return;
  _hovered = hovered;
  _finishedStale = true;
  _zoom->moveTo(hovered ? kHoverZoom : 1.0);
  // Once made, the column is only hidden when the pointer leaves, and it is reused until the next
  // _rebuild drops it.
  if (_hovered && !_hoverColumn) _makeHoverColumn();
  // The hover change arrives in an enter or leave event whose dispatch may go on to the controls under the
  // pointer (one move over both the cell and its controls, or the grid shown under a resting pointer): controls
  // that can follow the hover are kept, never deleted while that dispatch still holds them.
  if (_marks && _hooks.hoverMarkControls)
    _hooks.hoverMarkControls(*_marks, hovered);
  else
    _remakeMarks();
  // Needed even when no control was remade: it places a new column and switches the column and the
  // chips over.
  _layOut();
}

void PickPhotoGridCell::_paintBadges(QPainter& painter) const {
  if (_inputs.photo.recommended > 0) {
    // A band across the top-left corner, turned by −45° about its centre.
    const QRectF band(-20, 5, 72, 20);
    painter.save();
    painter.translate(band.center());
    painter.rotate(-45);
    const QRectF centred(-band.width() / 2, -band.height() / 2, band.width(), band.height());
    // The shadow is drawn in the turned coordinates, so it falls 1.5 across the band, not straight
    // down the cell.
    painter.fillRect(centred.translated(0, 1.5), QColor(0, 0, 0, 60));
    painter.fillRect(centred, kRibbon);
    QFont font = painter.font();
    font.setPointSizeF(10);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(kRibbonText);
    painter.drawText(centred, Qt::AlignCenter, QStringLiteral("推荐"));
    // Undoes the turn, the font and the pen, so that the next badge is drawn upright in the cell's
    // coordinates.
    painter.restore();
  }
  if (const std::optional<QRect> badge = pendingBadgeRect()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 153));
    painter.drawRoundedRect(QRectF(*badge), 4, 4);
    QFont font = painter.font();
    font.setPointSizeF(10);
    painter.setFont(font);
    painter.setPen(kPendingText);
    painter.drawText(*badge, Qt::AlignCenter, QStringLiteral("待初修"));
  }
}

void PickPhotoGridCell::_paintPicture(QPainter& painter) const {
  const double ratio = devicePixelRatioF();
  // Only the thumbnail takes the zoom value; the watermark keeps its place while the photo grows
  // beneath it.
  _thumbnail->paint(painter, rect(), _inputs.fit, ratio, _zoom->value());
  const QRect marked = watermarkRect();
  painter.save();
  painter.setClipRect(marked);
  _watermark->paint(painter, QRectF(marked), ratio);
  painter.restore();
  // Half-transparent black over the thumbnail and the watermark alike. Badges painted after it are
  // not dimmed.
  if (_hovered) painter.fillRect(rect(), QColor(0, 0, 0, 128));
  if (!_badges) _paintBadges(painter);
}

bool PickPhotoGridCell::_badgesOnTile() const {
  return !_badges && (_inputs.photo.recommended > 0 || pendingBadgeRect().has_value());
}

bool PickPhotoGridCell::_onlyTileShows(double devicePixelRatio) {
  if (!_thumbnail->showsNothing() || _hovered || _badgesOnTile()) return false;
  // Asked last, so a raster is requested here only if the watermark alone decides; otherwise
  // _paintPicture draws the watermark in the usual way.
  return !_watermark->prepare(QSizeF(watermarkRect().size()), devicePixelRatio);
}

std::shared_ptr<const PpRoundedPicture> PickPhotoGridCell::_paintFinished(double devicePixelRatio) {
  const auto paintTile = [&](const std::function<void(QPainter&)>& paint) {
    return PpRoundedPicture::paint(size(), devicePixelRatio, kCornerRadius, kTileBackground, paint,
                                   _hooks.tiles ? &_hooks.tiles->cornerMasks() : nullptr);
  };
  // Cells coming into view before their thumbnails and watermarks are ready draw one tile between them.
  if (_hooks.tiles && _onlyTileShows(devicePixelRatio))
    return _hooks.tiles->pictureFor(size(), devicePixelRatio, [&] { return paintTile([](QPainter&) {}); });
  // Captures the cell because this picture depends on its own photo and hover state, unlike the
  // shared tile, which paints nothing over the background.
  return std::make_shared<const PpRoundedPicture>(paintTile([this](QPainter& painter) { _paintPicture(painter); }));
}

void PickPhotoGridCell::paintEvent(QPaintEvent*) {
  const double ratio = devicePixelRatioF();
  // The size is compared in device pixels, so a move to a screen with another ratio also counts:
  // 200 × 300 at 1.5 needs 300 × 450.
  if (_finishedStale || !_finished || _finished->pixelSize() != (QSizeF(size()) * ratio).toSize()) {
    _finished = _paintFinished(ratio);
    ++_finishedPictures;
    // A fade or a zoom under way draws anew at its next frame.
    _finishedStale = !_pictureSteady();
  }
  QPainter painter(this);
  _finished->draw(painter);
}

void PickPhotoGridCell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Places the children for the new size; the finished picture needs no mark, as paintEvent
  // notices its size no longer fits.
  _layOut();
}

void PickPhotoGridCell::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  _setHovered(true);
}

void PickPhotoGridCell::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  _setHovered(false);
}

void PickPhotoGridCell::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing the button after dragging off the cell cancels the click.
  if (!rect().contains(event->position().toPoint())) return;
  if (event->button() == Qt::LeftButton && _hooks.open) _hooks.open();
  if (event->button() == Qt::RightButton) _showPhotoContextMenu(event->globalPosition().toPoint());
}

void PickPhotoGridCell::_showPhotoContextMenu(QPoint globalPos) {
  // Each entry runs once the menu has closed: the open action may cover this page with a gallery.
  const auto afterClosing = [this](std::function<void()> action) {
    return [this, action = std::move(action)] {
      // Queued with the cell as context, so the call is dropped if the cell is destroyed before
      // the event loop reaches it. An empty hook leaves an entry that only closes the menu.
      if (action) QMetaObject::invokeMethod(this, action, Qt::QueuedConnection);
    };
  };
  // Read as the menu opens, so the entry offers the opposite of the photo's present state.
  const bool recommended = _inputs.photo.recommended > 0;
  MenuItem preview;
  preview.text = QStringLiteral("预览");
  preview.onPressed = afterClosing(_hooks.open);
  MenuItem recommend;
  recommend.text = recommended ? QStringLiteral("取消推荐") : QStringLiteral("推荐");
  recommend.onPressed = afterClosing(_hooks.toggleRecommended);
  const std::vector<MenuEntry> entries{preview, recommend};
  _flyouts->showMenu(this, globalPos, entries, FlyoutOptions{.barrierColor = QColor(0, 0, 0, 26)});
}
