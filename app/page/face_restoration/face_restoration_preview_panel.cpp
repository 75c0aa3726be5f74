/*
 * Shows one of three states for the selected photo: a hint when none is selected, a ring until its
 * size is known, or a zoomable view. A refresh first lets the preview model request what it lacks,
 * then picks the state from what is known already; later answers come back as further refreshes.
 * Holding the compare button swaps the picture inside the same content box, without a new request
 * to the model.
 */
#include "page/face_restoration/face_restoration_preview_panel.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

#include "page/component/common/progress_ring.h"
#include "page/component/common/zoomable_viewport.h"
#include "page/component/icon_font/icon_font.h"
#include "page/component/icon_font/icon_names.h"
#include "page/face_restoration/face_restoration_preview.h"

namespace {

constexpr int kCompareSide = 28;
const QString kBlack = QStringLiteral("background: black;");

QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  // The transparent background is needed because the black area's rule has no selector and
  // therefore reaches its child labels as well.
  label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,170); font-size: 13px; background: transparent;"));
  return label;
}

QWidget* blackArea(QWidget* parent) {
  auto* area = new QWidget(parent);
  area->setAttribute(Qt::WA_StyledBackground);
  area->setStyleSheet(kBlack);
  return area;
}

}  // namespace

FaceRestorationCompareButton::FaceRestorationCompareButton(QWidget* parent) : QPushButton(parent) {
  setObjectName(QStringLiteral("compareButton"));
  setFixedSize(kCompareSide, kCompareSide);
  setToolTip(QStringLiteral("按住查看原图"));
  setCursor(Qt::PointingHandCursor);
}

// Repeated calls with the same value are ignored, so the signal marks real changes only: when
// leaving the button has already ended the hold, the release that follows does nothing. _held is
// stored before the signal, because the panel redraws its content while handling it.
void FaceRestorationCompareButton::setHeld(bool held) {
  if (_held == held) return;
  _held = held;
  update();
  Q_EMIT showSourceChanged(held);
}

// The base class is not called, so a mouse press never becomes a click; the button works by press
// and release alone.
void FaceRestorationCompareButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) setHeld(true);
}

void FaceRestorationCompareButton::mouseReleaseEvent(QMouseEvent*) { setHeld(false); }

void FaceRestorationCompareButton::enterEvent(QEnterEvent*) {
  _hovered = true;
  update();
}

void FaceRestorationCompareButton::leaveEvent(QEvent*) {
  _hovered = false;
  // Leaving ends the hold as well, so the original does not stay on screen if no release reaches
  // the button.
  setHeld(false);
  update();
}

void FaceRestorationCompareButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!_held) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, _hovered ? 50 : 24));
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
  }
  const QString colour = _hovered ? QStringLiteral("#FFFFFF") : QStringLiteral("#BBBBBB");
  const QPixmap glyph = IconFont::render(IconNames::qiehuanyuantu, colour, 16, devicePixelRatioF());
  // The pixmap is in device pixels while the painter works in logical units. A glyph of 32 pixels
  // at a ratio of 2 counts as 16 units and starts at (28 - 16) / 2 = 6.
  const QSizeF glyphSize = QSizeF(glyph.size()) / glyph.devicePixelRatio();
  painter.drawPixmap(QPointF((width() - glyphSize.width()) / 2, (height() - glyphSize.height()) / 2), glyph);
}

FaceRestorationPreviewPanel::FaceRestorationPreviewPanel(FaceRestorationPreview& preview, QWidget* parent)
    : QWidget(parent), _preview(preview) {
  setObjectName(QStringLiteral("previewPanel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _states = new QStackedWidget(this);
  layout->addWidget(_states);

  _none = blackArea(_states);
  auto* noneLayout = new QVBoxLayout(_none);
  noneLayout->addWidget(caption(QStringLiteral("选择一张照片"), _none), 0, Qt::AlignCenter);
  _ring = blackArea(_states);
  auto* ringLayout = new QVBoxLayout(_ring);
  ringLayout->addWidget(new ProgressRing(_ring), 0, Qt::AlignCenter);

  _content = blackArea(_states);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* toolbar = new QHBoxLayout;
  toolbar->setContentsMargins(12, 6, 12, 6);
  _zoom = caption(QStringLiteral("100%"), _content);
  _zoom->setObjectName(QStringLiteral("zoomLabel"));
  _fit = new QPushButton(QStringLiteral("合适"), _content);
  _fit->setObjectName(QStringLiteral("fitButton"));
  _compare = new FaceRestorationCompareButton(_content);
  toolbar->addWidget(_zoom);
  toolbar->addWidget(_fit);
  toolbar->addStretch(1);
  toolbar->addWidget(_compare);
  column->addLayout(toolbar);
  _viewport = new ZoomableViewport(_content);
  column->addWidget(_viewport, 1);

  _loadingCover = new QWidget(_viewport);
  // The cover lies over the viewport, so without this it would swallow the mouse input for zooming
  // and panning while a preview is loading.
  _loadingCover->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* coverLayout = new QVBoxLayout(_loadingCover);
  _loadingBox = new QWidget(_loadingCover);
  coverLayout->addWidget(_loadingBox, 0, Qt::AlignCenter);
  _loadingBox->setObjectName(QStringLiteral("previewLoading"));
  _loadingBox->setAttribute(Qt::WA_StyledBackground);
  _loadingBox->setStyleSheet(QStringLiteral("#previewLoading { background: rgba(0,0,0,190); border-radius: 8px; }"));
  auto* loadingLayout = new QHBoxLayout(_loadingBox);
  auto* smallRing = new ProgressRing(_loadingBox);
  smallRing->setFixedSize(18, 18);
  loadingLayout->addWidget(smallRing);
  loadingLayout->addWidget(caption(QStringLiteral("正在生成预览..."), _loadingBox));
  _viewport->addOverlay(_loadingCover);
  _states->addWidget(_none);
  _states->addWidget(_ring);
  _states->addWidget(_content);

  connect(_fit, &QPushButton::clicked, _viewport, &ZoomableViewport::fitToViewport);
  // Calls showContent() directly and not refresh(), since comparing needs no build. Without a
  // selection there is nothing to draw.
  connect(_compare, &FaceRestorationCompareButton::showSourceChanged, this, [this] {
    if (_selected) showContent(*_selected);
  });
  connect(_viewport, &ZoomableViewport::scaleChanged, this, [this](double scale) {
    // Differences too small to see are dropped. The label is rounded, so a scale of 0.666 reads
    // 67%.
    if (std::abs(scale - _zoomScale) < 0.0001) return;
    _zoomScale = scale;
    _zoom->setText(QStringLiteral("%1%").arg(std::lround(scale * 100)));
  });
}

QWidget* FaceRestorationPreviewPanel::currentState() const { return _states->currentWidget(); }

void FaceRestorationPreviewPanel::refresh(const std::optional<QString>& selected) {
  _selected = selected;
  // The build only queues work, so the size test below sees what was known before this call. For a
  // new photo that means the ring now and the content on the refresh after its size has been read.
  _preview.build(selected);
  if (!selected) {
    _states->setCurrentWidget(_none);
    return;
  }
  if (!_preview.logicalSize(*selected)) {
    _states->setCurrentWidget(_ring);
    return;
  }
  _states->setCurrentWidget(_content);
  showContent(*selected);
}

// The preview, or the photo itself while none is there or the compare button is held; the key changes only
// between the photo and its preview, so that holding the button keeps the zoom and the place.
void FaceRestorationPreviewPanel::showContent(const QString& path) {
  const std::optional<QImage>& restored = _preview.image();
  const bool hasPreview = restored.has_value();
  const QString key = path + (hasPreview ? QStringLiteral("_restored") : QStringLiteral("_orig"));
  QImage shown;
  if (hasPreview && !_compare->showsSource()) {
    shown = *restored;
  } else {
    // The original is read from disk each time it is shown. Auto transform applies the orientation
    // stored in the file, without which a photo taken sideways would lie on its side. A failed
    // read leaves a null image, which draws nothing.
    QImageReader reader(path);
    reader.setAutoTransform(true);
    shown = reader.read();
  }
  // Once a preview exists its size sets the box, even while the original is shown. A preview 3000
  // pixels wide at a ratio of 2 gives a box of 1500 units, and a photo 4000 pixels wide is drawn
  // into the same 1500, so the two line up.
  const QSizeF box = hasPreview ? QSizeF(restored->size()) / devicePixelRatioF()
                                : _preview.logicalSize(path).value_or(QSizeF(shown.size()));
  _viewport->setContentSize(box);
  // Scaled to fit the content box, whatever its own pixel size.
  _viewport->setContentPainter([shown = std::move(shown)](QPainter& painter, QSizeF contentSize) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), contentSize), shown);
  });
  // A reload that keeps the current preview leaves the key as it was, so the zoom survives a
  // change of fidelity. Going from "a.jpg_orig" to "a.jpg_restored" sets a new one.
  if (key != _shownKey) _viewport->setFitKey(key);
  _shownKey = key;
  // Comparing is offered only when there is a finished preview to compare with; during a reload
  // the button gives way to the loading cover.
  _compare->setVisible(hasPreview && !_preview.loading());
  _loadingCover->setVisible(_preview.loading());
}
