/*
 * Shows the selected photo with its watermark, driven by the controller's `changed` signal.
 * `refresh` starts a decode when the selected path is new, passes the layer parameters to the
 * watermark painter and picks one of three pages. The file is read on a worker thread, and its
 * result is stored back in the widget and painted by `paintContent` through the viewport. The
 * photo's size comes separately from the controller, so the view can be laid out before the pixels
 * have arrived.
 */
#include "photo_tools/page/watermark_tool_preview.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <cmath>

#include "page/component/common/app_style.h"
#include "page/component/common/zoomable_viewport.h"
#include "photo_tools/controller/watermark_tool_controller.h"
#include "photo_tools/page/pt_dialog_parts.h"
#include "photo_tools/page/wm_custom_watermark_overlay.h"
#include "photo_tools/page/wm_tool_layer_params.h"

namespace {

constexpr int kToolbarHeight = 46;
// In this layout the overlay widget draws the watermark and `paintContent` leaves it out;
// otherwise it would appear twice.
constexpr int kCustomLayout = 2;
constexpr QRgb kUndecodable = 0xFF3A3A3A;

// These are page numbers of `_stack` and must follow the order in which the constructor adds the
// pages.
enum Page { kNothing = 0, kBusy = 1, kView = 2 };

// Runs off the GUI thread, so it touches no widget and yields a QImage, not a QPixmap. The auto
// transform applies the orientation stored in the file. A file that cannot be read gives a null
// image.
QImage readUpright(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  return reader.read();
}

QWidget* makeBusyMark(QWidget* parent) {
  auto* host = new QWidget(parent);
  auto* column = new QVBoxLayout(host);
  auto* bar = new QProgressBar(host);
  bar->setRange(0, 0);  // runs without an end
  bar->setTextVisible(false);
  bar->setFixedSize(120, 4);
  column->addWidget(bar, 0, Qt::AlignCenter);
  return host;
}

}  // namespace

WatermarkToolPreview::WatermarkToolPreview(WatermarkToolController& controller, std::shared_ptr<AppClock> clock,
                                           QWidget* parent)
    : QWidget(parent), _controller(controller), _watermark(std::move(clock)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* toolbar = new QWidget(this);
  toolbar->setFixedHeight(kToolbarHeight);
  auto* row = new QHBoxLayout(toolbar);
  row->setContentsMargins(16, 0, 16, 0);
  _zoom = ptSecondaryLabel({}, toolbar, 13);
  _fit = new QPushButton(QStringLiteral("合适"), toolbar);
  _fit->setFixedHeight(28);
  row->addWidget(_zoom);
  row->addStretch(1);
  row->addWidget(_fit);
  column->addWidget(toolbar);
  column->addWidget(ptDivider(Qt::Horizontal, this));
  _stack = new QStackedWidget(this);
  _stack->setAutoFillBackground(true);
  QPalette black = _stack->palette();
  black.setColor(QPalette::Window, Qt::black);
  _stack->setPalette(black);
  _stack->addWidget(new QWidget(_stack));
  _busy = makeBusyMark(_stack);
  _stack->addWidget(_busy);
  _viewport = new ZoomableViewport(_stack);
  _viewport->setPanEnabled(true);
  _viewport->setContentPainter([this](QPainter& painter, QSizeF size) {
    paintContent(painter, size, devicePixelRatioF());
  });
  _custom = new PtWmCustomWatermarkOverlay(controller, _viewport);
  _viewport->setContentWidget(_custom);
  _stack->addWidget(_viewport);
  column->addWidget(_stack, 1);
  connect(_fit, &QPushButton::clicked, _viewport, &ZoomableViewport::fitToViewport);
  connect(_viewport, &ZoomableViewport::scaleChanged, this, &WatermarkToolPreview::showScale);
  // The painter is no widget and cannot repaint itself; its signal asks the viewport to draw
  // again.
  connect(&_watermark, &PpWatermarkPainter::changed, _viewport, qOverload<>(&QWidget::update));
  connect(&controller, &WatermarkToolController::changed, this, &WatermarkToolPreview::refresh);
  refresh();
}

WatermarkToolPreview::~WatermarkToolPreview() = default;

// False with nothing selected, and also while the previous photo's picture is still held during
// the reading of a new one.
bool WatermarkToolPreview::photoCurrent() const {
  const int index = _controller.safeIndex();
  return index >= 0 && _photoPath == _controller.photos().at(index);
}

void WatermarkToolPreview::showScale(double scale) {
  // Kept so that `refresh` can rewrite the label when the photo changes but the scale does not.
  _scale = scale;
  const QSize photo = wmToolPreviewSize(_controller);
  // A side of 1 stands for a size not yet known, which shows as dashes. Otherwise the scale is
  // rounded to whole percent: 0.336 becomes 34%.
  _zoom->setText(photo.width() == 1 || photo.height() == 1 ? QStringLiteral("--")
                                                           : QString::number(std::lround(scale * 100)) + "%");
}

void WatermarkToolPreview::refresh() {
  const int index = _controller.safeIndex();
  if (index < 0) {
    _stack->setCurrentIndex(kNothing);
    _zoom->clear();
    return;
  }
  const QString path = _controller.photos().at(index);
  const QSize photo = wmToolPreviewSize(_controller);
  // This runs on every settings change too, so a file already shown or being read is not read
  // again.
  if (path != _photoPath && path != _decodingPath) decode(path);
  _watermark.setParams(wmToolLayerParams(_controller));
  _custom->setVisible(_controller.settings().wmLayout == kCustomLayout);
  showScale(_scale);
  if (photo.width() == 1 || photo.height() == 1) {
    _stack->setCurrentIndex(kBusy);
    return;
  }
  _viewport->setContentSize(photo);
  // Built from path and size, such as a path followed by #4000#3000, so it stays the same while
  // only watermark settings change.
  _viewport->setFitKey(path + '#' + QString::number(photo.width()) + '#' + QString::number(photo.height()));
  _stack->setCurrentIndex(kView);
  _viewport->update();
}

// `path` is taken by value because the coroutine goes on after its caller has returned.
QCoro::Task<> WatermarkToolPreview::decode(QString path) {
  QPointer<WatermarkToolPreview> self(this);
  // Each request takes the next number. If A is request 4 and B is request 5, A's late result
  // finds 4 against 5 and is dropped, whichever read ends first.
  const quint64 mine = ++_decodeGeneration;
  _decodingPath = path;
  QImage image = co_await QtConcurrent::run(readUpright, path);
  // A later selection asked for another photo, or the preview has gone: this answer is stale.
  if (!self || mine != _decodeGeneration) co_return;
  _decodingPath.clear();
  // Set even when the read failed, so that `refresh` does not try the same bad file again on each
  // change.
  _photoPath = path;
  // Has to be read before the move on the next line empties `image`.
  _photoFailed = image.isNull();
  _photo = std::move(image);
  _viewport->update();
}

void WatermarkToolPreview::paintContent(QPainter& painter, QSizeF size, double devicePixelRatio) {
  // The picture is stretched over the whole content area whatever its own pixel size. Before the
  // first decode ends neither branch below draws, and the black ground shows.
  const QRectF area(QPointF(0, 0), size);
  if (_photoFailed) {
    painter.fillRect(area, QColor::fromRgba(kUndecodable));
  } else if (!_photo.isNull()) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, _photo);
    painter.restore();
  }
  if (_controller.settings().wmLayout != kCustomLayout) _watermark.paint(painter, area, devicePixelRatio);
}
