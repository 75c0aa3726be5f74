/*
 * Runs the closed-eye check page: photos are imported, checked, corrected by hand and exported,
 * all on the one list _photos that the run and the viewer share. Helpers report back through
 * callbacks into _redraw, which derives the view from that list, the run's phase, the filter, the
 * strictness and the export folder. Slow steps are coroutines handed to _keep; after a wait they
 * test that the page still exists before touching its members again. The constructor fills in
 * missing dependencies, then makes the helpers, then the widgets, because each stage uses the one
 * before it.
 */
#include "page/eye_detection/eye_detection_page.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "bridge_client/engine_image_tools_api.h"
#include "page/component/common/decoded_image_cache.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/common/reveal_or_say.h"
#include "page/component/common/view_util_dialogs.h"
#include "page/component/common/view_util_loading.h"
#include "page/component/common/view_util_system.h"
#include "page/component/model_download/single_model_empty_area.h"
#include "page/component/model_download/single_model_imports.h"
#include "page/component/model_download/single_model_readiness.h"
#include "page/eye_detection/eye_closed_strictness_strip.h"
#include "page/eye_detection/eye_detection_export.h"
#include "page/eye_detection/eye_detection_gallery.h"
#include "page/eye_detection/eye_detection_photo_grid.h"
#include "page/eye_detection/eye_detection_run.h"
#include "routes/topmost_route.h"
#include "service/native/ai_engine_error.h"

namespace {

// The readiness check and the empty area must both use this key, or they would speak of different
// downloads.
const QString kEyeDownloadKey = QStringLiteral("eye_detection");
const QString kEyeTitle = QStringLiteral("闭眼检测");
const QString kGreen = QStringLiteral("#00E64B");

QLabel* eyeLabel(const QString& text, const QString& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Without this QLabel guesses the format, and a text that looks like markup would be rendered
  // instead of shown as it is.
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(style);
  return label;
}

QPushButton* eyeWideButton(const QString& text, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setFixedHeight(40);
  button->setCursor(Qt::PointingHandCursor);
  // The disabled look is spelled out because _redraw switches the start and export buttons off
  // when there is nothing to work on.
  button->setStyleSheet(QStringLiteral("QPushButton { background: #2f7cf6; color: white; border-radius: 6px; }"
                                       "QPushButton:disabled { background: #3a3a3a; color: rgba(255,255,255,90); }"));
  return button;
}

// Runs the step and forgets its failure.
QCoro::Task<> eyeIgnoringFailure(std::function<QCoro::Task<>()> step) {
  // The step is called inside the try, so an exception thrown before it returns its task is
  // dropped as well as one that arrives during the wait. Only types derived from std::exception
  // are caught.
  try {
    auto running = step();
    co_await running;
  } catch (const std::exception&) {
  }
}

}  // namespace

// The order in the body matters: _imports takes *_readiness, and the first _redraw needs the run
// for its phase and all widgets in place. The entry check starts last because it can call back
// into _redraw.
EyeDetectionPage::EyeDetectionPage(EyeDetectionPageDeps deps, QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)) {
  setObjectName(QStringLiteral("eyeDetectionPage"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#eyeDetectionPage { background: #1e1e1e; }"));
  // Absent callbacks and objects are replaced here, before the helpers copy them; a default set
  // later would not reach a helper already made.
  if (!_deps.isTopmost) _deps.isTopmost = [](const QWidget* view) { return isViewOnTopmostRoute(view, nullptr); };
  _deps.pickers = withSystemFilePickers(std::move(_deps.pickers));
  if (!_deps.view) _deps.view = std::make_shared<OverlayViewUtil>(this, _deps.clock);
  if (!_deps.readPixelSize) _deps.readPixelSize = EngineImageTools::getImagePixelSize;
  if (!_deps.exportCopy) _deps.exportCopy = eyeExportCopy;
  if (!_deps.openFolder) _deps.openFolder = &ViewUtilSystem::showFolder;
  // The grid and the viewer go through this one pointer whoever owns the cache; _ownImages stays
  // empty when the caller supplied one.
  if (!_deps.images) {
    _ownImages = std::make_unique<DecodedImageCache>();
    _deps.images = _ownImages.get();
  }
  _readiness = std::make_unique<SingleModelReadiness>(SingleModelReadinessDeps{
      .downloads = _deps.downloads,
      .downloadKey = [] { return kEyeDownloadKey; },
      .check = [this] { return _deps.service.checkEyeDetectionModels(); },
      .load = [this] { return _deps.service.ensureModelLoaded(); },
      .redraw = [this] { _redraw(); },
  });
  _imports = std::make_unique<SingleModelImports>(SingleModelImportsDeps{
      .readiness = *_readiness,
      .pickers = _deps.pickers,
      .notify = [this](InfoBarSeverity severity, const QString& title, const QString& text) { _notify(severity, title, text); },
      .accept = [this](const QStringList& paths, SingleModelImportKind) { _append(paths); },
      .nothingFound = QStringLiteral("未找到任何图片文件"),
      .typeGroup = QStringLiteral("Images"),
      .folderLoading = QStringLiteral("正在加载图片..."),
  });
  // The run gets _photos itself and not a snapshot: the list is still empty here, and verdicts
  // have to land where _redraw counts them.
  _run = std::make_unique<EyeDetectionRun>(EyeDetectionRunEnv{
      .service = _deps.service,
      .telemetry = _deps.telemetry,
      .clock = _deps.clock,
      .photos = _photos,
      .modelsComplete = [this] { return _readiness->recheck(); },
      .infoBar = [this](InfoBarSeverity severity, const QString& title, const QString& text) { _notify(severity, title, text); },
      .redraw = [this] { _redraw(); },
      .debugLog = [](const QString& line) { qDebug().noquote() << line; },
      .trackEngineError = _deps.trackEngineError,
  });
  // The info bar hook captures the shared view and not the page, so the view stays alive as long
  // as the exporter holds the hook.
  _exporter = std::make_unique<EyeDetectionExport>(EyeDetectionExportEnv{
      .clock = _deps.clock,
      .copy = _deps.exportCopy,
      .infoBar = [view = _deps.view](InfoBarSeverity severity, const QString& title, const QString& text) {
        showSingleModelInfoBar(*view, severity, title, text);
      },
      .debugLog = [](const QString& line) { qDebug().noquote() << line; },
      .showOverlay = [](const QString& message) {
        ViewUtilLoading::acquire(LoadingAcquireOptions{.message = message, .onCancel = {}, .progress = std::nullopt});
      },
      .updateOverlay = [](const QString& message) { ViewUtilLoading::setMessage(message); },
      .releaseOverlay = [] {
        // The overlay is counted, so the release is skipped at zero and a call without a matching
        // acquire does nothing.
        if (ViewUtilLoading::referenceCount() > 0) ViewUtilLoading::release();
      },
      .openFolder =
          [open = _deps.openFolder, say = revealSayOn(_deps.view), tasks = this](const QString& folder) {
            tasks->_keep(openFolderOrSay(tasks, say, folder, open));
          },
  });

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(_buildLeft(), 1);
  row->addWidget(_buildSidePanel());
  // Draws once by hand, so the page is complete before the entry check has answered.
  _redraw();
  _entry = _readiness->enter();
}

// The flag falls first: coroutines hold their own copy of the shared pointer and stop at their
// next test, and a redraw set off by cancel() returns at once instead of touching the widgets.
EyeDetectionPage::~EyeDetectionPage() {
  *_alive = false;
  _run->cancel();
}

QCoro::Task<> EyeDetectionPage::started() {
  // Awaits the stored task in place, so the page goes on owning it.
  if (_entry) co_await *_entry;
}

EyeDetectionPhase EyeDetectionPage::phase() const { return _run->phase(); }

// _redraw dereferences the result without a test, so a new filter value needs a case here; null is
// reached only by a value outside the three.
QRadioButton* EyeDetectionPage::filterButton(EyePhotoFilter filter) const {
  switch (filter) {
    case EyePhotoFilter::All:
      return _filterAll;
    case EyePhotoFilter::Open:
      return _filterOpen;
    case EyePhotoFilter::Closed:
      return _filterClosed;
  }
  return nullptr;
}

// The caption is the key and must match the text given to addInfoRow exactly; any other text gives
// null.
QLabel* EyeDetectionPage::infoValue(const QString& label) const {
  if (label == QStringLiteral("照片总数")) return _totalValue;
  if (label == QStringLiteral("已检测")) return _detectedValue;
  if (label == QStringLiteral("闭眼")) return _closedValue;
  if (label == QStringLiteral("正常")) return _normalValue;
  return nullptr;
}

QWidget* EyeDetectionPage::_buildLeft() {
  auto* left = new QWidget(this);
  auto* column = new QVBoxLayout(left);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(12);
  column->addWidget(eyeLabel(kEyeTitle, QStringLiteral("color: white; font-size: 18pt; font-weight: 600;"), left));

  _filterRow = new QWidget(left);
  auto* filters = new QHBoxLayout(_filterRow);
  filters->setContentsMargins(0, 0, 0, 0);
  // The group makes the three buttons exclusive; the row is its parent and deletes it.
  auto* group = new QButtonGroup(_filterRow);
  _filterAll = new QRadioButton(QStringLiteral("全部"), _filterRow);
  _filterOpen = new QRadioButton(QStringLiteral("睁眼"), _filterRow);
  _filterClosed = new QRadioButton(QStringLiteral("闭眼"), _filterRow);
  for (QRadioButton* button : {_filterAll, _filterOpen, _filterClosed}) {
    button->setStyleSheet(QStringLiteral("color: white;"));
    button->setCursor(Qt::PointingHandCursor);
    group->addButton(button);
    filters->addWidget(button);
  }
  filters->addStretch(1);
  // buttonClicked reports clicks but not setChecked, so _redraw can set the checked button without
  // coming back here.
  connect(group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
    _filter = button == _filterOpen ? EyePhotoFilter::Open
              : button == _filterClosed ? EyePhotoFilter::Closed
                                        : EyePhotoFilter::All;
    _redraw();
  });
  column->addWidget(_filterRow);
  column->addWidget(eyeLabel(QStringLiteral("自动检测照片中是否有人物闭眼，支持批量处理"),
                             QStringLiteral("color: rgba(255,255,255,140); font-size: 12px;"), left));

  // _redraw picks between two widgets here: the holder while the list is empty, the grid
  // otherwise.
  _leftStack = new QStackedWidget(left);
  _emptyHolder = new QWidget(_leftStack);
  auto* holderLayout = new QVBoxLayout(_emptyHolder);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  // The hooks deliver positions in _photos, not positions among the filtered photos; _remove,
  // _menuOf and _openGallery use them on the list directly.
  _grid = new EyeDetectionPhotoGrid(_photos, *_deps.images,
                                    EyeDetectionPhotoGridHooks{
                                        .open = [this](int index) { _openGallery(index); },
                                        .remove = [this](int index) { _remove(index); },
                                        .menu = [this](int index) { return _menuOf(index); },
                                    },
                                    _deps.clock, _leftStack);
  _leftStack->addWidget(_emptyHolder);
  _leftStack->addWidget(_grid);

  // The target takes the stack's place in the column, so it spans both the empty area and the
  // grid.
  auto* target = singleModelDropTarget(_leftStack, *_imports, _alive, _deps.isTopmost, left);
  column->addWidget(target, 1);
  return left;
}

QWidget* EyeDetectionPage::_buildSidePanel() {
  // Set by singleModelSidePanel through its last argument; the widgets below need it as their
  // parent.
  QWidget* panel = nullptr;
  QVBoxLayout* column = singleModelSidePanel(this, kSidePanelWidth, panel);
  column->setContentsMargins(20, 0, 20, 20);
  column->setSpacing(12);

  auto* closeStrip = new QHBoxLayout;
  closeStrip->addStretch(1);
  _close = new QPushButton(QStringLiteral("✕"), panel);
  _close->setObjectName(QStringLiteral("closeButton"));
  _close->setFixedSize(42, 42);
  _close->setCursor(Qt::PointingHandCursor);
  _close->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; font-size: 16px; }"
                                       "QPushButton:hover { background: rgba(255,255,255,30); }"));
  connect(_close, &QPushButton::clicked, this, [this] { _keep(requestClose()); });
  closeStrip->addWidget(_close);
  column->addLayout(closeStrip);

  // Gives back the row with its value label, so the caller can hide the whole line as well as set
  // the number. The caption doubles as the label's object name.
  const auto addInfoRow = [&](const QString& label, const QString& colour) {
    auto* row = new QWidget(panel);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(eyeLabel(label, QStringLiteral("color: white; font-size: 12pt;"), row));
    line->addStretch(1);
    QLabel* value = eyeLabel({}, QStringLiteral("color: %1; font-size: 12pt;").arg(colour), row);
    value->setObjectName(label);
    line->addWidget(value);
    column->addWidget(row);
    return std::pair{row, value};
  };
  // The total stays out of _runRows, so it remains visible in the Idle phase while the other three
  // rows are hidden.
  _totalValue = addInfoRow(QStringLiteral("照片总数"), QStringLiteral("#cccccc")).second;
  // Each tuple carries the address of a member, so the loop builds the row and stores its label in
  // one go.
  for (const auto& [label, colour, value] :
       {std::tuple{QStringLiteral("已检测"), QStringLiteral("#cccccc"), &_detectedValue},
        std::tuple{QStringLiteral("闭眼"), QStringLiteral("#cccccc"), &_closedValue},
        std::tuple{QStringLiteral("正常"), kGreen, &_normalValue}}) {
    auto [row, shown] = addInfoRow(label, colour);
    *value = shown;
    _runRows.append(row);
  }
  column->addStretch(1);

  _runStack = new QStackedWidget(panel);
  auto* idle = new QWidget(_runStack);
  auto* idleColumn = new QVBoxLayout(idle);
  idleColumn->setContentsMargins(0, 0, 0, 0);
  idleColumn->setSpacing(16);
  // A choice is only stored; _redraw sets it on the strip again while Idle, and _startDetection
  // hands it to the run.
  _strip = new EyeClosedStrictnessStrip([this](EyeClosedStrictness strictness) { _strictness = strictness; }, idle);
  idleColumn->addWidget(_strip);
  _start = eyeWideButton(QStringLiteral("开始检测"), QStringLiteral("startButton"), idle);
  connect(_start, &QPushButton::clicked, this, [this] { _keep(_startDetection()); });
  idleColumn->addWidget(_start);

  auto* progress = new QWidget(_runStack);
  auto* progressColumn = new QVBoxLayout(progress);
  progressColumn->setContentsMargins(0, 0, 0, 0);
  _bar = new QProgressBar(progress);
  // Whole percent; _redraw converts the run's fraction to this range.
  _bar->setRange(0, 100);
  _bar->setTextVisible(false);
  _bar->setFixedHeight(6);
  _bar->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(255,255,255,26); border: none; border-radius: 3px; }"
                                     "QProgressBar::chunk { background: #2f7cf6; border-radius: 3px; }"));
  _progressText = eyeLabel({}, QStringLiteral("color: rgba(255,255,255,178); font-size: 12pt;"), progress);
  _progressText->setObjectName(QStringLiteral("progressText"));
  progressColumn->addWidget(_bar);
  progressColumn->addWidget(_progressText);

  // The order of these three calls is fixed, because _redraw selects by index: 0 for Idle, 1 for
  // Running, 2 for Finished.
  _runStack->addWidget(idle);
  _runStack->addWidget(progress);
  _runStack->addWidget(_buildExportSection(_runStack));
  column->addWidget(_runStack);
  return panel;
}

// The field and the export button get no text here; _redraw fills them in the Finished phase, when
// the folder and the count matter.
QWidget* EyeDetectionPage::_buildExportSection(QWidget* parent) {
  auto* section = new QWidget(parent);
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto* line = new QFrame(section);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,77);"));
  column->addWidget(line);
  column->addWidget(eyeLabel(QStringLiteral("导出位置"), QStringLiteral("color: white; font-size: 13px;"), section));
  auto* fieldRow = new QHBoxLayout;
  _exportField = new QPushButton(section);
  _exportField->setObjectName(QStringLiteral("exportField"));
  _exportField->setFixedHeight(30);
  _exportField->setCursor(Qt::PointingHandCursor);
  _exportFolderButton = new QPushButton(section);
  _exportFolderButton->setObjectName(QStringLiteral("exportFolderButton"));
  _exportFolderButton->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
  _exportFolderButton->setFixedSize(30, 30);
  // The field is a button and not an input, so a path cannot be typed: both open the same folder
  // chooser.
  for (QPushButton* button : {_exportField, _exportFolderButton})
    connect(button, &QPushButton::clicked, this, [this] { _keep(_selectDesPath()); });
  fieldRow->addWidget(_exportField, 1);
  fieldRow->addWidget(_exportFolderButton);
  column->addLayout(fieldRow);
  _export = eyeWideButton({}, QStringLiteral("exportButton"), section);
  connect(_export, &QPushButton::clicked, this, [this] { _keep(_exportNormalPhotos()); });
  column->addWidget(_export);
  return section;
}

// Brings the widgets in line with the present state, so a caller changes the state and then calls
// this without knowing which parts are affected.
void EyeDetectionPage::_redraw() {
  if (!*_alive) return;
  const EyeDetectionPhase phase = _run->phase();
  const EyePhotoCounts counts = countEyePhotos(_photos);
  // An open viewer covers the page, so it has to be told as well when the run or a correction
  // changes a photo.
  if (_gallery) _gallery->refresh();
  _filterRow->setVisible(phase != EyeDetectionPhase::Idle);
  // Needed because the filter also changes without a click: _startDetection sets it back to All.
  filterButton(_filter)->setChecked(true);
  if (_photos.empty()) {
    _rebuildEmptyArea();
    _leftStack->setCurrentWidget(_emptyHolder);
  } else {
    _grid->setShown(visibleEyePhotos(_photos, phase, _filter), phase == EyeDetectionPhase::Idle);
    _leftStack->setCurrentWidget(_grid);
  }
  _totalValue->setText(QString::number(counts.total));
  _detectedValue->setText(QString::number(counts.detected));
  _closedValue->setText(QString::number(counts.closed));
  _normalValue->setText(QString::number(counts.normal));
  for (QWidget* row : _runRows) row->setVisible(phase != EyeDetectionPhase::Idle);
  switch (phase) {
    case EyeDetectionPhase::Idle:
      _strip->setChosen(_strictness);
      _start->setEnabled(!_photos.empty());
      _runStack->setCurrentIndex(0);
      break;
    case EyeDetectionPhase::Running: {
      // The run reports a fraction: 0.426 becomes 42.6 and is rounded to 43. The clamp keeps
      // values outside 0 to 1 within the bar's range.
      const double percent = std::clamp(_run->progress() * 100, 0.0, 100.0);
      _bar->setValue(int(std::lround(percent)));
      const QString text = _run->progressText();
      _progressText->setText(text.isEmpty() ? QStringLiteral("正在检测...") : text);
      _runStack->setCurrentIndex(1);
      break;
    }
    case EyeDetectionPhase::Finished:
      // Without a folder the field shows the prompt in a faint colour; with one it shows the path
      // in white.
      _exportField->setText(_exportDir.value_or(QStringLiteral("选择未闭眼照片的导出目录")));
      _exportField->setStyleSheet(
          QStringLiteral("QPushButton { text-align: left; padding: 0 8px; border-radius: 4px; background: #333;"
                         " color: %1; }")
              .arg(_exportDir ? QStringLiteral("white") : QStringLiteral("rgba(255,255,255,77)")));
      _export->setText(QStringLiteral("导出未闭眼照片 (%1 张)").arg(counts.normal));
      // With a count of 0 there is nothing to export, so the button works from one normal photo
      // on.
      _export->setEnabled(counts.normal >= 1);
      _runStack->setCurrentIndex(2);
      break;
  }
}

// Called on each redraw while the list is empty, so the area follows changes in readiness. The old
// _emptyArea is passed in to be replaced inside its holder.
void EyeDetectionPage::_rebuildEmptyArea() {
  replaceSingleModelEmptyArea(
      _emptyArea, _emptyHolder,
      SingleModelEmptyAreaParts{.readiness = *_readiness,
                                .downloads = _deps.downloads,
                                .imports = *_imports,
                                .keep = [this](QCoro::Task<> task) { _keep(std::move(task)); }},
      SingleModelEmptyAreaSpec{
          .downloadKey = kEyeDownloadKey,
          .importHint = QStringLiteral("点击导入需要检测的照片（jpg,png）"),
          .firstUseMessage = QStringLiteral("首次使用闭眼检测需下载模型文件"),
          .downloadInDialog = [this] { _keep(_downloadMissingModels()); },
      });
}

// Click handlers and callbacks cannot await, so they pass their task here and _tasks takes it
// over.
void EyeDetectionPage::_keep(QCoro::Task<> task) { _tasks.keep(std::move(task)); }

void EyeDetectionPage::_notify(InfoBarSeverity severity, const QString& title, const QString& text) {
  showSingleModelInfoBar(*_deps.view, severity, title, text);
}

// The photos appear at once and unreadable ones are marked later. The ids are gathered before the
// photos are moved away, since the added list is of no use afterwards.
void EyeDetectionPage::_append(const QStringList& paths) {
  EyePhotoList added = newEyePhotos(paths, _nextPhotoId);
  std::vector<int> ids;
  for (const EyePhotoState& photo : added) ids.push_back(photo.id);
  _photos.insert(_photos.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  _redraw();
  _keep(_nameUnreadable(std::move(ids)));
}

// Works by id because the list can change during each wait; a photo removed meanwhile is skipped.
// The findings are collected for a single bar, so three bad files give one warning with three
// lines.
QCoro::Task<> EyeDetectionPage::_nameUnreadable(std::vector<int> ids) {
  const QPointer<EyeDetectionPage> alive(this);
  const auto readPixelSize = _deps.readPixelSize;  // the page may go while a size is read
  QStringList named;
  for (const int id : ids) {
    const EyePhotoState* photo = findEyePhoto(_photos, id);
    if (photo == nullptr) continue;
    // Copied out because the pointer into the list may be stale once the wait below is over.
    const QString path = photo->file;
    QString reason;
    try {
      auto reading = readPixelSize(path);
      // QSize counts as empty when either side is zero or less, so 0 x 600 is reported as
      // unreadable even though nothing was thrown.
      if (const QSize size = co_await reading; size.isEmpty()) reason = QStringLiteral("无法读取此文件");
    } catch (const std::exception& error) {
      reason = aiEngineUserMessage(error, {});
    }
    // Reached after success and failure alike, and needed in both cases because _photos is used
    // again from here.
    if (!alive) co_return;
    EyePhotoState* found = findEyePhoto(_photos, id);
    if (reason.isEmpty() || found == nullptr) continue;
    found->unreadable = reason;
    named.append(QFileInfo(path).fileName() + QStringLiteral("：") + reason);
  }
  if (named.isEmpty()) co_return;
  _redraw();
  _notify(InfoBarSeverity::Warning, QStringLiteral("%1 张照片无法读取").arg(named.size()), named.join(u'\n'));
}

void EyeDetectionPage::_remove(int photoIndex) {
  // Photos leave the list only while Idle, so positions do not shift during a check or among its
  // results. Erasing index 2 of 5 moves 3 and 4 down to 2 and 3.
  if (_run->phase() != EyeDetectionPhase::Idle || photoIndex < 0 || photoIndex >= int(_photos.size())) return;
  _photos.erase(_photos.begin() + photoIndex);
  _redraw();
}

std::vector<MenuEntry> EyeDetectionPage::_menuOf(int photoIndex) {
  if (photoIndex < 0 || photoIndex >= int(_photos.size())) return {};
  const EyePhotoState& photo = _photos[std::size_t(photoIndex)];
  const int id = photo.id;
  // The actions keep the photo's id and look it up when pressed, because the list may have changed
  // while the menu was open and an index could then hit another photo. If the photo is gone,
  // nothing happens.
  const auto correct = [this, id](std::optional<bool> verdict) {
    return [this, id, verdict] {
      EyePhotoState* target = findEyePhoto(_photos, id);
      if (!target) return;
      target->manualClosed = verdict;
      _redraw();
    };
  };
  // Exactly one of these two is enabled: the one that would change the verdict now in force.
  std::vector<MenuEntry> entries{
      MenuItem{.text = QStringLiteral("标记为闭眼"), .leading = {}, .trailing = {}, .selected = false,
               .onPressed = correct(true), .enabled = !photo.effectiveClosed()},
      MenuItem{.text = QStringLiteral("标记为未闭眼"), .leading = {}, .trailing = {}, .selected = false,
               .onPressed = correct(false), .enabled = photo.effectiveClosed()},
  };
  // Tests whether a correction exists, not its value, so a photo marked by hand as not closed gets
  // this entry too.
  if (photo.manualClosed) {
    entries.push_back(MenuItem{.text = QStringLiteral("清除人工纠正"), .leading = {}, .trailing = {},
                               .selected = false, .onPressed = correct(std::nullopt), .enabled = true});
  }
  return entries;
}

void EyeDetectionPage::_openGallery(int photoIndex) {
  // The same phase and filter as in _redraw, so the viewer steps through what the grid shows. If
  // photos 1 and 3 of five are visible and 3 is clicked, the list is 1, 3 and initialIndex is 3,
  // the index in _photos, not the position 1.
  const QList<int> visible = visibleEyePhotos(_photos, _run->phase(), _filter);
  // The viewer requires a list that is not empty, and a second one is not opened over the first.
  if (visible.isEmpty() || _gallery) return;
  _gallery = new EyeDetectionGallery(
      EyeDetectionGalleryDeps{
          .photos = _photos,
          .images = *_deps.images,
          .visibleIndices = visible,
          .initialIndex = photoIndex,
          .onToggleClosed =
              [this](int index, bool closed) {
                if (index < 0 || index >= int(_photos.size())) return;
                applyEyeVerdictFromViewer(_photos[std::size_t(index)], closed);
                _redraw();
              },
          .onClose =
              [this] {
                // The viewer calls this from its own event handling, so it is hidden now and
                // deleted later; deleting it here would destroy it under its running code.
                // Clearing the pointer at once keeps _redraw away from it and lets a new viewer
                // open.
                if (!_gallery) return;
                _gallery->hide();
                _gallery->deleteLater();
                _gallery = nullptr;
              },
      },
      this);
  // The viewer is a child outside the layout, so its size is set by hand here and again in
  // resizeEvent.
  _gallery->setGeometry(rect());
  _gallery->raise();
  _gallery->show();
}

void EyeDetectionPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (_gallery) _gallery->setGeometry(rect());
}

// The result is ready only if the files were all present or the download returned true, and the
// recheck then agrees. With no downloadModels callback and files missing, it ends in a redraw
// alone.
QCoro::Task<> EyeDetectionPage::_downloadMissingModels() {
  const std::shared_ptr<bool> alive = _alive;
  const QPointer<EyeDetectionPage> self(this);
  bool ready = false;
  try {
    auto checking = _deps.service.checkEyeDetectionModels();
    const ModelCheckResult check = co_await checking;
    if (!*alive) co_return;
    if (check.allPresent()) {
      ready = true;
    } else if (_deps.downloadModels) {
      auto downloading = _deps.downloadModels(this, kEyeTitle, check.missingFiles);
      const bool downloaded = co_await downloading;
      if (!*alive) co_return;
      ready = downloaded;
    }
  } catch (const std::exception&) {
    // A failed check or download counts as not ready, so the redraw below shows the empty area
    // again without loading the model.
    ready = false;
  }
  // An exception can also arrive after the page has gone, so the flag is tested once more before
  // members are used.
  if (!*alive) co_return;
  if (ready) {
    // Readiness keeps its own state, which the empty area is built from, so it has to look again
    // before the redraw.
    auto rechecking = _readiness->recheck();
    ready = co_await rechecking;
    if (!*alive) co_return;
  }
  _redraw();
  if (ready) _loadInBackground();
}

void EyeDetectionPage::_loadInBackground() {
  // The zero timer lets the current call return to the event loop first, and with the page as
  // context the call is dropped if the page is destroyed before it fires. A failed load shows no
  // message here.
  QTimer::singleShot(0, this, [this] { _keep(eyeIgnoringFailure([this] { return _deps.service.ensureModelLoaded(); })); });
}

QCoro::Task<> EyeDetectionPage::_startDetection() {
  // A start outside Idle or without photos does nothing, so a second click cannot begin another
  // run once the phase has changed.
  if (_run->phase() != EyeDetectionPhase::Idle || _photos.empty()) co_return;
  // Set before the run starts, so the redraws it asks for show the whole list.
  _filter = EyePhotoFilter::All;
  auto running = _run->start(_strictness);
  co_await running;
}

QCoro::Task<> EyeDetectionPage::_selectDesPath() {
  const std::shared_ptr<bool> alive = _alive;
  auto picking = _deps.pickers.pickFolder();
  const std::optional<QString> folder = co_await picking;
  // A cancelled chooser gives no folder, and the earlier choice then stays in force.
  if (!*alive || !folder || folder->isEmpty()) co_return;
  // Choosing D:/out stores D:/out/闭眼检测结果. Only the path is set here; the folder is not created by
  // this step.
  _exportDir = *folder + QStringLiteral("/") + QString::fromUtf8(kResultFolder);
  _redraw();
}

QCoro::Task<> EyeDetectionPage::_exportNormalPhotos() {
  // _exportDir is dereferenced below, so this test must come first.
  if (!_exportDir) {
    _notify(InfoBarSeverity::Warning, {}, QStringLiteral("请先选择导出位置"));
    co_return;
  }
  // The photos are selected at the click, so corrections made until then are already in _photos.
  auto exporting = _exporter->start(exportableEyePhotos(_photos), *_exportDir);
  co_await exporting;
}

// Only a running check asks first; in Idle and Finished the page leaves straight away. A refusal
// leaves the check untouched, and a confirmed close cancels it before leaving.
QCoro::Task<> EyeDetectionPage::requestClose() {
  const QPointer<EyeDetectionPage> self(this);
  if (!_photos.empty() && _run->phase() == EyeDetectionPhase::Running) {
    auto asking = askSingleModelClose(this, QStringLiteral("关闭后将停止检测"));
    const bool confirmed = co_await asking;
    // The page can be destroyed while the question is open, so self is tested before _run is used.
    if (!self || !confirmed) co_return;
    _run->cancel();
  }
  if (self && _deps.leave) _deps.leave();
}
