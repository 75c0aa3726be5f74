/*
 * Assembles the jigsaw dialog around one shared controller and runs its two longer flows,
 * exporting and closing, as coroutines. showJigsawToolDialog creates the controller, opens the
 * dialog on a route and waits for that route to finish. The right panel's export request starts
 * runExport, which holds its own share of the controller and only a guarded pointer to the dialog,
 * so it can outlast the dialog. The close button goes through askToClose, while Escape over the
 * progress finishes the route directly. Code that resumes after a co_await must check that the
 * dialog still exists before touching it.
 */
#include "jigsaw/page/jigsaw_tool_dialog.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "jigsaw/page/jigsaw_dialog_glyphs.h"
#include "jigsaw/page/jigsaw_long_progress_dialog.h"
#include "jigsaw/page/jigsaw_right_panel.h"
#include "jigsaw/page/jigsaw_work_area.h"
#include "page/component/common/decoded_image_cache.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/view_util_dialogs.h"
#include "page/component/common/view_util_loading.h"
#include "page/component/common/view_util_system.h"
#include "utils/view_util.h"

namespace {

constexpr double kWindowShare = 0.9;
const QColor kDialogColour = QColor::fromRgba(0xFF1C1C1E);

// Used for both the jigsaw dialog and the progress over it: a click on the barrier closes neither.
DialogOptions jigsawDialogOptions() {
  DialogOptions options;
  options.barrierColor = QColor(0, 0, 0, 138);  // black at 54 %
  options.barrierDismissible = false;
  return options;
}

}  // namespace

// The image cache reads its decoder from _deps, as the parameter has been moved from by then. This
// relies on _deps being declared before _images.
JigsawToolDialog::JigsawToolDialog(std::shared_ptr<JigsawToolController> controller, JigsawDialogDeps deps,
                                   QWidget* parent)
    : QWidget(parent), _controller(std::move(controller)), _deps(std::move(deps)),
      _images(std::make_unique<DecodedImageCache>(_deps.decodeImage)) {
  setObjectName(QStringLiteral("jigsawToolDialog"));
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildHeader());
  column->addWidget(jigsawDivider(Qt::Horizontal, this));
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  _work = new JigsawWorkArea(*_controller, *_images, _deps, this);
  _right = new JigsawRightPanel(*_controller, _deps, this);
  row->addWidget(_work, 1);
  row->addWidget(jigsawDivider(Qt::Vertical, this));
  row->addWidget(_right);
  column->addLayout(row, 1);

  connect(_right, &JigsawRightPanel::exportRequested, this, [this] {
    const JigsawToolState& state = _controller->state();
    // An export needs at least one photo, and a request during a running export (state 1) is
    // ignored.
    if (state.photos.isEmpty() || state.exportState == 1) return;
    const std::shared_ptr<DetachedTasks> tasks = _tasks;
    tasks->keep(runExport(_controller, this, _deps));
  });
  // Buttons and sliders give the keyboard back to the dialog, so that Space keeps meaning the hand mode.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // Only buttons and sliders inside this dialog lose the focus; other controls, such as a text
    // field, keep it.
    if (now && isAncestorOf(now) && (qobject_cast<QAbstractButton*>(now) || qobject_cast<QAbstractSlider*>(now)))
      setFocus(Qt::OtherFocusReason);
  });
}

JigsawToolDialog::~JigsawToolDialog() {
  // A running export stops at its next step and saves nothing; it keeps the controller until then.
  _controller->abandonExport();
  // The progress view was built on a reference to the controller, so it is told to finish while
  // this dialog still holds its share.
  closeProgressDialog();
  // The views read the controller and the image cache: they go before either.
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

// Without an enclosing window the dialog is its own window and gets a fixed size. Otherwise it
// takes the window's share: 1600 x 1000 gives 1440 x 900.
QSize JigsawToolDialog::sizeHint() const {
  const QWidget* frame = window();
  if (frame == this) return QSize(1280, 800);
  return frame->size() * kWindowShare;
}

QWidget* JigsawToolDialog::buildHeader() {
  auto* header = new QWidget(this);
  header->setFixedHeight(56);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(20, 0, 12, 0);
  auto* title = new QLabel(QStringLiteral("拼图"), header);
  title->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 600;"));
  _close = new QToolButton(header);
  _close->setObjectName(QStringLiteral("jigsawClose"));
  _close->setFixedSize(32, 32);
  _close->setAutoRaise(true);
  _close->setCursor(Qt::PointingHandCursor);
  QIcon glyph;
  // The dim glyph is for rest, the white one for the auto-raised button under the pointer.
  glyph.addPixmap(jigsawGlyph(JigsawGlyph::close, 13, QColor(255, 255, 255, 128)), QIcon::Normal);
  glyph.addPixmap(jigsawGlyph(JigsawGlyph::close, 13, Qt::white), QIcon::Active);
  _close->setIcon(glyph);
  _close->setIconSize(QSize(13, 13));
  row->addWidget(title);
  row->addStretch(1);
  row->addWidget(_close);
  connect(_close, &QToolButton::clicked, this, [this] {
    const std::shared_ptr<DetachedTasks> tasks = _tasks;
    tasks->keep(askToClose());
  });
  return header;
}

void JigsawToolDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kDialogColour);
  painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

void JigsawToolDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Takes the keyboard at once, so that Space works before the first click.
  setFocus(Qt::OtherFocusReason);
}

void JigsawToolDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Space) return QWidget::keyPressEvent(event);
  event->accept();
  // Holding the key sends repeated presses; they are accepted, so they go no further, but only the
  // first one clears the selection and turns the hand mode on.
  if (event->isAutoRepeat() || _controller->state().handsFreeMode) return;
  _controller->changeIndex(-1);
  _controller->setHandsFreeMode(true);
}

void JigsawToolDialog::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Space) return QWidget::keyReleaseEvent(event);
  event->accept();
  // A held key can also deliver auto-repeat releases; acting on them would switch the hand mode
  // off and on while Space is still down.
  if (event->isAutoRepeat() || !_controller->state().handsFreeMode) return;
  _controller->setHandsFreeMode(false);
}

void JigsawToolDialog::mousePressEvent(QMouseEvent* event) {
  // A press that no control took: the selection goes and the keyboard comes back to the dialog.
  if (_controller->state().currentIndex != -1) _controller->changeIndex(-1);
  setFocus(Qt::MouseFocusReason);
  event->accept();
}

// Asks one of two questions, or none when there are no photos or the work has been exported. A
// running export comes first, as its loss is the more immediate one. Declining leaves the dialog
// as it was.
QCoro::Task<> JigsawToolDialog::askToClose() {
  const QPointer<JigsawToolDialog> alive(this);
  const JigsawToolState& state = _controller->state();
  if (state.exportState == 1) {
    ConfirmDialogOptions options;
    options.content = QStringLiteral("关闭后，任务将中断");
    const bool confirmed = co_await ViewUtilDialogs::askConfirmation(this, QStringLiteral("任务尚未完成，确定关闭吗？"),
                                                                     std::move(options));
    // The dialog may have closed while the question was open, so alive is tested before any member
    // is used.
    if (!alive || !confirmed) co_return;
    _controller->abandonExport();
  } else if (!state.photos.isEmpty() && !state.hasExported) {
    ConfirmDialogOptions options;
    options.content = QStringLiteral("您尚未导出拼图，关闭后当前编辑将丢失");
    const bool confirmed =
        co_await ViewUtilDialogs::askConfirmation(this, QStringLiteral("确定关闭吗？"), std::move(options));
    if (!alive || !confirmed) co_return;
  }
  DialogRoute::finishOf(this);
}

void JigsawToolDialog::openProgressDialog() {
  DialogOptions options = jigsawDialogOptions();
  // Escape over the progress closes the jigsaw dialog itself, as it would without the progress over it.
  options.dismissWithEsc = false;
  _progress = DialogRoute::open(this, std::make_unique<JigsawLongProgressDialog>(*_controller), options);
  // The key press goes to the progress route and not to this dialog, so a filter is needed to see
  // Escape there.
  if (_progress) _progress->installEventFilter(this);
}

bool JigsawToolDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _progress && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // Closes without the question askToClose would put; the running export is abandoned as the
    // route finishes.
    DialogRoute::finishOf(this);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// May be called twice, by the export's end and by the destructor: the pointer is null after the
// first call, and also if the route was deleted meanwhile.
void JigsawToolDialog::closeProgressDialog() {
  if (_progress) _progress->finish();
  _progress = nullptr;
}

// Static, with its arguments held by value, so that nothing in it depends on the dialog's members
// once the dialog has gone.
QCoro::Task<> JigsawToolDialog::runExport(std::shared_ptr<JigsawToolController> controller,
                                          QPointer<JigsawToolDialog> dialog, JigsawDialogDeps deps) {
  if (controller->state().jigsawType == 1) {
    // Needs no check: the task runs inside the click's own call up to its first wait, so the
    // dialog still exists.
    dialog->openProgressDialog();
    co_await controller->exportJigsaw();
    if (dialog) dialog->closeProgressDialog();
  } else {
    // Held across the wait and released at the end of this branch, before the file is revealed.
    const LoadingOverlayHold loading(QStringLiteral("正在拼接..."));
    co_await controller->exportJigsaw();
  }
  // State 2 is a finished export; an abandoned or failed one ends here without a message.
  if (controller->state().exportState != 2) co_return;
  const QString path = controller->state().exportedPath.value_or(QString());
  if (!path.isEmpty()) {
    if (deps.revealFile) co_await deps.revealFile(path);
    else co_await ViewUtilSystem::revealFile(path);
  }
  // Revealing the file was another wait, so the dialog is checked again. The controller is still
  // held here, and its finished state is cleared even if the dialog has closed.
  if (dialog && deps.viewUtil)
    deps.viewUtil->showInfoBar(InfoBarOptions{QStringLiteral("导出成功"), QString(), InfoBarSeverity::Success, {}});
  controller->clearFinishedExport();
}

QCoro::Task<> showJigsawToolDialog(QWidget* context, JigsawToolDeps toolDeps, JigsawDialogDeps dialogDeps) {
  // Both defaults are copied from toolDeps before it is moved into the controller below; later it
  // would have nothing to give.
  if (!dialogDeps.viewUtil) dialogDeps.viewUtil = toolDeps.viewUtil;
  // The template list's thumbnails and the preview come from the same downloads as the controller's templates.
  if (!dialogDeps.fetchSvg) dialogDeps.fetchSvg = toolDeps.fetchSvgText;
  auto controller = std::make_shared<JigsawToolController>(std::move(toolDeps));
  controller->onInit();
  // The shared pointer moves into the dialog, so the connection below uses a raw one. The
  // controller is also that connection's context, which Qt drops when the controller is destroyed.
  JigsawToolController* running = controller.get();
  QPointer<DialogRoute> route = DialogRoute::open(
      context, std::make_unique<JigsawToolDialog>(std::move(controller), std::move(dialogDeps)), jigsawDialogOptions());
  if (!route) co_return;
  // However the dialog closes (Escape at once included), a running export stops at its next step.
  QObject::connect(route, &DialogRoute::finished, running, [running] { running->abandonExport(); });
  co_await route->waitFinished();
}
