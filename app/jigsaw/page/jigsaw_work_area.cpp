/*
 * Switches between an empty view that invites photos and a working view with the photo column and
 * the middle panel. Photos arrive by two ways, the picker and a drop, and both end in the
 * controller's addPhotos. The controller's changed signal then leads to refresh, which sets the
 * page, the count and which inputs are open. Neither way adds photos once exportState has reached
 * 1.
 */
#include "jigsaw/page/jigsaw_work_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/page/jigsaw_dialog_glyphs.h"
#include "jigsaw/page/jigsaw_preview_paint.h"
#include "jigsaw/page/jigsaw_middle_panel.h"
#include "jigsaw/page/jigsaw_photo_strip.h"
#include "jigsaw/service/jigsaw_drop_paths.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/dialog_route.h"

namespace {

constexpr int kPhotoColumnWidth = 120;

// Whether the dialog holding `view` is the top one of its window: a question or the progress over it
// turns drops away.
bool onTopDialog(const QWidget* view) {
  const DialogRoute* mine = DialogRoute::of(view);
  // A view outside a route, or a route without a parent, has nothing to be compared with and
  // counts as on top.
  if (mine == nullptr || mine->parentWidget() == nullptr) return true;
  // Children are listed in stacking order, the topmost last, so the search runs from the back.
  // With the jigsaw and a question over it, the question is met first and the answer is false;
  // once the question has finished it is skipped and the answer is true.
  const QList<DialogRoute*> routes = mine->parentWidget()->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly);
  for (auto it = routes.crbegin(); it != routes.crend(); ++it)
    if (!(*it)->isFinished()) return *it == mine;
  return true;
}

}  // namespace

JigsawWorkArea::JigsawWorkArea(JigsawToolController& controller, DecodedImageCache& images, JigsawDialogDeps deps,
                               QWidget* parent)
    : QWidget(parent), _controller(controller), _deps(std::move(deps)) {
  _pages = new QStackedWidget;
  // The order matters: refresh picks page 0 for the empty view and page 1 for the working one.
  _pages->addWidget(buildEmptyView());
  auto* working = new QWidget;
  auto* row = new QHBoxLayout(working);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(buildPhotoColumn(images));
  row->addWidget(jigsawDivider(Qt::Vertical, working));
  _middle = new JigsawMiddlePanel(controller, images, _deps, working);
  row->addWidget(_middle, 1);
  _pages->addWidget(working);

  _drop = new DesktopImageDropTarget(
      _pages,
      [this](std::vector<DropItem> items) -> QCoro::Task<> {
        // The target expects a coroutine, but taking a drop waits for nothing, so it completes at
        // once.
        takeDrop(items);
        co_return;
      },
      onTopDialog, true, this);
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(_drop);
  connect(&controller, &JigsawToolController::changed, this, &JigsawWorkArea::refresh);
  // Comes last, because it uses the pages, the count, the add button and the drop target, which
  // must all exist by now.
  refresh();
}

QWidget* JigsawWorkArea::buildEmptyView() {
  auto* view = new QWidget;
  auto* column = new QVBoxLayout(view);
  column->setSpacing(20);
  column->addStretch(1);
  _emptyBox = new QFrame(view);
  _emptyBox->setObjectName(QStringLiteral("jigsawEmptyBox"));
  _emptyBox->setFixedSize(220, 220);
  _emptyBox->setCursor(Qt::PointingHandCursor);
  // Selecting by object name keeps the border on the box alone; a bare border rule would reach the
  // glyph's label too.
  _emptyBox->setStyleSheet(QStringLiteral("#jigsawEmptyBox { border: 1px solid #4B4B4E; border-radius: 4px; }"));
  // A plain frame has no clicked signal, so eventFilter turns its mouse events into one.
  _emptyBox->installEventFilter(this);
  auto* glyph = new QLabel(_emptyBox);
  glyph->setPixmap(jigsawGlyph(JigsawGlyph::add, 30, kJigsawAccent));
  glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* centre = new QVBoxLayout(_emptyBox);
  centre->addWidget(glyph, 0, Qt::AlignCenter);
  column->addWidget(_emptyBox, 0, Qt::AlignHCenter);
  auto* hint = new QLabel(QStringLiteral("点击导入照片（JPG，PNG）"), view);
  hint->setStyleSheet(QStringLiteral("color: #BEBEBE; font-size: 13px;"));
  column->addWidget(hint, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return view;
}

// Builds the fixed-width column of count, scrolling strip and add button. The strip gets the same
// image cache as the middle panel, so both draw on one set of decoded pictures.
QWidget* JigsawWorkArea::buildPhotoColumn(DecodedImageCache& images) {
  auto* box = new QWidget;
  box->setFixedWidth(kPhotoColumnWidth);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 10, 0, 10);
  column->setSpacing(10);
  _count = new QLabel(box);
  _count->setObjectName(QStringLiteral("jigsawPhotoCount"));
  _count->setAlignment(Qt::AlignCenter);
  _count->setStyleSheet(QStringLiteral("color: rgba(255,255,255,128); font-size: 12px;"));
  column->addWidget(_count);
  auto* scroll = new QScrollArea(box);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The second selector reaches through the viewport to the strip, which would otherwise paint its
  // own background over the dialog's colour.
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  _strip = new JigsawPhotoStrip(_controller, images, _deps.pickers);
  // The strip was made without a parent; the scroll area takes ownership of it here.
  scroll->setWidget(_strip);
  column->addWidget(scroll, 1);
  _add = new QPushButton(box);
  _add->setObjectName(QStringLiteral("jigsawAddPhotos"));
  _add->setFixedHeight(56);
  _add->setCursor(Qt::PointingHandCursor);
  _add->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
  auto* face = new QVBoxLayout(_add);
  face->setContentsMargins(0, 4, 0, 4);
  face->setSpacing(4);
  auto* glyph = new QLabel(_add);
  glyph->setPixmap(jigsawGlyph(JigsawGlyph::add, 22, kJigsawAccent));
  auto* label = new QLabel(QStringLiteral("添加"), _add);
  label->setStyleSheet(QStringLiteral("color: #BEBEBE; font-size: 12px;"));
  // The button's face is made of two labels; letting the mouse pass through them leaves hover and
  // clicks to the button itself.
  for (QLabel* part : {glyph, label}) {
    part->setAttribute(Qt::WA_TransparentForMouseEvents);
    face->addWidget(part, 0, Qt::AlignHCenter);
  }
  column->addWidget(_add);
  connect(_add, &QPushButton::clicked, this, [this] { _picks.keep(pickAndAdd()); });
  return box;
}

// Derives everything from the controller's state and keeps nothing of its own, so it may run at
// any time and any number of times. At exportState 0 adding and dropping are both open; at 1 the
// button is hidden and the target disabled. Removing the last photo brings the empty view back.
void JigsawWorkArea::refresh() {
  const JigsawToolState& state = _controller.state();
  _pages->setCurrentIndex(state.photos.isEmpty() ? 0 : 1);
  _count->setText(QStringLiteral("共  %1 张").arg(state.photos.size()));
  _add->setVisible(state.exportState == 0);
  _drop->setEnable(state.exportState < 1);
}

void JigsawWorkArea::takeDrop(const std::vector<DropItem>& items) {
  // Checked here as well as through the disabled target, since this method is public and can be
  // called directly.
  if (_controller.state().exportState >= 1) return;
  const std::expected<QStringList, QString> paths = jigsawDroppedPhotoPaths(items);
  // An error is logged and the whole drop is discarded; an empty result is no error and simply
  // does not reach the controller.
  if (!paths) {
    qWarning().noquote() << paths.error();
    return;
  }
  if (!paths->isEmpty()) _controller.addPhotos(*paths);
}

bool JigsawWorkArea::eventFilter(QObject* watched, QEvent* event) {
  // The box takes the press, so that the release, which opens the panel, comes back to it.
  const bool left = (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) &&
                    static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
  // Only the left button on the box is consumed; the right button and other events take the normal
  // path.
  if (watched == _emptyBox && left) {
    if (event->type() == QEvent::MouseButtonRelease) _picks.keep(pickAndAdd());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

QCoro::Task<> JigsawWorkArea::pickAndAdd() {
  if (!_deps.pickers.pickFiles) co_return;
  // The picker can stay open for long: by its return the work area may be gone or an export may
  // have started, so both are tested again before photos are added.
  const QPointer<JigsawWorkArea> alive(this);
  const QStringList chosen = co_await _deps.pickers.pickFiles(jigsawPhotoPickerGroup());
  // The add button passes an empty choice on too; the controller adds nothing then.
  if (alive && _controller.state().exportState < 1) _controller.addPhotos(chosen);
}
