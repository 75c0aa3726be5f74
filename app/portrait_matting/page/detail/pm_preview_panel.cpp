/*
 * Turns one PmPreviewInput into what the user sees of the current photo. showInput stores the
 * input, picks the message, ring or view page, and gives the viewport its content size and fit
 * key; the viewport then calls back into _paintContent, which draws from the stored input. Sizes
 * are logical and refer to the full photo, with the crop applied as a clip and a shift, so the
 * painting and the subject overlay share one coordinate system. Holding the compare button changes
 * neither input nor key: it hides the overlay and repaints with the original.
 */
#include "portrait_matting/page/detail/pm_preview_panel.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

#include "page/component/common/progress_ring.h"
#include "page/component/common/zoomable_viewport.h"
#include "page/component/icon_font/icon_font.h"
#include "portrait_matting/data/pm_background_presets.h"
#include "portrait_matting/data/pm_subject_layout.h"
#include "portrait_matting/page/pm_matting_background.h"
#include "portrait_matting/page/pm_subject_overlay.h"
#include "portrait_matting/service/pm_id_photo_crop.h"

namespace {

constexpr int kToolbarHeight = 46;
constexpr double kCheckerCell = 6;

QLabel* centredLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,140); font-size: 13px;"));
  return label;
}

}  // namespace

// Background, edge and subject position are left out of the key on purpose: changing them keeps
// the user's zoom and pan, while another photo, a first cut-out or another crop gives a new key
// and so a new fit.
QString pmPreviewContentKey(std::int64_t photoId, bool matted, const std::optional<QString>& cropSpecId) {
  return QString::number(photoId) + (matted ? QStringLiteral("_mat") : QStringLiteral("_orig")) + u'_' +
         cropSpecId.value_or(QStringLiteral("full"));
}

// Rounds to the nearest whole number, so a scale of 0.666 reads "67%".
QString pmZoomText(double scale) { return QString::number(std::lround(scale * 100)) + u'%'; }

PmCompareButton::PmCompareButton(QWidget* parent) : QWidget(parent) {
  setFixedSize(kSide, kSide);
  setToolTip(QStringLiteral("按住查看原图"));
  setCursor(Qt::PointingHandCursor);
}

void PmCompareButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const int alpha = _held ? 0 : (_hovered ? 38 : 26);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, alpha));
  painter.drawRoundedRect(QRectF(rect()), 6, 6);
  const QPixmap glyph = IconFont::render(IconNames::qiehuanyuantu,
                                         _hovered ? QStringLiteral("#FFFFFF") : QStringLiteral("#BFBFBF"), 16,
                                         devicePixelRatioF());
  // Centres the 16 pixel glyph: (26 - 16) / 2 leaves 5 pixels on each side.
  painter.drawPixmap(QPointF((width() - 16) / 2.0, (height() - 16) / 2.0), glyph);
}

// The one place where the hold changes. The early return keeps heldChanged to real changes, so
// leaving the button without having pressed it emits nothing.
void PmCompareButton::setHeld(bool held) {
  if (_held == held) return;
  _held = held;
  update();
  Q_EMIT heldChanged(held);
}

void PmCompareButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) setHeld(true);
}

// A release of any button ends the hold, though only the left one starts it.
void PmCompareButton::mouseReleaseEvent(QMouseEvent*) { setHeld(false); }

void PmCompareButton::enterEvent(QEnterEvent*) {
  _hovered = true;
  update();
}

void PmCompareButton::leaveEvent(QEvent*) {
  _hovered = false;
  // Ends the hold here as well, so that the original can't stay on view after the pointer has
  // gone.
  setHeld(false);
  update();
}

PmPreviewPanel::PmPreviewPanel(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setStyleSheet(QStringLiteral("PmPreviewPanel { background: black; }"));
  setAttribute(Qt::WA_StyledBackground);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  _pages = new QStackedWidget(this);
  root->addWidget(_pages);
  _message = centredLabel(QStringLiteral("选择一张照片"), _pages);
  _pages->addWidget(_message);
  _ringPage = new QWidget(_pages);
  auto* ringLayout = new QVBoxLayout(_ringPage);
  ringLayout->addWidget(new ProgressRing(_ringPage), 0, Qt::AlignCenter);
  _pages->addWidget(_ringPage);

  _viewPage = new QWidget(_pages);
  auto* column = new QVBoxLayout(_viewPage);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* toolbar = new QWidget(_viewPage);
  toolbar->setFixedHeight(kToolbarHeight);
  toolbar->setObjectName(QStringLiteral("previewToolbar"));
  toolbar->setStyleSheet(QStringLiteral("#previewToolbar { border-bottom: 1px solid rgba(255,255,255,25); }"));
  toolbar->setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(toolbar);
  row->setContentsMargins(12, 0, 12, 0);
  _zoom = new QLabel(pmZoomText(1), toolbar);
  _fit = new QPushButton(QStringLiteral("合适"), toolbar);
  _compare = new PmCompareButton(toolbar);
  row->addWidget(_zoom);
  row->addSpacing(8);
  row->addWidget(_fit);
  row->addStretch();
  row->addWidget(_compare);
  column->addWidget(toolbar);
  _viewport = new ZoomableViewport(_viewPage);
  _viewport->setPanEnabled(true);
  _viewport->setContentPainter([this](QPainter& painter, QSizeF) { _paintContent(painter); });
  column->addWidget(_viewport, 1);
  // A child of the viewport outside any layout; showInput centres it by hand each time it shows
  // the view page.
  _generatingBox = new QLabel(QStringLiteral("正在生成预览..."), _viewport);
  _generatingBox->setAlignment(Qt::AlignCenter);
  _generatingBox->setFixedSize(160, 44);
  _generatingBox->setStyleSheet(
      QStringLiteral("background: rgba(0,0,0,200); color: white; border-radius: 8px; font-size: 13px;"));
  _generatingBox->hide();
  // The overlay gets a function instead of a fixed mapping, so it can ask for the viewport's
  // present scale and offset whenever it needs them. The answer is empty while the viewport has no
  // transform.
  _subject = new PmSubjectOverlay(
      [this]() -> std::optional<PmViewportMapping> {
        const std::optional<ZoomableViewportTransform> mapping = _viewport->transform();
        if (!mapping) return std::nullopt;
        return PmViewportMapping{.scale = mapping->scale, .offset = mapping->offset};
      },
      _viewport);
  _viewport->addOverlay(_subject);
  _subject->hide();
  connect(_subject, &PmSubjectOverlay::selectionChanged, this, &PmPreviewPanel::subjectSelectionChanged);
  connect(_subject, &PmSubjectOverlay::layoutChanged, this, &PmPreviewPanel::subjectLayoutChanged);
  connect(_subject, &PmSubjectOverlay::dragActiveChanged, this, &PmPreviewPanel::subjectDragActiveChanged);
  // Pan movements that the overlay reports go on to the viewport beneath it, so the view can still
  // be moved where the overlay takes the mouse.
  connect(_subject, &PmSubjectOverlay::panDelta, _viewport, &ZoomableViewport::applyPanDelta);
  _pages->addWidget(_viewPage);

  connect(_fit, &QPushButton::clicked, _viewport, &ZoomableViewport::fitToViewport);
  connect(_viewport, &ZoomableViewport::scaleChanged, this, [this](double scale) {
    _zoom->setText(pmZoomText(scale));
  });
  // The overlay belongs to the cut-out and has to go while the original shows, then come back on
  // release. The crop is worked out anew, as the signal carries only the held flag.
  connect(_compare, &PmCompareButton::heldChanged, _viewport, [this] {
    _showSubjectOverlay(_crop());
    _viewport->update();
  });
}

// The cut-out is measured in device pixels: 1200 × 1600 at a ratio of 2 gives 600 × 800. The
// photo's own size, used until there is a cut-out, is already logical. With neither, the size is
// empty.
QSizeF PmPreviewPanel::_fullSize() const {
  if (!_input.preview.isNull()) return QSizeF(_input.preview.size()) / _input.devicePixelRatio;
  return _input.imageSize.value_or(QSizeF());
}

// Empty without a photo or when the crop helper yields no rectangle; callers then use the full
// photo. The rectangle is in the coordinates of _fullSize.
std::optional<QRectF> PmPreviewPanel::_crop() const {
  if (!_input.photo) return std::nullopt;
  const QSizeF full = _fullSize();
  return pmIdPhotoCropRectFor(*_input.photo, _input.specs, full.width(), full.height());
}

QSizeF PmPreviewPanel::contentSize() const {
  const std::optional<QRectF> crop = _crop();
  return crop ? crop->size() : _fullSize();
}

void PmPreviewPanel::showInput(PmPreviewInput input) {
  _input = std::move(input);
  if (!_input.photo) {
    _message->setText(QStringLiteral("选择一张照片"));
    _pages->setCurrentWidget(_message);
    return;
  }
  // Tested before the missing size: an unreadable photo has no size either, and would otherwise
  // show the ring for good.
  if (_input.sizeUnreadable) {
    _message->setText(QStringLiteral("无法读取图片尺寸"));
    _pages->setCurrentWidget(_message);
    return;
  }
  if (!_input.imageSize) {
    _pages->setCurrentWidget(_ringPage);
    return;
  }
  _pages->setCurrentWidget(_viewPage);
  // The original is decoded once per path, not at each call, since showInput runs at each rebuild
  // of the page. A failed read leaves a null image, which _paintContent skips, and isn't tried
  // again while the path stays the same.
  if (_photoImagePath != _input.photo->path) {
    _photoImagePath = _input.photo->path;
    QImageReader reader(_photoImagePath);
    reader.setAutoTransform(true);
    _photoImage = reader.read();
  }
  const bool matted = !_input.preview.isNull();
  const std::optional<QRectF> crop = _crop();
  _compare->setVisible(matted && !_input.generating);
  _generatingBox->setVisible(_input.generating);
  _generatingBox->move((_viewport->width() - _generatingBox->width()) / 2,
                       (_viewport->height() - _generatingBox->height()) / 2);
  // The new size goes in before the new key, so that a fit caused by the key finds the content it
  // is meant for.
  _viewport->setContentSize(contentSize());
  const QString key = pmPreviewContentKey(_input.photo->id, matted,
                                          crop ? std::optional<QString>(_input.photo->idPhotoSpecId) : std::nullopt);
  if (key != _contentKey) {
    _contentKey = key;
    _viewport->setFitKey(key);
  }
  _showSubjectOverlay(crop);
  _viewport->update();
}

// Shows the selection overlay when the cut-out is on view, finished and has pixels; otherwise
// hides it. The photo is dereferenced only past that test: the page passes no preview without a
// photo, and a null preview counts as showing the original.
void PmPreviewPanel::_showSubjectOverlay(const std::optional<QRectF>& crop) {
  const bool mattedShown = !showsOriginal();
  if (!mattedShown || _input.generating || _input.rgba.isEmpty()) {
    _subject->hide();
    return;
  }
  // The overlay receives the full size and the crop's corner as origin, not the crop's size, so
  // the subject layout means the same with and without a crop.
  const QSizeF full = _fullSize();
  _subject->setState(_input.subjectSelected,
                     PmSubjectOverlayInputs{.transform = std::nullopt,
                                            .layout = PortraitMattingSubjectLayout::of(*_input.photo),
                                            .opaqueBoundsNorm = _input.opaqueBounds,
                                            .contentSize = full,
                                            .contentOrigin = crop ? crop->topLeft() : QPointF()},
                     _input.rgba, _input.rgbaSize);
  _subject->show();
  _subject->raise();
}

void PmPreviewPanel::_paintContent(QPainter& painter) const {
  if (!_input.photo) return;
  const QSizeF full = _fullSize();
  const std::optional<QRectF> crop = _crop();
  painter.save();
  if (crop) {
    // Only the crop window shows.
    painter.setClipRect(QRectF(QPointF(0, 0), crop->size()), Qt::IntersectClip);
    // The clip is set first, in view coordinates, and then the photo is shifted under it. With a
    // crop starting at (100, 50), that point of the photo lands on (0, 0).
    painter.translate(-crop->topLeft());
  }
  const QRectF box(QPointF(0, 0), full);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!showsOriginal()) {
    const PortraitMattingBackgroundPreset& preset = pmBackgroundPresetAt(_input.photo->backgroundIndex);
    const bool coloured = !preset.transparent && preset.color.has_value();
    // The ready composition serves plain coloured backgrounds at rest. During a drag it would show
    // the person at the old place, so background and cut-out are then drawn separately from the
    // current layout.
    if (!_input.composite.isNull() && !_input.subjectDragActive && coloured) {
      painter.drawImage(box, _input.composite);
    } else {
      // Dividing by the painter's scale keeps the checker cells the same size at any zoom: at
      // scale 2 a cell is 3 units wide and covers 6 on the screen. A scale of practically zero is
      // replaced by 1 to avoid the division.
      const double scale = painter.worldTransform().m11();
      pmPaintMattingBackground(painter, box, preset, kCheckerCell / (scale <= 1e-9 ? 1 : scale));
      const QRectF subject =
          PortraitMattingSubjectLayout::of(*_input.photo).subjectRectInContent(full.width(), full.height());
      painter.drawImage(subject, _input.preview);
    }
  } else if (!_photoImage.isNull()) {
    // Fits the original into the same box as the cut-out without distorting it. A 400 × 300 photo
    // in a 200 × 200 box becomes 200 × 150 and starts 25 down.
    QSizeF fitted = QSizeF(_photoImage.size()).scaled(full, Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF((full.width() - fitted.width()) / 2, (full.height() - fitted.height()) / 2), fitted),
                      _photoImage);
  }
  painter.restore();
}
