/*
 * Lets the user collect photos, choose a scale and a result folder, and run the enlargement. The
 * constructor wires up the service, the model readiness, the imports and the run, whose callbacks
 * lead back to _redraw(), _accept() and _notify(). The photo list, scale, destination and run
 * state are the shared state; code that changes them calls _redraw(), which derives the view from
 * them. Clicks that start asynchronous work pass their coroutine to _keep(). Work that outlasts
 * the page notices it through the shared _alive flag or a QPointer.
 */
#include "page/super_resolution/super_resolution_page.h"

#include <QButtonGroup>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "page/component/common/dialog_route.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/common/reveal_or_say.h"
#include "page/component/common/view_util_dialogs.h"
#include "page/component/common/view_util_system.h"
#include "page/component/model_download/single_model_empty_area.h"
#include "page/component/model_download/single_model_imports.h"
#include "page/component/model_download/single_model_readiness.h"
#include "page/super_resolution/super_resolution_photo_grid.h"
#include "page/super_resolution/super_resolution_run.h"
#include "routes/topmost_route.h"
#include "service/native/super_resolution_service.h"
#include "utils/view_util.h"

namespace {

// The readiness check and the empty area both use this key, so they refer to the same download.
const QString kDownloadKey = QStringLiteral("super_resolution");
const QString kResultFolder = QStringLiteral("超分结果");

// Plain text keeps Qt from reading markup characters in a label's text as rich text.
QLabel* plainLabel(const QString& text, const QString& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(style);
  return label;
}

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,30);"));
  return line;
}

// The dialog's box: 80 % of the window, following the window's size.
class SuperResolutionDialogFrame final : public QWidget {
 public:
  // Adding the page to the layout makes it a child of the frame, so it is destroyed with the
  // frame. The filter reports later resizes of the window; the direct follow() sets the first
  // size.
  SuperResolutionDialogFrame(QWidget* window, SuperResolutionPage* page) : _window(window) {
    setObjectName(QStringLiteral("superResolutionDialog"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#superResolutionDialog { background: #1e1e1e; border-radius: 10px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    window->installEventFilter(this);
    follow();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == _window && event->type() == QEvent::Resize) follow();
    // The event is observed, not consumed, so the window still handles its own resize.
    return false;
  }

 private:
  void follow() {
    // Multiplies before dividing, as 4 / 5 alone would be 0 in integers: a window of 1280 x 720
    // gives 1024 x 576. The QPointer is null once the window has been destroyed.
    if (_window) setFixedSize(_window->width() * 4 / 5, _window->height() * 4 / 5);
  }
  QPointer<QWidget> _window;
};

}  // namespace

// The order matters: the readiness uses the service, the imports and the run take references to
// objects built before them, and _redraw() needs the run and the widgets. Members are destroyed in
// reverse order of declaration, so the service outlives the three helpers that refer to it.
SuperResolutionPage::SuperResolutionPage(SuperResolutionPageDeps deps, QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)) {
  // A caller may supply its own test; this default asks the route stack whether the view is on
  // top.
  if (!_deps.services.isTopmost) {
    _deps.services.isTopmost = [](const QWidget* view) { return isViewOnTopmostRoute(view, nullptr); };
  }
  setObjectName(QStringLiteral("superResolutionPage"));
  _deps.services.pickers = withSystemFilePickers(std::move(_deps.services.pickers));
  // Made before anything can call _notify(), which dereferences the view without a check.
  if (!_deps.services.view) _deps.services.view = std::make_shared<OverlayViewUtil>(this, _deps.services.clock);
  _service = std::make_unique<SuperResolutionService>(_deps.services.engine);
  // The load callback reads _scale when it is called, so it loads for the scale chosen at that
  // moment and not for the one set at construction.
  _readiness = std::make_unique<SingleModelReadiness>(SingleModelReadinessDeps{
      .downloads = _deps.services.downloads,
      .downloadKey = [] { return kDownloadKey; },
      .check = [service = _service.get()] { return service->checkRealEsrGanModels(); },
      .load = [this] { return _service->ensureModelLoaded(_scale); },
      .redraw = [this] { _redraw(); },
  });
  _imports = std::make_unique<SingleModelImports>(SingleModelImportsDeps{
      .readiness = *_readiness,
      .pickers = _deps.services.pickers,
      .notify = [this](InfoBarSeverity severity, const QString& title, const QString& text) { _notify(severity, title, text); },
      .accept = [this](const QStringList& paths, SingleModelImportKind kind) { _accept(paths, kind); },
      .nothingFound = QString::fromUtf8(SingleModelImports::kNothingFound),
      .typeGroup = QStringLiteral("JPEGs"),
      .folderLoading = {},
  });
  // The run asks for a fresh model check through modelsComplete instead of relying on the answer
  // given on entry.
  _run = std::make_unique<SuperResolutionRun>(SuperResolutionRunEnv{
      .service = *_service,
      .telemetry = _deps.services.telemetry,
      .clock = _deps.services.clock,
      .modelsComplete = [this] { return _readiness->recheck(); },
      .infoBar = [this](InfoBarSeverity severity, const QString& title,
                        const QString& text) { _notify(severity, title, text); },
      .redraw = [this] { _redraw(); },
      .debugLog = [](const QString& line) { qDebug().noquote() << line; },
  });

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(_buildLeft(), 1);
  row->addWidget(_buildSidePanel());
  // Draws the first state before the entry check starts, so a redraw requested by that check finds
  // a complete page.
  _redraw();
  // The task is stored so that started() can await the check that is already under way instead of
  // beginning another.
  _entry = _readiness->enter();
}

// The flag is cleared first, so a _redraw() requested while the run is being cancelled returns
// before it touches the widgets.
SuperResolutionPage::~SuperResolutionPage() {
  *_alive = false;
  // The run is told to stop before the engine it works with is released.
  _run->cancel();
  // A destructor cannot await, so the release task is handed over to be finished elsewhere.
  keepModelRelease(_deps.services.endWork, _service->releaseEngine());
}

QCoro::Task<> SuperResolutionPage::started() {
  if (_entry) co_await *_entry;
}

// A scale other than 4 yields the button for 2.
QRadioButton* SuperResolutionPage::scaleButton(int scale) const { return scale == 4 ? _scale4 : _scale2; }

// Builds the header and a stack of two views, the empty area and the photo grid, between which
// _redraw() switches.
QWidget* SuperResolutionPage::_buildLeft() {
  auto* left = new QWidget(this);
  auto* column = new QVBoxLayout(left);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(16);
  auto* header = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  titles->addWidget(plainLabel(QStringLiteral("图像超分"), QStringLiteral("color: white; font-size: 18px;"), left));
  titles->addWidget(plainLabel(QStringLiteral("用AI提升照片分辨率，支持2倍、4倍放大"),
                               QStringLiteral("color: rgba(255,255,255,140); font-size: 12px;"), left));
  header->addLayout(titles);
  header->addStretch(1);
  _count = plainLabel({}, QStringLiteral("color: rgba(255,255,255,170); font-size: 13px;"), left);
  _count->setObjectName(QStringLiteral("photoCount"));
  header->addWidget(_count, 0, Qt::AlignBottom);
  column->addLayout(header);

  _leftStack = new QStackedWidget(left);
  // A lasting holder: _rebuildEmptyArea() exchanges what is inside it while the stack keeps the
  // same page.
  _emptyHolder = new QWidget(_leftStack);
  auto* holderLayout = new QVBoxLayout(_emptyHolder);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  _gridScroll = new QScrollArea(_leftStack);
  // The inner widget takes the viewport's width, from which the grid works out the size of its
  // cells.
  _gridScroll->setWidgetResizable(true);
  _gridScroll->setFrameShape(QFrame::NoFrame);
  _gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _gridScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  // Created without a parent; the layout below gives it to gridHolder, which the scroll area then
  // owns.
  _grid = new SuperResolutionPhotoGrid([this](const QString& path) { _remove(path); });
  auto* gridHolder = new QWidget;
  auto* gridColumn = new QVBoxLayout(gridHolder);
  gridColumn->setContentsMargins(0, 0, 0, 0);
  gridColumn->addWidget(_grid);
  // Takes up the spare height, so a few rows stay at the top instead of being spread over the
  // view.
  gridColumn->addStretch(1);
  _gridScroll->setWidget(gridHolder);
  _leftStack->addWidget(_emptyHolder);
  _leftStack->addWidget(_gridScroll);

  // The whole stack is handed to the drop target, so photos can be dropped on the empty area and
  // on the filled grid alike.
  auto* target = singleModelDropTarget(_leftStack, *_imports, _alive, _deps.services.isTopmost, left);
  column->addWidget(target, 1);
  return left;
}

// Builds the controls from top to bottom, with the stretch before the run stack keeping the run
// controls at the lower edge.
QWidget* SuperResolutionPage::_buildSidePanel() {
  QWidget* panel = nullptr;
  // The panel comes back through the last argument and is the parent of the controls made below,
  // so this call has to come first.
  QVBoxLayout* column = singleModelSidePanel(this, kSidePanelWidth, panel);
  column->setContentsMargins(20, 12, 20, 20);
  column->setSpacing(12);

  _close = new QPushButton(QStringLiteral("✕"), panel);
  _close->setObjectName(QStringLiteral("closeButton"));
  _close->setFixedSize(28, 28);
  _close->setCursor(Qt::PointingHandCursor);
  _close->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; font-size: 16px; }"
                                       "QPushButton:hover { background: rgba(255,255,255,30); border-radius: 4px; }"));
  connect(_close, &QPushButton::clicked, this, [this] { _keep(requestClose()); });
  column->addWidget(_close, 0, Qt::AlignRight);

  column->addWidget(plainLabel(QStringLiteral("放大倍数"), QStringLiteral("color: white; font-size: 14px;"), panel));
  auto* scales = new QHBoxLayout;
  _scale2 = new QRadioButton(QStringLiteral("2倍"), panel);
  _scale4 = new QRadioButton(QStringLiteral("4倍"), panel);
  auto* group = new QButtonGroup(panel);
  // The button ids are the scale factors themselves, so idClicked delivers 2 or 4 directly.
  group->addButton(_scale2, 2);
  group->addButton(_scale4, 4);
  // Matches the initial value of _scale. Checking a button in code does not emit idClicked, so the
  // handler below answers user clicks alone.
  _scale2->setChecked(true);
  // A scale chosen after a run sets up the next one: the start button comes back in place of "查看结果".
  connect(group, &QButtonGroup::idClicked, this, [this](int scale) {
    _scale = scale;
    _run->reopen();
    _redraw();
  });
  scales->addWidget(_scale2);
  scales->addWidget(_scale4);
  scales->addStretch(1);
  column->addLayout(scales);
  column->addWidget(divider(panel));

  column->addWidget(plainLabel(QStringLiteral("导出位置"), QStringLiteral("color: white; font-size: 14px;"), panel));
  auto* destinationRow = new QHBoxLayout;
  _destinationField = new QPushButton(panel);
  _destinationField->setObjectName(QStringLiteral("destinationField"));
  _destinationField->setCursor(Qt::PointingHandCursor);
  _destinationButton = new QPushButton(panel);
  _destinationButton->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
  _destinationButton->setObjectName(QStringLiteral("destinationButton"));
  _destinationButton->setFixedSize(32, 32);
  // The field and the folder icon open the same chooser.
  for (QPushButton* button : {_destinationField, _destinationButton}) {
    connect(button, &QPushButton::clicked, this, [this] { _keep(_selectDestination()); });
  }
  destinationRow->addWidget(_destinationField, 1);
  destinationRow->addWidget(_destinationButton);
  column->addLayout(destinationRow);
  column->addStretch(1);

  _runStack = new QStackedWidget(panel);
  _start = new QPushButton(QStringLiteral("开始超分"), _runStack);
  _start->setObjectName(QStringLiteral("startButton"));
  _start->setMinimumHeight(40);
  _start->setStyleSheet(QStringLiteral("QPushButton { background: #2f7cf6; color: white; border-radius: 6px; }"
                                       "QPushButton:disabled { background: #3a3a3a; color: rgba(255,255,255,90); }"));
  connect(_start, &QPushButton::clicked, this, [this] { _keep(_startRun()); });
  auto* progress = new QWidget(_runStack);
  auto* progressColumn = new QVBoxLayout(progress);
  progressColumn->setContentsMargins(0, 0, 0, 0);
  _bar = new QProgressBar(progress);
  _bar->setRange(0, 100);
  _bar->setTextVisible(false);
  _bar->setFixedHeight(8);
  _progressText = plainLabel({}, QStringLiteral("color: rgba(255,255,255,170); font-size: 12px;"), progress);
  _progressText->setObjectName(QStringLiteral("progressText"));
  progressColumn->addWidget(_bar);
  progressColumn->addWidget(_progressText);
  _result = new QPushButton(QStringLiteral("查看结果"), _runStack);
  _result->setObjectName(QStringLiteral("resultButton"));
  _result->setMinimumHeight(40);
  // Uses the caller's way of opening a folder when one was given, otherwise the system's file
  // manager.
  connect(_result, &QPushButton::clicked, this, [this] {
    if (!_destination) return;
    const RevealAttempt open = _deps.openFolder ? _deps.openFolder : &ViewUtilSystem::showFolder;
    _keep(openFolderOrSay(QPointer<QWidget>(this), revealSayOn(_deps.services.view), *_destination, open));
  });
  // The order fixes the indices that _redraw() selects: 0 start, 1 progress, 2 result. Change both
  // together.
  _runStack->addWidget(_start);
  _runStack->addWidget(progress);
  _runStack->addWidget(_result);
  column->addWidget(_runStack);
  return panel;
}

// Rebuilds the view from the current state and can be called repeatedly, in whatever state the run
// is. Callbacks may arrive during teardown, hence the check of _alive before anything else.
void SuperResolutionPage::_redraw() {
  if (!*_alive) return;
  const bool idle = _run->state() == SuperResolutionRunState::Idle;
  _count->setText(_photos.isEmpty() ? QString() : QStringLiteral("共 %1 张照片").arg(_photos.size()));
  if (_photos.isEmpty()) {
    _rebuildEmptyArea();
    _leftStack->setCurrentWidget(_emptyHolder);
  } else {
    // Photos can be removed only while idle, the same condition that _remove() tests.
    _grid->setPhotos(_photos, idle);
    _leftStack->setCurrentWidget(_gridScroll);
  }
  for (QRadioButton* button : {_scale2, _scale4}) {
    // The scale stays selectable after a finished run, because choosing one reopens the start
    // button; the destination below is open for change only while idle.
    button->setEnabled(_run->state() != SuperResolutionRunState::Running);
    // True when the button and the scale agree: with a scale of 2, _scale2 compares false with
    // false and is chosen, while _scale4 compares true with false and is not.
    const bool chosen = (button == _scale4) == (_scale == 4);
    button->setStyleSheet(chosen ? QStringLiteral("color: white;") : QStringLiteral("color: rgba(255,255,255,110);"));
  }
  _destinationField->setEnabled(idle);
  _destinationButton->setEnabled(idle);
  _destinationField->setText(_destination.value_or(QStringLiteral("超分后图片存放在哪")));
  _destinationField->setStyleSheet(
      QStringLiteral("QPushButton { text-align: left; padding: 0 8px; min-height: 32px; border-radius: 4px;"
                     " background: #333; color: %1; }")
          .arg(_destination ? QStringLiteral("white") : QStringLiteral("rgba(255,255,255,90)")));
  switch (_run->state()) {
    case SuperResolutionRunState::Idle:
      _start->setEnabled(!_photos.isEmpty());
      _runStack->setCurrentIndex(0);
      break;
    case SuperResolutionRunState::Running: {
      // The fraction becomes a percentage held within the bar's range: 0.374 shows as 37, and 1.02
      // would show as 100.
      const double percent = std::max(0.0, std::min(100.0, _run->progress() * 100));
      _bar->setValue(static_cast<int>(std::lround(percent)));
      const QString text = _run->progressText();
      _progressText->setText(text.isEmpty() ? QStringLiteral("正在处理...") : text);
      _runStack->setCurrentIndex(1);
      break;
    }
    case SuperResolutionRunState::Finished:
      _runStack->setCurrentIndex(2);
      break;
  }
}

// Called on each redraw without photos, so the area follows the readiness state. Tasks started
// from inside it are kept by the page like those of its own buttons.
void SuperResolutionPage::_rebuildEmptyArea() {
  replaceSingleModelEmptyArea(
      _emptyArea, _emptyHolder,
      SingleModelEmptyAreaParts{.readiness = *_readiness,
                                .downloads = _deps.services.downloads,
                                .imports = *_imports,
                                .keep = [this](QCoro::Task<> task) { _keep(std::move(task)); }},
      SingleModelEmptyAreaSpec{
          .downloadKey = kDownloadKey,
          .importHint = QStringLiteral("点击导入需要超分的照片（jpg,png）"),
          .firstUseMessage = QStringLiteral("首次使用图像超分需下载模型文件"),
          .downloadInDialog = {},
      });
}

// Signal handlers cannot await, so the coroutines they start are held in _tasks.
void SuperResolutionPage::_keep(QCoro::Task<> task) { _tasks.keep(std::move(task)); }

void SuperResolutionPage::_notify(InfoBarSeverity severity, const QString& title, const QString& text) {
  showSingleModelInfoBar(*_deps.services.view, severity, title, text);
}

// The flag is copied into the coroutine because the page may be destroyed while the picker is
// open; after the wait the copy is tested, not a member.
QCoro::Task<std::optional<QString>> SuperResolutionPage::_askFolder() {
  const std::shared_ptr<bool> alive = _alive;
  auto picking = _deps.services.pickers.pickFolder();
  std::optional<QString> folder = co_await picking;
  if (!*alive || !folder || folder->isEmpty()) co_return std::nullopt;
  co_return folder;
}

void SuperResolutionPage::_accept(const QStringList& paths, SingleModelImportKind kind) {
  if (kind == SingleModelImportKind::Replace) {
    _photos = paths;
  } else {
    for (const QString& path : paths) {
      // The test runs against the growing list, so a path that occurs twice within one drop is
      // also added once.
      if (kind == SingleModelImportKind::PickedFiles || !_photos.contains(path)) _photos.append(path);
    }
  }
  _redraw();
}

// A cancelled choice leaves the earlier destination as it was. A folder is returned only while the
// page is alive, so the members may be used after the check.
QCoro::Task<> SuperResolutionPage::_selectDestination() {
  auto asking = _askFolder();
  const std::optional<QString> folder = co_await asking;
  if (!folder) co_return;
  // Results go into a subfolder of the chosen folder: D:/out becomes D:/out/超分结果.
  _destination = *folder + QStringLiteral("/") + kResultFolder;
  _redraw();
}

// The state test turns away a second start while a run is in work or its result is still shown. A
// missing destination gets a warning, as the start button is enabled by the photos alone.
QCoro::Task<> SuperResolutionPage::_startRun() {
  if (_run->state() != SuperResolutionRunState::Idle || _photos.isEmpty()) co_return;
  if (!_destination) {
    _notify(InfoBarSeverity::Warning, {}, QStringLiteral("您还未选择导出位置"));
    co_return;
  }
  auto running = _run->start(_photos, *_destination, _scale);
  co_await running;
}

void SuperResolutionPage::_remove(const QString& path) {
  if (_run->state() != SuperResolutionRunState::Idle) return;
  // Drops each entry with this path, should it be listed more than once.
  _photos.removeAll(path);
  _redraw();
}

// Asks only while a run is in work; otherwise the dialog closes at once. The page may disappear
// while the question is open, so self is tested first, and a refusal leaves the run going.
QCoro::Task<> SuperResolutionPage::requestClose() {
  const QPointer<SuperResolutionPage> self(this);
  if (!_photos.isEmpty() && _run->state() == SuperResolutionRunState::Running) {
    auto asking = askSingleModelClose(this, QStringLiteral("关闭后将停止超分"));
    const bool confirmed = co_await asking;
    if (!self || !confirmed) co_return;
    _run->cancel();
  }
  DialogRoute::finishOf(this);
}

// The unparented page is owned by the frame, and the frame passes to the route. The returned
// QPointer becomes null when the dialog destroys the page.
QPointer<SuperResolutionPage> openSuperResolutionDialog(QWidget* context, SuperResolutionPageDeps deps) {
  if (!context || !context->window()) return nullptr;
  auto* page = new SuperResolutionPage(std::move(deps));
  auto frame = std::make_unique<SuperResolutionDialogFrame>(context->window(), page);
  const QPointer<DialogRoute> route = DialogRoute::open(context, std::move(frame),
                                                        DialogOptions{.barrierDismissible = false, .dismissWithEsc = true});
  // The frame was handed over together with the page, so the raw page pointer must not be used
  // when no route was opened.
  if (!route) return nullptr;
  return page;
}
