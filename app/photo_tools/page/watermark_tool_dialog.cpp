/*
 * Connects the batch watermark controller to its dialog. User actions go to the controller,
 * directly or after a file chooser or question, and its `changed` signal brings them back through
 * `refresh`, which sets the page, the photo column and what is enabled. Actions that wait are
 * coroutines kept in `_tasks`; each holds a guarded pointer, because the dialog may be gone when
 * the answer arrives. The free function at the end creates the controller and hands it to the
 * shared dialog route together with a factory for the dialog.
 */
#include "photo_tools/page/watermark_tool_dialog.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/view_util_dialogs.h"
#include "photo_tools/controller/pt_photo_files.h"
#include "photo_tools/page/pt_tool_dialog_route.h"
#include "photo_tools/page/watermark_tool_preview.h"
#include "photo_tools/page/wm_tool_photo_column.h"
#include "photo_tools/page/wm_tool_settings_panel.h"

namespace {

// Outside the coroutine: GCC 12 cannot keep QStringLiteral's data in a coroutine frame.
ConfirmDialogOptions watermarkCloseQuestion() {
  ConfirmDialogOptions options;
  options.content = QStringLiteral("未导出的列表将清空");
  return options;
}

QString watermarkCloseTitle() { return QStringLiteral("确定关闭？"); }

}  // namespace

WatermarkToolDialog::WatermarkToolDialog(WatermarkToolController& controller, PtToolEnv env, QWidget* parent)
    : QFrame(parent), _controller(controller), _env(std::move(env)) {
  QVBoxLayout* column = ptDialogFrame(*this, QStringLiteral("ptWatermarkToolDialog"), QStringLiteral("水印"), _header);
  _settings = new PtWmSettingsPanel(controller, _env.clock, this);
  // `buildWorkArea` sets `_stack`, `_photos` and `_drop`, which `refresh` uses without a check, so
  // it has to run before the first `refresh` below.
  ptAddTwoPanels(*column, buildWorkArea(), _settings);
  connect(_header.close, &QPushButton::clicked, this, [this] { _tasks.keep(askClose()); });
  connect(&_controller, &WatermarkToolController::changed, this, &WatermarkToolDialog::refresh);
  refresh();
}

WatermarkToolDialog::~WatermarkToolDialog() = default;

QSize WatermarkToolDialog::sizeHint() const { return ptBoundedSize(this, {1280, 820}, 0.9, 0.9); }

QWidget* WatermarkToolDialog::buildWorkArea() {
  _stack = new QStackedWidget(this);
  // The order of the pages matters: `refresh` picks them by number, 0 for this add box and 1 for
  // the photo list with the preview.
  _stack->addWidget(ptAddBox(220, QStringLiteral("点击导入照片（JPG，PNG）"), &_emptyAdd, _stack));
  connect(_emptyAdd, &QPushButton::clicked, this, [this] { _tasks.keep(addPicked()); });
  auto* listed = new QWidget(_stack);
  auto* row = new QHBoxLayout(listed);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // Selecting and removing act on the controller at once. Replacing and adding wait for a file
  // chooser, so their tasks are kept.
  _photos = new PtWmPhotoColumn(
      {
          .select = [this](int index) { _controller.selectIndex(index); },
          .replace = [this](int index) { _tasks.keep(replacePicked(index)); },
          .remove = [this](int index) { _controller.removePhoto(index); },
          .add = [this] { _tasks.keep(addPicked()); },
      },
      listed);
  row->addWidget(_photos);
  row->addWidget(ptDivider(Qt::Vertical, listed));
  _preview = new WatermarkToolPreview(_controller, _env.clock, listed);
  row->addWidget(_preview, 1);
  _stack->addWidget(listed);
  // A modal dialog is the topmost view while it is shown.
  _drop = new DesktopImageDropTarget(
      _stack,
      [this](std::vector<DropItem> items) { return takeDrop(std::move(items)); },
      [](const QWidget*) { return true; }, true, this);
  return _drop;
}

// Runs once from the constructor and then on each controller change, so it derives everything from
// the controller's current state. During an export the close button and the drop target are off,
// and the photo column is told of it too.
void WatermarkToolDialog::refresh() {
  const bool exporting = _controller.exporting();
  _header.close->setEnabled(!exporting);
  _drop->setEnable(!exporting);
  _stack->setCurrentIndex(_controller.photos().isEmpty() ? 0 : 1);
  _photos->show(_controller.photos(), _controller.safeIndex(), exporting);
}

// Nothing is awaited here; it is a coroutine so that the drop callback has a task to return. The
// export check is made again although `refresh` disables the target, and a drop without a usable
// photo changes nothing.
QCoro::Task<> WatermarkToolDialog::takeDrop(std::vector<DropItem> items) {
  const QStringList photos = ptPhotosOfDrop(items);
  if (!_controller.exporting() && !photos.isEmpty()) _controller.addPhotos(photos);
  co_return;
}

QCoro::Task<> WatermarkToolDialog::addPicked() {
  if (_controller.exporting()) co_return;
  // `this` must not be touched after the wait unless `self` is still set; even `_controller` is
  // reached through it. An empty pick leaves the list as it was.
  QPointer<WatermarkToolDialog> self(this);
  const QStringList picked = co_await _env.pickers.pickFiles(ptJpgPngGroup());
  if (self && !picked.isEmpty()) _controller.addPhotos(picked);
}

QCoro::Task<> WatermarkToolDialog::replacePicked(int index) {
  if (_controller.exporting()) co_return;
  QPointer<WatermarkToolDialog> self(this);
  // No value means no file was chosen, and the photo at `index` then stays.
  const std::optional<QString> picked = co_await _env.pickers.pickOpenFile(ptJpgPngGroup());
  if (self && picked) _controller.replacePhoto(index, *picked);
}

QCoro::Task<> WatermarkToolDialog::askClose() {
  QPointer<WatermarkToolDialog> self(this);
  // With no photos listed there is nothing to lose, so the dialog closes without the question.
  if (_controller.photos().isEmpty()) {
    DialogRoute::finishOf(this);
    co_return;
  }
  const bool confirmed = co_await ViewUtilDialogs::askConfirmation(this, watermarkCloseTitle(), watermarkCloseQuestion());
  // The dialog can disappear while the question is open, so a yes counts only if `self` is still
  // there.
  if (confirmed && self) DialogRoute::finishOf(self);
}

QCoro::Task<> showWatermarkToolDialog(QWidget* context, ServiceRegistry& registry, PtToolEnv env,
                                      WatermarkToolDeps deps) {
  auto fresh = std::make_unique<WatermarkToolController>(env, std::move(deps));
  // The factory keeps its own copy of `env`, and the controller was given another. The dialog
  // holds the controller by reference, so the controller must outlive it.
  const auto makeDialog = [env](WatermarkToolController& made) {
    return std::unique_ptr<QWidget>(std::make_unique<WatermarkToolDialog>(made, env));
  };
  return ptShowToolDialog<WatermarkToolController>(context, registry, std::move(fresh), makeDialog);
}
