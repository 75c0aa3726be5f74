/*
 * Builds the batch compression dialog as a view over a controller that holds the files, the
 * settings and the run state. Widgets pass the user's input to the controller; its changed signal
 * calls refresh, which reads the state back into the widgets. The dialog's own record is the file
 * list and running flag last drawn, by which refresh decides whether the photo grid must be built
 * again. Work that waits, such as picking files, the run and the close question, is a coroutine
 * handed to _tasks. showBatchCompressDialog is the way in: it makes a controller and a dialog
 * factory and passes both on.
 */
#include "photo_tools/page/batch_compress_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

#include "page/component/common/app_style.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/view_util_dialogs.h"
#include "photo_tools/controller/pt_photo_files.h"
#include "photo_tools/page/pt_photo_list_area.h"
#include "photo_tools/page/pt_tool_dialog_route.h"

namespace {

// Goes both to the list area and to the cellSide calculation, so the cells are measured with the
// same gap they are laid out with.
constexpr int kCompressCellGap = 6;

// The pattern also accepts an empty text, so the field can be cleared; with six characters the
// largest entry is 999999. The field is the validator's parent and deletes it.
QLineEdit* digitsField(const QString& placeholder, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setPlaceholderText(placeholder);
  field->setMaxLength(6);
  field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), field));
  field->setFixedHeight(36);
  return field;
}

// The click handlers are connected in buildRight; the checked state and the look come from
// styleSegment at each refresh, following the controller's mode.
QPushButton* segment(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setCheckable(true);
  button->setFixedHeight(32);
  return button;
}

// The selected segment is raised with full white text, the other dimmed.
void styleSegment(QPushButton* button, bool selected) {
  button->setChecked(selected);
  button->setStyleSheet(QStringLiteral("border: none; border-radius: 6px; background: %1; color: %2;")
                            .arg(selected ? app_style::styleSheetColour(app_style::kButtonBackground)
                                          : QStringLiteral("transparent"),
                                 app_style::styleSheetColour(selected ? app_style::kText : app_style::kSecondaryText)));
}

// Outside the coroutine: GCC 12 cannot keep QStringLiteral's data (the options' defaults) in a coroutine frame.
ConfirmDialogOptions compressCloseQuestion() {
  ConfirmDialogOptions options;
  options.content = QStringLiteral("未保存的列表将清空");
  return options;
}

}  // namespace

// The order matters: ptDialogFrame fills _header before its close button is connected, and both
// panels must exist before the first refresh, which touches widgets of each. The controller is
// held by reference and must outlive the dialog.
BatchCompressDialog::BatchCompressDialog(BatchCompressToolController& controller, std::shared_ptr<AppClock> clock,
                                         QWidget* parent)
    : QFrame(parent), _controller(controller), _clock(std::move(clock)) {
  QVBoxLayout* column =
      ptDialogFrame(*this, QStringLiteral("ptBatchCompressDialog"), QStringLiteral("批量压缩"), _header);
  ptAddTwoPanels(*column, buildLeft(), buildRight());
  connect(_header.close, &QPushButton::clicked, this, [this] { _tasks.keep(askClose()); });
  connect(&_controller, &BatchCompressToolController::changed, this, &BatchCompressDialog::refresh);
  // The controller keeps this callback, possibly longer than the dialog lives, so it holds a
  // QPointer instead of this. The lambda is no coroutine itself: it hands everything by value to
  // askFarShrink, whose frame then owns the arguments while the question is open.
  _controller.setFarShrinkQuestion([self = QPointer<BatchCompressDialog>(this)](QString title, QString content) {
    return askFarShrink(self, std::move(title), std::move(content));
  });
  // Shows the controller's present state, since changed is emitted for later changes only.
  refresh();
}

QCoro::Task<bool> BatchCompressDialog::askFarShrink(QPointer<BatchCompressDialog> self, QString title, QString content) {
  if (!self) co_return true;  // a run started after its dialog went goes on as it would without the question
  ConfirmDialogOptions options;
  options.content = std::move(content);
  // Not QStringLiteral, because this is a coroutine; see compressCloseQuestion.
  options.confirmText = QString::fromUtf8("仍然压缩");
  options.cancelText = QString::fromUtf8("返回修改");
  options.maxWidth = 520;
  QCoro::Task<bool> asking = ViewUtilDialogs::askConfirmation(self, title, std::move(options));
  co_return co_await std::move(asking);
}

BatchCompressDialog::~BatchCompressDialog() = default;

QSize BatchCompressDialog::sizeHint() const { return ptBoundedSize(this, {1100, 720}, 0.9, 0.9); }

QWidget* BatchCompressDialog::buildLeft() {
  auto* left = new QWidget(this);
  auto* column = new QVBoxLayout(left);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(12);
  _count = new QLabel(left);
  column->addWidget(_count);
  _list = ptPhotoListArea(left, 220, QStringLiteral("点击导入照片（JPG，PNG）"), kCompressCellGap,
                          [this](QStringList photos) { _controller.addFiles(photos); });
  // Resizes of the viewport reach eventFilter, which has the grid built again for the new width.
  _list.viewport->installEventFilter(this);
  connect(_list.emptyAdd, &QPushButton::clicked, this, [this] { _tasks.keep(_controller.pickImages()); });
  column->addWidget(_list.drop, 1);
  return left;
}

// The page for mode 0. Values go from the widgets to the controller as they change; there is no
// apply step.
QWidget* BatchCompressDialog::buildSizeFields(QWidget* parent) {
  auto* fields = new QWidget(parent);
  auto* column = new QVBoxLayout(fields);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  CustomSliderConfig config;
  config.label = QStringLiteral("质量");
  config.min = 1;
  config.max = 100;
  config.value = _controller.quality();
  config.valueFormatter = [](double value) { return QString::number(std::lround(value)); };
  // Text that is not a number gives none instead of a value.
  config.valueParser = [](const QString& text) -> std::optional<double> {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
  };
  config.onChanged = [this](double value) { _controller.setQuality(static_cast<int>(std::lround(value))); };
  // refresh later copies this slider's config and replaces just the value and onChanged, so the
  // label, range, formatter and parser set here last as long as the dialog.
  _quality = new CustomSlider(config, _clock, fields);
  column->addWidget(_quality);
  column->addWidget(ptSecondaryLabel(QStringLiteral("长边上限 (px)"), fields, 13));
  _longEdge = digitsField(QStringLiteral("你期望的长边尺寸"), fields);
  // Text goes one way, from the field to the controller: refresh enables or disables the field but
  // never sets its text, so typing is not disturbed. The target size field works the same way.
  connect(_longEdge, &QLineEdit::textChanged, this, [this](const QString& text) { _controller.setLongEdgeText(text); });
  column->addWidget(_longEdge);
  return fields;
}

// The page for mode 1, with the target size and its unit.
QWidget* BatchCompressDialog::buildTargetFields(QWidget* parent) {
  auto* fields = new QWidget(parent);
  auto* column = new QVBoxLayout(fields);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(ptSecondaryLabel(QStringLiteral("目标体积"), fields, 13));
  auto* row = new QHBoxLayout();
  _targetSize = digitsField(QStringLiteral("你期望的图片体积"), fields);
  connect(_targetSize, &QLineEdit::textChanged, this,
          [this](const QString& text) { _controller.setTargetSizeText(text); });
  _unit = new QComboBox(fields);
  // The index in this list is the unit number the controller gets: 0 for KB, 1 for M.
  _unit->addItems({QStringLiteral("KB"), QStringLiteral("M")});
  _unit->setFixedSize(82, 36);
  // activated fires for the user's choice and not for setCurrentIndex, so the update in refresh
  // does not come back to the controller as a new choice.
  connect(_unit, &QComboBox::activated, this, [this](int unit) { _controller.setTargetSizeUnit(unit); });
  row->addWidget(_targetSize, 1);
  row->addWidget(_unit);
  column->addLayout(row);
  column->addWidget(ptSecondaryLabel(QStringLiteral("将自动选择尺寸/质量，尽量贴近目标体积"), fields));
  return fields;
}

QWidget* BatchCompressDialog::buildRight() {
  auto* right = new QWidget(this);
  right->setFixedWidth(kRightWidth);
  auto* column = new QVBoxLayout(right);
  column->setContentsMargins(20, 16, 20, 20);
  column->setSpacing(12);
  auto* heading = new QLabel(QStringLiteral("参数"), right);
  heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
  column->addWidget(heading);
  auto* modes = new QHBoxLayout();
  _sizeMode = segment(QStringLiteral("按尺寸"), right);
  _fileSizeMode = segment(QStringLiteral("按体积"), right);
  modes->addWidget(_sizeMode);
  modes->addWidget(_fileSizeMode);
  column->addLayout(modes);
  // Mode 0 is by size, mode 1 by file volume. refresh uses the same number as the page index of
  // _modeFields, so the two pages below must be added in this order.
  connect(_sizeMode, &QPushButton::clicked, this, [this] { _controller.setCompressMode(0); });
  connect(_fileSizeMode, &QPushButton::clicked, this, [this] { _controller.setCompressMode(1); });
  _modeFields = new QStackedWidget(right);
  _modeFields->addWidget(buildSizeFields(_modeFields));
  _modeFields->addWidget(buildTargetFields(_modeFields));
  column->addWidget(_modeFields);
  column->addStretch(1);
  column->addWidget(ptDivider(Qt::Horizontal, right));
  auto* outputHeading = new QLabel(QStringLiteral("输出目录"), right);
  outputHeading->setStyleSheet(QStringLiteral("font-weight: 600;"));
  column->addWidget(outputHeading);
  _folder = ptFolderRow(right);
  // The path and the button beside it share this handler, so either one opens the folder choice.
  const auto pick = [this] { _tasks.keep(_controller.pickOutputDirectory()); };
  connect(_folder.path, &QPushButton::clicked, this, pick);
  connect(_folder.pick, &QPushButton::clicked, this, pick);
  column->addWidget(_folder.widget);
  // A resize of the path button also runs refresh, which shows the folder in it again.
  _folder.path->installEventFilter(this);
  const PtProgressBlock block = ptProgressBlock(right);
  _progressBlock = block.widget;
  _progressLine = block.line;
  _progress = block.bar;
  _status = block.status;
  column->addWidget(_progressBlock);
  _start = new PtBusyButton(QStringLiteral("开始压缩"), QStringLiteral("压缩中..."), right);
  ptStylePrimaryButton(*_start, 38);
  connect(_start, &QPushButton::clicked, this, [this] { _tasks.keep(_controller.runBatch()); });
  column->addWidget(_start);
  return right;
}

// Gives nullptr for an index outside the grid. rebuildGrid fills the list anew, so a button got
// here should not be kept past the next refresh.
QPushButton* BatchCompressDialog::removeButton(int index) const {
  return index >= 0 && index < _removeButtons.size() ? _removeButtons.at(index) : nullptr;
}

// Brings all widgets in line with the controller and may be called at any time after construction:
// from the changed signal, from a resize and once from the constructor. While a run is on, it
// locks the inputs and the close button and shows the progress block.
void BatchCompressDialog::refresh() {
  const bool running = _controller.running();
  const int count = static_cast<int>(_controller.files().size());
  _count->setText(QStringLiteral("已选 %1 张").arg(count));
  // Building the grid loads a thumbnail for every photo, so progress updates during a run must not
  // trigger it. The running flag counts too, because the cells' buttons are enabled or disabled
  // when they are built.
  if (_shownFiles != _controller.files() || _shownRunning != running) rebuildGrid();
  _list.showEmpty(count == 0);
  _list.drop->setEnable(!running);
  _header.close->setEnabled(!running);
  styleSegment(_sizeMode, _controller.compressMode() == 0);
  styleSegment(_fileSizeMode, _controller.compressMode() == 1);
  _modeFields->setCurrentIndex(_controller.compressMode());
  _sizeMode->setEnabled(!running);
  _fileSizeMode->setEnabled(!running);
  CustomSliderConfig config = _quality->config();
  config.value = _controller.quality();
  // During a run the slider gets an empty handler, so moving it does not reach the controller;
  // afterwards the handler from buildSizeFields is put back.
  config.onChanged = running ? std::function<void(double)>()
                             : [this](double value) { _controller.setQuality(static_cast<int>(std::lround(value))); };
  _quality->setConfig(config);
  _longEdge->setEnabled(!running);
  _targetSize->setEnabled(!running);
  _unit->setEnabled(!running);
  _unit->setCurrentIndex(_controller.targetSizeUnit());
  _folder.show(_controller.outputDir().value_or(QString()));
  _folder.setEnabled(!running);
  _progressBlock->setVisible(running);
  // The total is the number of files in the list, which the locked inputs here leave as it is
  // during the run.
  _progressLine->setText(QStringLiteral("处理中 %1/%2").arg(_controller.currentIndex()).arg(count));
  _progress->setValue(static_cast<int>(std::lround(_controller.progress())));
  _status->setText(_controller.statusText());
  _start->setBusy(running, count > 0);
}

// Records what it draws before drawing it, so the next refresh finds no difference and leaves the
// grid alone. Old cells and their entries in _removeButtons go together; otherwise removeButton
// would return buttons of the former grid.
void BatchCompressDialog::rebuildGrid() {
  _shownFiles = _controller.files();
  _shownRunning = _controller.running();
  _list.clear();
  _removeButtons.clear();
  // The cell side follows from the list's current width, which is why a resize needs a rebuild and
  // not just a new layout.
  const int side = _list.cellSide(kColumns, kCompressCellGap);
  _gridAdd = new QPushButton(QStringLiteral("+\n添加"), _list.gridHost);
  _gridAdd->setFixedSize(side, side);
  _gridAdd->setEnabled(!_shownRunning);
  _gridAdd->setStyleSheet(QStringLiteral("color: %1;").arg(app_style::styleSheetColour(app_style::kAccentGreen)));
  connect(_gridAdd, &QPushButton::clicked, this, [this] { _tasks.keep(_controller.pickImages()); });
  // The add tile always takes the first place, so the photos start at the second.
  _list.grid->addWidget(_gridAdd, 0, 0);
  for (int index = 0; index < _shownFiles.size(); ++index) {
    const QString& path = _shownFiles.at(index);
    auto* cell = new QWidget(_list.gridHost);
    cell->setFixedWidth(side);
    auto* cellColumn = new QVBoxLayout(cell);
    cellColumn->setContentsMargins(0, 0, 0, 0);
    cellColumn->setSpacing(2);
    auto* picture = new QLabel(cell);
    picture->setPixmap(ptSquareThumbnail(path, side));
    cellColumn->addWidget(picture);
    auto* nameRow = new QHBoxLayout();
    auto* name = ptSecondaryLabel({}, cell, 11);
    // The name is shortened to the cell's width less 22 pixels, which leaves room for the 18-pixel
    // remove button beside it.
    name->setText(name->fontMetrics().elidedText(ptFileName(path), Qt::ElideRight, side - 22));
    auto* remove = new QPushButton(QStringLiteral("✕"), cell);
    remove->setAccessibleName(QStringLiteral("移除"));
    remove->setFixedSize(18, 18);
    remove->setEnabled(!_shownRunning);
    // The captured index is a position in the list as drawn. It stays right because a refresh that
    // finds another list builds all cells again with new indices.
    connect(remove, &QPushButton::clicked, this, [this, index] { _controller.removeAt(index); });
    _removeButtons.append(remove);
    nameRow->addWidget(name, 1);
    nameRow->addWidget(remove);
    cellColumn->addLayout(nameRow);
    // The 1 skips the add tile. With 4 columns, for example, the photo at index 2 has position 3
    // and ends the first row, and index 3 has position 4 and starts the second.
    const int position = index + 1;
    _list.grid->addWidget(cell, position / kColumns, position % kColumns);
  }
}

bool BatchCompressDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && (watched == _list.viewport || watched == _folder.path)) {
    // The emptied record differs from any list with photos, so the refresh below calls
    // rebuildGrid; a resize of the folder path alone leaves the grid as it is.
    if (watched == _list.viewport) _shownFiles.clear();  // the cells follow the width
    refresh();
  }
  // The resize is only observed, not consumed: the watched widget still has to handle it.
  return QFrame::eventFilter(watched, event);
}

// With an empty list there is nothing to lose and the dialog closes without asking; otherwise it
// closes only on a confirmed answer.
QCoro::Task<> BatchCompressDialog::askClose() {
  // The dialog can be destroyed while the question is open, so after the wait the code goes
  // through this pointer and not through this.
  QPointer<BatchCompressDialog> self(this);
  if (_controller.files().isEmpty()) {
    DialogRoute::finishOf(this);
    co_return;
  }
  const bool confirmed =
      co_await ViewUtilDialogs::askConfirmation(this, QString::fromUtf8("确定关闭？"), compressCloseQuestion());
  if (confirmed && self) DialogRoute::finishOf(self);
}


QCoro::Task<> showBatchCompressDialog(QWidget* context, ServiceRegistry& registry, PtToolEnv env,
                                      PtCompressCall compress) {
  // Copied before env is moved into the controller on the next line; afterwards env.clock could no
  // longer be relied on.
  std::shared_ptr<AppClock> clock = env.clock;
  auto fresh = std::make_unique<BatchCompressToolController>(std::move(env), std::move(compress));
  // The factory takes the controller as an argument rather than capturing fresh, which is moved
  // away in the call below. The clock is captured by value, so the factory shares its ownership.
  const auto makeDialog = [clock](BatchCompressToolController& made) {
    return std::unique_ptr<QWidget>(std::make_unique<BatchCompressDialog>(made, clock));
  };
  return ptShowToolDialog<BatchCompressToolController>(context, registry, std::move(fresh), makeDialog);
}
