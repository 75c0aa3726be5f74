/*
 * Wires the model check, the importer, the live preview and the export run together around one
 * photo list, one selected index and one set of options. The parts get callbacks instead of
 * copies, so they read the options as they stand when they ask, and they report back through the
 * redraw, which derives the widgets from the current state. User actions change that state first,
 * reset or reschedule the preview next and redraw last. Asynchronous work is parked in the page's
 * task holder, and a shared alive flag tells work that resumes late whether the page still exists.
 */
#include "page/face_restoration/face_restoration_page.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "bridge_client/engine_image_tools_api.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/common/view_util_dialogs.h"
#include "page/component/common/view_util_loading.h"
#include "page/component/common/view_util_system.h"
#include "page/component/model_download/single_model_empty_area.h"
#include "page/component/model_download/single_model_imports.h"
#include "page/component/model_download/single_model_photo_cell.h"
#include "page/component/model_download/single_model_readiness.h"
#include "page/face_restoration/face_restoration_preview_panel.h"
#include "page/face_restoration/face_restoration_run.h"
#include "routes/topmost_route.h"
#include "service/native/face_restoration_service.h"

namespace {

const QString kResultFolder = QStringLiteral("超清结果");
const QString kTitleStyle = QStringLiteral("color: white; font-size: 14px;");
const QString kGreyStyle = QStringLiteral("color: rgba(255,255,255,120); font-size: 12px;");

// The format is fixed to plain text because a QLabel otherwise guesses, and would render text that
// looks like markup as rich text.
QLabel* plainLabel(const QString& text, const QString& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setStyleSheet(style);
  return label;
}

}  // namespace

// The order matters here. Empty dependencies get their defaults first, because the parts built
// next are handed them. The parts come before the widgets, because the left side dereferences the
// preview and the importer. The widgets come before the first redraw, which uses them without null
// checks.
FaceRestorationPage::FaceRestorationPage(FaceRestorationPageDeps deps, QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)) {
  if (!_deps.services.isTopmost) {
    _deps.services.isTopmost = [](const QWidget* view) { return isViewOnTopmostRoute(view, nullptr); };
  }
  setObjectName(QStringLiteral("faceRestorationPage"));
  // A QWidget subclass paints a style sheet background only with this attribute. The rule below
  // selects by object name, so the background does not spread to the child widgets.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#faceRestorationPage { background: #1e1e1e; }"));
  _deps.services.pickers = withSystemFilePickers(std::move(_deps.services.pickers));
  if (!_deps.services.view) _deps.services.view = std::make_shared<OverlayViewUtil>(this, _deps.services.clock);
  if (!_deps.readPixelSize) _deps.readPixelSize = EngineImageTools::getImagePixelSize;
  if (!_deps.revealFile) {
    // The path travels as a by-value parameter, which lives in the coroutine's own frame. A
    // capture would sit in the temporary lambda and be gone once the coroutine resumes after its
    // first suspension.
    _deps.revealFile = [this](const QString& file) { _keep([](QString path) -> QCoro::Task<> {
                                                     co_await ViewUtilSystem::revealFile(path);
                                                   }(file)); };
  }
  _service = std::make_unique<FaceRestorationService>(_deps.services.engine);
  // Key, check and load look at _options on each call, so toggling the paste option redirects the
  // next check to the other set of models without building a new object.
  _readiness = std::make_unique<SingleModelReadiness>(SingleModelReadinessDeps{
      .downloads = _deps.services.downloads,
      .downloadKey = [this] { return _downloadKey(); },
      .check = [this] { return _service->checkFaceRestorationModels(_options.pasteByFaceShape); },
      .load = [this] { return _service->ensureModelLoaded(_options.pasteByFaceShape); },
      .redraw = [this] { _redraw(); },
  });
  // The preview, like the run below, keeps a reference to the service. The service must therefore
  // be created before them and outlive them, which the member order in the class provides.
  _preview = std::make_unique<FaceRestorationPreview>(FaceRestorationPreviewDeps{
      .service = *_service,
      .readPixelSize = _deps.readPixelSize,
      .currentOptions = [this] { return _options; },
      .devicePixelRatio = [this] { return devicePixelRatioF(); },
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
  // The run owns no widgets: messages, progress and redraws go back through these callbacks. The
  // bool passed to modelsComplete is ignored, since the recheck answers for the options as they
  // stand.
  _run = std::make_unique<FaceRestorationRun>(FaceRestorationRunEnv{
      .service = *_service,
      .telemetry = _deps.services.telemetry,
      .clock = _deps.services.clock,
      .modelsComplete = [this](bool) { return _readiness->recheck(); },
      .infoBar = [this](InfoBarSeverity severity, const QString& title, const QString& text) { _notify(severity, title, text); },
      .redraw = [this] { _redraw(); },
      .debugLog = [](const QString& line) { qDebug().noquote() << line; },
      .showProgress =
          [this](const QString& message) {
            // Remembers that this page took a hold on the loading overlay, whose reference count
            // is shared through static functions, so that releaseProgress gives back just that
            // one.
            _overlayHeld = true;
            return ViewUtilLoading::showLoadingWithProgressBar(message);
          },
      .releaseProgress =
          [this] {
            // The exchange reads and clears the flag in one step, so a second release in a row, or
            // one without a preceding show, returns here and cannot take away a hold that belongs
            // to someone else.
            if (!std::exchange(_overlayHeld, false)) return;
            if (ViewUtilLoading::referenceCount() > 0) ViewUtilLoading::release();
          },
      .revealFile = [this](const QString& file) { _deps.revealFile(file); },
  });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_buildTitleBar());
  auto* body = new QHBoxLayout;
  body->setSpacing(0);
  body->addWidget(_buildLeft(), 1);
  body->addWidget(_buildSidePanel());
  column->addLayout(body, 1);
  _redraw();
  // Entering comes last because the readiness may ask for a redraw, which needs the complete set
  // of widgets. The task is stored so that started() can wait for it.
  _entry = _readiness->enter();
}

FaceRestorationPage::~FaceRestorationPage() {
  *_alive = false;
  _run->cancel();
  keepModelRelease(_deps.services.endWork, _service->releaseEngine());
}

QCoro::Task<> FaceRestorationPage::started() {
  if (_entry) co_await *_entry;
}

// Pasting by face shape needs its own download, so the key follows the option. It has to be asked
// for again after a toggle and not cached.
QString FaceRestorationPage::_downloadKey() const {
  return _options.pasteByFaceShape ? QStringLiteral("face_restoration_parse") : QStringLiteral("face_restoration");
}

// With an empty list _selected is 0, which is not below the size of 0, so the answer is nullopt.
// Callers need no separate check for an empty list.
std::optional<QString> FaceRestorationPage::_selectedPath() const {
  if (_selected < 0 || _selected >= _photos.size()) return std::nullopt;
  return _photos[_selected];
}

QWidget* FaceRestorationPage::_buildTitleBar() {
  auto* bar = new QWidget(this);
  bar->setFixedHeight(44);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(16, 0, 8, 0);
  row->addWidget(plainLabel(QStringLiteral("人脸超清"), QStringLiteral("color: white; font-size: 16px;"), bar));
  row->addStretch(1);
  _export = new QPushButton(QStringLiteral("导出"), bar);
  _export->setObjectName(QStringLiteral("exportButton"));
  _export->setStyleSheet(QStringLiteral("QPushButton { background: #2f7cf6; color: white; border-radius: 4px; padding: 4px 16px; }"));
  // The slot cannot await, so the coroutine is started here and its task handed to _keep. The same
  // pattern serves the other buttons.
  connect(_export, &QPushButton::clicked, this, [this] { _keep(_startExport()); });
  _close = new QPushButton(QStringLiteral("✕"), bar);
  _close->setObjectName(QStringLiteral("closeButton"));
  _close->setFixedSize(32, 32);
  _close->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; font-size: 16px; }"));
  connect(_close, &QPushButton::clicked, this, [this] { _keep(requestClose()); });
  row->addWidget(_export);
  row->addWidget(_close);
  return bar;
}

QWidget* FaceRestorationPage::_buildLeft() {
  _leftStack = new QStackedWidget;
  _emptyHolder = new QWidget(_leftStack);
  (new QVBoxLayout(_emptyHolder))->setContentsMargins(0, 0, 0, 0);
  _content = new QWidget(_leftStack);
  auto* row = new QHBoxLayout(_content);
  row->setContentsMargins(12, 12, 12, 12);
  auto* list = new QVBoxLayout;
  _thumbScroll = new QScrollArea(_content);
  _thumbScroll->setFixedWidth(kThumbnailSide + 20);
  _thumbScroll->setWidgetResizable(true);
  _thumbScroll->setFrameShape(QFrame::NoFrame);
  _thumbScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _thumbColumn = new QWidget;
  _thumbLayout = new QVBoxLayout(_thumbColumn);
  _thumbLayout->setContentsMargins(0, 0, 0, 0);
  _thumbLayout->setSpacing(10);
  // The stretch stays the last item and pushes the thumbnails to the top. _rebuildThumbnails
  // inserts at the photo's index and so always lands in front of it.
  _thumbLayout->addStretch(1);
  _thumbScroll->setWidget(_thumbColumn);
  list->addWidget(_thumbScroll, 1);
  _add = new QPushButton(QStringLiteral("+"), _content);
  _add->setObjectName(QStringLiteral("addButton"));
  _add->setFixedSize(kThumbnailSide, 36);
  // The state is tested again although _redraw disables the button during an export, so the rule
  // does not hang on the button's last drawn state.
  connect(_add, &QPushButton::clicked, this, [this] {
    if (_imports->refuse() || _run->state() == FaceRestorationRunState::Running) return;
    _keep(_imports->pickFiles(QStringLiteral("图片")));
  });
  list->addWidget(_add);
  row->addLayout(list);
  _panel = new FaceRestorationPreviewPanel(*_preview, _content);
  row->addWidget(_panel, 1);
  _leftStack->addWidget(_emptyHolder);
  _leftStack->addWidget(_content);

  // The drop target wraps the whole stack, so photos can be dropped both on the empty area and
  // beside an existing list. It shares _alive to notice that the page has gone.
  return singleModelDropTarget(_leftStack, *_imports, _alive, _deps.services.isTopmost, this);
}

QCheckBox* FaceRestorationPage::_option(const QString& title, const QString& description, QVBoxLayout* column,
                                        QWidget* panel) {
  auto* box = new QCheckBox(title, panel);
  box->setStyleSheet(QStringLiteral("QCheckBox { color: white; } QCheckBox:disabled { color: rgba(255,255,255,90); }"));
  column->addWidget(box);
  column->addWidget(plainLabel(description, kGreyStyle, panel));
  return box;
}

QWidget* FaceRestorationPage::_buildSidePanel() {
  QWidget* panel = nullptr;
  QVBoxLayout* column = singleModelSidePanel(this, kSidePanelWidth, panel);
  column->setContentsMargins(20, 16, 20, 20);
  column->setSpacing(8);
  CustomSliderConfig fidelity;
  fidelity.label = QStringLiteral("保真度");
  fidelity.value = _options.fidelity;
  fidelity.valueFormatter = [](double value) { return QString::number(value, 'f', 2); };
  // Dragging only stores the value; the preview is requested when the drag ends. A drag from 0.50
  // to 0.80 may change the value many times but asks the engine for one preview.
  fidelity.onChanged = [this](double value) { _options.fidelity = value; };
  fidelity.onChangeEnd = [this] { _preview->scheduleReload(_selectedPath()); };
  _fidelity = new CustomSlider(fidelity, _deps.services.clock, panel);
  column->addWidget(_fidelity);
  column->addSpacing(12);
  _centreFace = _option(QStringLiteral("只处理中心人脸"), QStringLiteral("多张脸时只处理最靠近画面中心的一张，其余保持原样"),
                        column, panel);
  // The option is written before the reload is scheduled, because scheduleReload records the
  // current options as the last request.
  connect(_centreFace, &QCheckBox::toggled, this, [this](bool on) {
    _options.onlyCenterFace = on;
    _preview->scheduleReload(_selectedPath());
  });
  column->addSpacing(8);
  _pasteByShape = _option(QStringLiteral("按脸型贴回"), QStringLiteral("只贴皮肤与五官，不含头发；不勾选则整框贴回（含头发）"),
                          column, panel);
  // Unlike the centre face option, this one changes which models are needed, so it goes through a
  // model check before the reload.
  connect(_pasteByShape, &QCheckBox::toggled, this, [this](bool on) { _keep(_setPasteByShape(on)); });
  column->addStretch(1);
  return panel;
}

// Brings the widgets in line with the photos, the selection, the options and the run's state. It
// may be called at any time and repeatedly: it changes none of that state itself, and the preview
// defers its work to a later turn, so a redraw does not call itself.
void FaceRestorationPage::_redraw() {
  if (!*_alive) return;
  const bool running = _run->state() == FaceRestorationRunState::Running;
  _export->setVisible(!_photos.isEmpty() && !running);
  _export->setText(_run->state() == FaceRestorationRunState::Finished ? QStringLiteral("重新导出") : QStringLiteral("导出"));
  _add->setEnabled(!running);
  _centreFace->setEnabled(!running);
  _pasteByShape->setEnabled(!running);
  CustomSliderConfig fidelity = _fidelity->config();
  fidelity.value = _options.fidelity;
  // During an export the slider gets an empty callback, so moving it no longer writes to _options.
  // The value set above comes from _options too, which puts the slider back on the stored fidelity
  // at each redraw.
  fidelity.onChanged = running ? std::function<void(double)>() : [this](double value) { _options.fidelity = value; };
  _fidelity->setConfig(std::move(fidelity));
  // Without photos the panel is not refreshed, so no preview is requested while the empty area is
  // showing.
  if (_photos.isEmpty()) {
    _rebuildEmptyArea();
    _leftStack->setCurrentWidget(_emptyHolder);
    return;
  }
  _rebuildThumbnails();
  _leftStack->setCurrentWidget(_content);
  _panel->refresh(_selectedPath());
}

// The area is given the download key as it is at this moment. It is therefore replaced on each
// redraw without photos, so that toggling the paste option also changes the models it refers to.
void FaceRestorationPage::_rebuildEmptyArea() {
  replaceSingleModelEmptyArea(
      _emptyArea, _emptyHolder,
      SingleModelEmptyAreaParts{.readiness = *_readiness,
                                .downloads = _deps.services.downloads,
                                .imports = *_imports,
                                .keep = [this](QCoro::Task<> task) { _keep(std::move(task)); }},
      SingleModelEmptyAreaSpec{
          .downloadKey = _downloadKey(),
          .importHint = QStringLiteral("点击导入需要超清的照片（jpg,png）"),
          .firstUseMessage = QStringLiteral("首次使用人脸超清需下载模型文件"),
          .downloadInDialog = {},
      });
}

QList<SingleModelPhotoCell*> FaceRestorationPage::thumbnails() const {
  QList<SingleModelPhotoCell*> cells;
  for (int i = 0; i < _thumbLayout->count(); ++i) {
    // The trailing stretch has no widget. Its null pointer passes through qobject_cast as null and
    // is skipped.
    if (auto* cell = qobject_cast<SingleModelPhotoCell*>(_thumbLayout->itemAt(i)->widget())) cells.append(cell);
  }
  return cells;
}

// Reuses the cell of a photo that is still listed, so that its picture need not be decoded again.
// With cells a, b, c and photos a, c, the cells a and c are kept and b is dropped; a then goes
// back in at index 0 and c at index 1.
void FaceRestorationPage::_rebuildThumbnails() {
  QList<SingleModelPhotoCell*> cells = thumbnails();
  QHash<QString, SingleModelPhotoCell*> kept;
  for (SingleModelPhotoCell* cell : cells) {
    _thumbLayout->removeWidget(cell);
    if (_photos.contains(cell->path()) && !kept.contains(cell->path())) {
      kept.insert(cell->path(), cell);
    } else {
      cell->hide();
      // Deletion waits for the event loop because this can run inside the cell's own onRemove
      // callback. Deleting it directly would destroy the object whose code is still running.
      cell->deleteLater();
    }
  }
  const bool idle = _run->state() != FaceRestorationRunState::Running;
  for (int i = 0; i < _photos.size(); ++i) {
    // take() gives a null pointer for an unknown path and removes a known one, so a path that is
    // listed twice cannot put the same cell into the layout twice.
    SingleModelPhotoCell* cell = kept.take(_photos[i]);
    if (!cell) {
      cell = new SingleModelPhotoCell(_photos[i],
                                      SingleModelPhotoCellOptions{
                                          .decodeWidth = 400,
                                          .hoverScale = 1.0,
                                          .onRemove = [this](const QString& path) { _remove(path); },
                                          .onClick = [this](const QString& path) { _select(int(_photos.indexOf(path))); },
                                      },
                                      _thumbColumn);
      cell->setFixedSize(kThumbnailSide, kThumbnailSide);
    }
    _thumbLayout->insertWidget(i, cell);
    cell->show();
    cell->setRemovable(idle);
    cell->setSelected(i == _selected);
  }
}

// Handlers return at once, so their tasks are moved into _tasks, which belongs to the page.
void FaceRestorationPage::_keep(QCoro::Task<> task) { _tasks.keep(std::move(task)); }

void FaceRestorationPage::_notify(InfoBarSeverity severity, const QString& title, const QString& text) {
  showSingleModelInfoBar(*_deps.services.view, severity, title, text);
}

void FaceRestorationPage::_accept(const QStringList& paths, SingleModelImportKind kind) {
  if (kind == SingleModelImportKind::Replace) {
    _replaceAll(paths);
  } else {
    _appendNew(paths);
  }
}

// Skips paths already listed, including repeats within the same import, because the check runs
// against the growing list. Importing a, b, a into an empty list gives a, b. If photos were there
// before, the selection and its preview stay as they are.
void FaceRestorationPage::_appendNew(const QStringList& paths) {
  const bool wasEmpty = _photos.isEmpty();
  for (const QString& path : paths) {
    if (!_photos.contains(path)) _photos.append(path);
  }
  if (wasEmpty && !_photos.isEmpty()) {
    _selected = 0;
    _preview->reset();
  }
  _redraw();
}

// The list is taken over as given, without removing duplicates. An empty one is allowed: index 0
// then selects nothing and the redraw shows the empty area.
void FaceRestorationPage::_replaceAll(const QStringList& paths) {
  _photos = paths;
  _selected = 0;
  _preview->reset();
  _redraw();
}

// Clicking the photo that is already selected passes too: its preview is dropped and requested
// anew.
void FaceRestorationPage::_select(int index) {
  if (index < 0 || index >= _photos.size()) return;
  _selected = index;
  _preview->reset();
  _redraw();
}

void FaceRestorationPage::_remove(const QString& path) {
  // The list stays fixed while an export is running. The cells are also marked as not removable
  // then, but the rule is enforced here.
  if (_run->state() == FaceRestorationRunState::Running) return;
  const int index = int(_photos.indexOf(path));
  if (index < 0) return;
  _photos.removeAt(index);
  if (_photos.isEmpty()) {
    _selected = 0;
  } else {
    // Keeps the same photo selected when an earlier one goes: with index 2 selected, removing
    // index 0 gives 1. Removing the selected photo moves to the one before it, so 2 becomes 1, and
    // removing index 0 while it is selected gives -1, which is raised to 0. Removing a later photo
    // changes nothing.
    const int shifted = _selected >= index ? _selected - 1 : _selected;
    _selected = std::max(0, std::min(shifted, int(_photos.size()) - 1));
  }
  _preview->reset();
  _redraw();
}

// The option is set before the check, because the readiness reads it to decide which models to
// look for. The reload follows the check, and the redraw covers the case without photos, where the
// reload does nothing but the empty area needs the new key.
QCoro::Task<> FaceRestorationPage::_setPasteByShape(bool on) {
  _options.pasteByFaceShape = on;
  auto checking = _readiness->recheck();
  co_await checking;
  _preview->scheduleReload(_selectedPath());
  _redraw();
}

QCoro::Task<> FaceRestorationPage::_startExport() {
  if (_photos.isEmpty() || _run->state() == FaceRestorationRunState::Running) co_return;
  // A copy of the shared flag lives in the coroutine's frame, so it can be read after each wait
  // even when the page, and _alive with it, has been destroyed.
  const std::shared_ptr<bool> alive = _alive;
  auto checking = _readiness->recheck();
  const bool complete = co_await checking;
  if (!*alive) co_return;
  if (!complete) {
    _notify(InfoBarSeverity::Warning, QStringLiteral("提示"), QStringLiteral("请先下载人脸超清模型"));
    co_return;
  }
  auto picking = _deps.services.pickers.pickFolder();
  const std::optional<QString> folder = co_await picking;
  // A cancelled dialog gives no folder or an empty one, and both end the export silently.
  if (!*alive || !folder || folder->isEmpty()) co_return;
  // The result goes into a subfolder: choosing "out" exports to "out/超清结果".
  auto running = _run->start(_photos, *folder + QStringLiteral("/") + kResultFolder, _options);
  co_await running;
}

QCoro::Task<> FaceRestorationPage::requestClose() {
  // The page can be destroyed while the question is open. The guarded pointer turns null then, and
  // it is tested before any member is used.
  const QPointer<FaceRestorationPage> self(this);
  if (!_photos.isEmpty() && _run->state() == FaceRestorationRunState::Running) {
    auto asking = askSingleModelClose(this, QStringLiteral("关闭后将停止处理"));
    const bool confirmed = co_await asking;
    if (!self || !confirmed) co_return;
    // Reached only after a confirmed question. Without a running export the page is left at once,
    // with nothing to cancel.
    _run->cancel();
  }
  if (self && _deps.leave) _deps.leave();
}
