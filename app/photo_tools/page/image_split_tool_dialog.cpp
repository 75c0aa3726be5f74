/*
 * Connects the split tool's controller to the canvas and the settings column. A drop and the pick
 * box both end in the controller's loadPath, and its changed signal runs refresh, which hands the
 * photo, the lines and the idle state to the widgets. The canvas answers through two callbacks: a
 * dragged guide goes to the controller, and a new transform goes to takeTransform, which stores it
 * and refreshes again. The controller's load number tells refresh when a photo is new.
 */
#include "photo_tools/page/image_split_tool_dialog.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/dialog_route.h"
#include "photo_tools/controller/pt_photo_files.h"
#include "photo_tools/data/split_ruler_steps.h"
#include "photo_tools/page/split_canvas.h"
#include "photo_tools/page/split_settings_column.h"

namespace {

constexpr int kZoomBarHeight = 46;

}  // namespace

std::optional<QString> ptSplitPhotoOfDrop(const std::vector<DropItem>& items) {
  for (const DropItem& item : items) {
    // The file system is asked besides the item's own flag, so a folder named like a photo is
    // skipped even if the item does not mark it as a directory. Of a folder, c.png and d.jpg,
    // c.png is returned.
    if (item.isDirectory || QFileInfo(item.path).isDir() || !ptIsAcceptedPhoto(item.path)) continue;
    return item.path;
  }
  return std::nullopt;
}

// The controller is built from _env, not from the moved parameter. Members are initialised in the
// order of their declaration, so _env must stay declared before _controller.
ImageSplitToolDialog::ImageSplitToolDialog(PtToolEnv env, QWidget* parent)
    : QFrame(parent), _env(std::move(env)), _controller(new PtImageSplitToolController(_env, this)) {
  QVBoxLayout* column =
      ptDialogFrame(*this, QStringLiteral("ptImageSplitToolDialog"), QStringLiteral("图片分割"), _header);
  _settings = new PtSplitSettingsColumn(*_controller, this);
  ptAddTwoPanels(*column, buildWorkspace(), _settings);
  connect(_header.close, &QPushButton::clicked, this, [this] {
    if (!_controller->busy()) DialogRoute::finishOf(this);
  });
  connect(_controller, &PtImageSplitToolController::changed, this, &ImageSplitToolDialog::refresh);
  // Comes last, as it writes to widgets that buildWorkspace and the settings column have to create
  // first.
  refresh();
}

ImageSplitToolDialog::~ImageSplitToolDialog() = default;

QSize ImageSplitToolDialog::sizeHint() const { return ptBoundedSize(this, {1280, 820}, 0.92, 0.92); }

void ImageSplitToolDialog::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  // A widget gets a show event each time it is shown again, and the flag keeps the enter event to
  // one per dialog.
  if (_enterRecorded) return;
  _enterRecorded = true;
  // After the first frame, as the pane's own enter event is recorded before it.
  QTimer::singleShot(0, this, [this] {
    _env.telemetry->track(QStringLiteral("image_split_enter"), QStringLiteral("image_split"));
  });
}

QWidget* ImageSplitToolDialog::buildWorkspace() {
  _stack = new QStackedWidget(this);
  // The pick box is index 0 of the stack and the loaded workspace index 1, as refresh expects.
  _stack->addWidget(ptAddBox(220, QStringLiteral("点击导入图片（JPG、PNG）"), &_pick, _stack));
  connect(_pick, &QPushButton::clicked, this, [this] { _tasks.keep(pickPhoto()); });
  auto* loaded = new QWidget(_stack);
  QVBoxLayout* rows = ptBareColumn(loaded, 0);
  rows->addWidget(buildZoomBar(loaded));
  rows->addWidget(ptDivider(Qt::Horizontal, loaded));
  // Drags are dropped while the controller is busy, so the guides do not move under running work.
  _canvas = new PtSplitCanvas(
      [this](bool verticalLine, int index, double deltaNorm) {
        if (!_controller->busy()) _controller->dragGuide(verticalLine, index, deltaNorm);
      },
      [this](const ZoomableViewportTransform& transform) { takeTransform(transform); }, loaded);
  rows->addWidget(_canvas, 1);
  _stack->addWidget(loaded);
  // A modal dialog is the topmost view while it is shown.
  _drop = new DesktopImageDropTarget(
      _stack, [this](std::vector<DropItem> items) { return takeDrop(std::move(items)); },
      [](const QWidget*) { return true; }, true, this);
  // The drop target wraps the whole stack, so a photo can be dropped on the pick box and also on a
  // loaded photo to replace it.
  return _drop;
}

QWidget* ImageSplitToolDialog::buildZoomBar(QWidget* parent) {
  auto* bar = new QWidget(parent);
  bar->setFixedHeight(kZoomBarHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(16, 0, 16, 0);
  row->setSpacing(12);
  _zoom = new QLabel(QStringLiteral("--"), bar);
  _zoom->setMinimumWidth(48);
  _fit = new QPushButton(QStringLiteral("合适"), bar);
  _fit->setObjectName(QStringLiteral("ptSplitFit"));
  _fit->setFixedHeight(28);
  _fit->setStyleSheet(QStringLiteral("#ptSplitFit { border: none; border-radius: 6px; padding: 0 12px; "
                                     "background: transparent; color: %1; } #ptSplitFit:hover { background: %2; }")
                          .arg(app_style::styleSheetColour(app_style::kText),
                               app_style::styleSheetColour(app_style::kButtonBackground)));
  connect(_fit, &QPushButton::clicked, this, [this] {
    if (!_controller->busy()) _canvas->fitToViewport();
  });
  row->addWidget(_zoom);
  row->addWidget(_fit);
  row->addStretch(1);
  return bar;
}

void ImageSplitToolDialog::refresh() {
  const PtImageSplitToolController& c = *_controller;
  const bool idle = !c.busy();
  const bool loaded = c.raster() && c.imagePath();
  _header.close->setEnabled(idle);
  _drop->setEnable(idle);
  _pick->setEnabled(idle);
  _fit->setEnabled(idle);
  _stack->setCurrentIndex(loaded ? 1 : 0);
  _settings->refresh();
  // The code below dereferences both the raster and the path, so it needs the two to be present.
  if (!loaded) return;
  if (_shownLoad != c.loadNumber()) {
    // A new photo: the rulers follow the fit until the view reports its own transform.
    _shownLoad = c.loadNumber();
    _lastTransform.reset();
    // The number is stored and the old transform reset before this call. If the canvas reports a
    // transform from within it, the nested refresh does not set the photo again, and the new
    // transform is not wiped.
    _canvas->setPhoto(c.raster()->image);
  }
  _zoom->setText(splitZoomText(_lastTransform ? std::optional<double>(_zoomRatio) : std::nullopt));
  _canvas->showInputs({*c.imagePath(), c.imageSize(), c.effectiveLines(), c.settings().axisMode, c.stripCentres(),
                       idle, _lastTransform});
}

void ImageSplitToolDialog::takeTransform(const ZoomableViewportTransform& transform) {
  // refresh passes the stored transform back to the canvas, so a report nearly equal to it ends
  // here instead of starting another round.
  if (ZoomableViewportTransform::nearEquals(&transform, _lastTransform ? &*_lastTransform : nullptr)) return;
  const int width = _controller->raster() ? _controller->imageSize().width() : 0;
  // The ratio of shown width to real pixels: a photo 4000 wide, laid out at 1000 with a scale of
  // 2, shows at 2000 / 4000 = 0.5. Without a width the bare scale is used, which avoids a division
  // by zero.
  _zoomRatio = width >= 1 ? transform.contentSize.width() * transform.scale / width : transform.scale;
  _lastTransform = transform;
  refresh();
}

QCoro::Task<> ImageSplitToolDialog::takeDrop(std::vector<DropItem> items) {
  const std::optional<QString> photo = ptSplitPhotoOfDrop(items);
  if (!photo || _controller->busy()) co_return;
  co_await _controller->loadPath(*photo);
}

QCoro::Task<> ImageSplitToolDialog::pickPhoto() {
  if (_controller->busy()) co_return;
  QPointer<ImageSplitToolDialog> self(this);
  const std::optional<QString> picked = co_await _env.pickers.pickOpenFile(ptJpgPngGroup());
  // The dialog may be destroyed while the chooser is open, so `self` is tested before _controller
  // is touched.
  if (self && picked && !picked->isEmpty()) co_await _controller->loadPath(*picked);
}

QCoro::Task<> showImageSplitToolDialog(QWidget* context, PtToolEnv env) {
  co_await showMyDialog(context, std::make_unique<ImageSplitToolDialog>(std::move(env)));
}
