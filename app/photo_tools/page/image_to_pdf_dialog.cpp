/*
 * Gathers photos in a grid, takes the sort order and the page settings, and starts the PDF export.
 * The dialog stores no setting itself: an input calls a setter of the controller, whose changed
 * signal runs refresh, and refresh writes the controller's values back to the widgets. _shownFiles
 * and _shownExporting record what the grid was built from, so that it is rebuilt only when one of
 * them differs; a resize empties the first to force this. While an export runs, the inputs, the
 * drop target and the close button are disabled.
 */
#include "photo_tools/page/image_to_pdf_dialog.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

#include "page/component/common/app_style.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/popup_placement.h"
#include "page/component/common/view_util_dialogs.h"
#include "photo_tools/controller/pt_photo_files.h"
#include "photo_tools/page/pt_image_preview.h"
#include "photo_tools/page/pt_pdf_thumb_cell.h"
#include "photo_tools/page/pt_photo_list_area.h"
#include "photo_tools/page/pt_tool_dialog_route.h"

namespace {

constexpr int kPdfCellGap = 8;

// Outside the coroutine: GCC 12 cannot keep QStringLiteral's data (the options' defaults) in a coroutine frame.
ConfirmDialogOptions pdfCloseQuestion() {
  ConfirmDialogOptions options;
  options.content = QStringLiteral("列表里的图片只是暂存在本窗口中，关闭后会被清空；若还没导出 PDF，需要重新添加图片。");
  return options;
}

QLabel* pdfFieldLabel(const QString& text, QWidget* parent) { return ptSecondaryLabel(text, parent, 13); }

// The chosen option's label in white, the other in the secondary colour.
void pdfStyleChoice(QRadioButton* button, bool chosen) {
  // setChecked does not emit clicked, the signal the setters hang on, so writing the controller's
  // value back does not call the controller again.
  button->setChecked(chosen);
  button->setStyleSheet(QStringLiteral("color: %1;").arg(
      app_style::styleSheetColour(chosen ? app_style::kText : app_style::kSecondaryText)));
}

}  // namespace

// QMenu closes when the mouse is released over an action. Here an enabled action is triggered and
// the event ends, so the menu stays open and a key and a direction can be chosen in one visit. A
// release over a separator, a disabled action or no action goes to QMenu as usual.
void PtStayOpenMenu::mouseReleaseEvent(QMouseEvent* event) {
  QAction* action = actionAt(event->position().toPoint());
  if (action && action->isEnabled() && !action->isSeparator()) {
    action->trigger();
    return;
  }
  QMenu::mouseReleaseEvent(event);
}

// The controller is held by reference and must outlive the dialog.
ImageToPdfDialog::ImageToPdfDialog(ImageToPdfToolController& controller, QWidget* parent)
    : QFrame(parent), _controller(controller) {
  QVBoxLayout* column =
      ptDialogFrame(*this, QStringLiteral("ptImageToPdfDialog"), QStringLiteral("图片转 PDF"), _header);
  // C++ does not fix which of the two builders runs first, so neither may use widgets that the
  // other creates.
  ptAddTwoPanels(*column, buildLeft(), buildRight());
  buildSortMenu();
  connect(_header.close, &QPushButton::clicked, this, [this] { _tasks.keep(askClose()); });
  connect(&_controller, &ImageToPdfToolController::changed, this, &ImageToPdfDialog::refresh);
  // Needs the sort menu's actions as well as both panels, so it runs after all three builders.
  refresh();
}

ImageToPdfDialog::~ImageToPdfDialog() = default;

QSize ImageToPdfDialog::sizeHint() const { return ptBoundedSize(this, {1100, 720}, 0.9, 0.9); }

QWidget* ImageToPdfDialog::buildLeft() {
  auto* left = new QWidget(this);
  auto* column = new QVBoxLayout(left);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(12);
  auto* toolbar = new QHBoxLayout();
  _count = new QLabel(left);
  _sort = new QPushButton(QStringLiteral("排序"), left);
  _clear = new QPushButton(QStringLiteral("清空"), left);
  _add = new QPushButton(QStringLiteral("添加图片"), left);
  toolbar->addWidget(_count);
  toolbar->addStretch(1);
  for (QPushButton* button : {_sort, _clear, _add}) {
    button->setObjectName(app_style_names::kPlainButton);
    button->setFixedHeight(30);
    toolbar->addWidget(button);
  }
  column->addLayout(toolbar);
  // _sortMenu is still null at this point. The lambda reads it at the click, by which time
  // buildSortMenu has run.
  connect(_sort, &QPushButton::clicked, this,
          [this] { _sortMenu->popup(screenPopupTopLeftAt(*_sort, _sortMenu->sizeHint(), 0)); });
  connect(_clear, &QPushButton::clicked, this, [this] { _controller.clearAll(); });
  connect(_add, &QPushButton::clicked, this, [this] { _tasks.keep(_controller.pickImages()); });
  _list = ptPhotoListArea(left, 200, QStringLiteral("拖拽 JPG / PNG 到此处，或点击添加"), kPdfCellGap,
                          [this](QStringList photos) { _controller.addFiles(photos); });
  // Lets eventFilter see the viewport's resizes, on which the size of the cells depends.
  _list.viewport->installEventFilter(this);
  connect(_list.emptyAdd, &QPushButton::clicked, this, [this] { _tasks.keep(_controller.pickImages()); });
  column->addWidget(_list.drop, 1);
  return left;
}

void ImageToPdfDialog::buildSortMenu() {
  _sortMenu = new PtStayOpenMenu(this);
  auto* keys = new QActionGroup(_sortMenu);
  // The position in this list is the key given to setSortKey and compared in refresh: the third
  // name is key 2. Inserting a name before others would shift their keys.
  const QStringList names{QStringLiteral("默认"), QStringLiteral("文件名"), QStringLiteral("创建时间"),
                          QStringLiteral("修改时间"), QStringLiteral("大小"), QStringLiteral("类型")};
  for (int key = 0; key < names.size(); ++key) {
    QAction* action = _sortMenu->addAction(names.at(key));
    action->setCheckable(true);
    keys->addAction(action);
    // triggered is not emitted by setChecked, so the marks that refresh sets do not sort the list
    // again.
    connect(action, &QAction::triggered, this, [this, key] { _controller.setSortKey(key); });
    _sortKeys.append(action);
  }
  _sortMenu->addSeparator();
  // A second exclusive group, so that one key and one direction can be checked side by side.
  auto* directions = new QActionGroup(_sortMenu);
  _ascending = _sortMenu->addAction(QStringLiteral("递增"));
  _descending = _sortMenu->addAction(QStringLiteral("递减"));
  for (QAction* action : {_ascending, _descending}) {
    action->setCheckable(true);
    directions->addAction(action);
  }
  connect(_ascending, &QAction::triggered, this, [this] { _controller.setSortAscending(true); });
  connect(_descending, &QAction::triggered, this, [this] { _controller.setSortAscending(false); });
}

QWidget* ImageToPdfDialog::buildRight() {
  auto* right = new QWidget(this);
  right->setFixedWidth(kRightWidth);
  auto* column = new QVBoxLayout(right);
  column->setContentsMargins(20, 16, 20, 20);
  column->setSpacing(10);
  auto* heading = new QLabel(QStringLiteral("输出设置"), right);
  heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
  column->addWidget(heading);
  column->addWidget(pdfFieldLabel(QStringLiteral("纸张大小"), right));
  _paper = new QComboBox(right);
  // The order of the items is the number passed to setPaper, and refresh selects by the same
  // number; the margins below work likewise.
  _paper->addItems({QStringLiteral("A4  210×297 mm"), QStringLiteral("A3  297×420 mm"), QStringLiteral("原图尺寸")});
  // activated is emitted only for a choice by the user, not by setCurrentIndex, so refresh can set
  // the box without calling setPaper.
  connect(_paper, &QComboBox::activated, this, [this](int paper) { _controller.setPaper(paper); });
  column->addWidget(_paper);
  column->addWidget(pdfFieldLabel(QStringLiteral("方向"), right));
  auto* orientation = new QHBoxLayout();
  _portrait = new QRadioButton(QStringLiteral("纵向"), right);
  _landscape = new QRadioButton(QStringLiteral("横向"), right);
  orientation->addWidget(_portrait);
  orientation->addWidget(_landscape);
  column->addLayout(orientation);
  // Portrait is 0 and landscape 1, the values refresh compares with.
  connect(_portrait, &QRadioButton::clicked, this, [this] { _controller.setOrientation(0); });
  connect(_landscape, &QRadioButton::clicked, this, [this] { _controller.setOrientation(1); });
  column->addWidget(pdfFieldLabel(QStringLiteral("页面边距"), right));
  _margin = new QComboBox(right);
  _margin->addItems({QStringLiteral("宽边距"), QStringLiteral("窄边距"), QStringLiteral("无边距")});
  connect(_margin, &QComboBox::activated, this, [this](int margin) { _controller.setMargin(margin); });
  column->addWidget(_margin);
  column->addWidget(pdfFieldLabel(QStringLiteral("导出方式"), right));
  auto* mode = new QHBoxLayout();
  _merged = new QRadioButton(QStringLiteral("合并导出"), right);
  _separate = new QRadioButton(QStringLiteral("逐个导出"), right);
  mode->addWidget(_merged);
  mode->addWidget(_separate);
  column->addLayout(mode);
  connect(_merged, &QRadioButton::clicked, this, [this] { _controller.setMergeExport(true); });
  connect(_separate, &QRadioButton::clicked, this, [this] { _controller.setMergeExport(false); });
  // Each pair is a group of its own, so that one choice does not clear the other.
  for (auto [first, second] : {std::pair{_portrait, _landscape}, std::pair{_merged, _separate}}) {
    // Radio buttons with the same parent exclude one another by default, and all four have `right`
    // as theirs.
    auto* group = new QButtonGroup(right);
    group->addButton(first);
    group->addButton(second);
  }
  _progressBlock = new QWidget(right);
  auto* progress = new QVBoxLayout(_progressBlock);
  progress->setContentsMargins(0, 8, 0, 0);
  _progress = new QProgressBar(_progressBlock);
  _progress->setRange(0, 100);
  _progress->setTextVisible(false);
  _progress->setFixedHeight(6);
  _status = ptSecondaryLabel({}, _progressBlock);
  _status->setWordWrap(true);
  // Room for two lines of text; refresh shortens the status to match.
  _status->setMaximumHeight(_status->fontMetrics().lineSpacing() * 2);
  progress->addWidget(_progress);
  progress->addWidget(_status);
  column->addWidget(_progressBlock);
  column->addStretch(1);
  _export = ptPrimaryButton(QStringLiteral("导出"), 40, right);
  connect(_export, &QPushButton::clicked, this, [this] { _tasks.keep(_controller.runExport()); });
  column->addWidget(_export);
  return right;
}

// Returns null for an index outside the grid. The cell should not be kept across a refresh, as
// rebuildGrid fills _cells with new ones.
PtPdfThumbCell* ImageToPdfDialog::cell(int index) const {
  return index >= 0 && index < _cells.size() ? _cells.at(index) : nullptr;
}

void ImageToPdfDialog::refresh() {
  const bool exporting = _controller.exporting();
  const bool empty = _controller.files().isEmpty();
  _count->setText(QStringLiteral("共 %1 张").arg(_controller.files().size()));
  _sort->setEnabled(!exporting && !empty);
  _clear->setEnabled(!exporting && !empty);
  _add->setEnabled(!exporting);
  // The exporting state counts as well as the files, because a cell is told only at its creation
  // whether it can be edited.
  if (_shownFiles != _controller.files() || _shownExporting != exporting) rebuildGrid();
  _list.showEmpty(empty);
  _list.drop->setEnable(!exporting);
  for (int key = 0; key < _sortKeys.size(); ++key) _sortKeys.at(key)->setChecked(key == _controller.sortKey());
  _ascending->setChecked(_controller.sortAscending());
  _descending->setChecked(!_controller.sortAscending());
  _paper->setCurrentIndex(_controller.paper());
  _margin->setCurrentIndex(_controller.margin());
  pdfStyleChoice(_portrait, _controller.orientation() == 0);
  pdfStyleChoice(_landscape, _controller.orientation() == 1);
  pdfStyleChoice(_merged, _controller.mergeExport());
  pdfStyleChoice(_separate, !_controller.mergeExport());
  for (QWidget* input : std::initializer_list<QWidget*>{_paper, _margin, _portrait, _landscape, _merged, _separate})
    input->setEnabled(!exporting);
  _header.close->setEnabled(!exporting);
  _progressBlock->setVisible(exporting);
  // Rounded rather than cut off: 49.6 shows as 50.
  _progress->setValue(static_cast<int>(std::lround(_controller.progress())));
  // The text is cut to twice the label's width, about two wrapped lines: a width of 260 allows 520
  // pixels. The lower bound of 40 leaves 80 pixels while the label is still very narrow.
  _status->setText(_status->fontMetrics().elidedText(_controller.statusText(), Qt::ElideRight,
                                                     std::max(40, _status->width()) * 2));
  _export->setText(exporting ? QStringLiteral("导出中…") : QStringLiteral("导出"));
  _export->setEnabled(!exporting);
}

void ImageToPdfDialog::rebuildGrid() {
  // Both records are taken before the cells are made, so they describe this grid and the next
  // refresh leaves it alone unless something has changed.
  _shownFiles = _controller.files();
  _shownExporting = _controller.exporting();
  _list.clear();
  _cells.clear();
  // The side follows from the viewport's present width, which is why a resize has to rebuild the
  // cells.
  const int side = _list.cellSide(kColumns, kPdfCellGap);
  for (int index = 0; index < _shownFiles.size(); ++index) {
    const QString path = _shownFiles.at(index);
    // Removing goes by index, which stays right because a changed file list rebuilds the grid with
    // new indexes. The preview gets its own copy of the path instead, so it does not depend on the
    // position.
    auto* cell = new PtPdfThumbCell(
        path, side, !_shownExporting, [this, index] { _controller.removeAt(index); },
        [this, path] { _tasks.keep(showPreview(path)); }, _list.gridHost);
    _cells.append(cell);
    // Fills row by row: indexes 0 to kColumns - 1 form the first row, and index kColumns starts
    // the second.
    _list.grid->addWidget(cell, index / kColumns, index % kColumns);
  }
}

bool ImageToPdfDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _list.viewport && event->type() == QEvent::Resize) {
    // An empty record differs from any list with photos, so refresh rebuilds the grid. With no
    // photos there are no cells to resize.
    _shownFiles.clear();  // the cells follow the width
    refresh();
  }
  // The event is passed on, so the viewport still handles its own resize.
  return QFrame::eventFilter(watched, event);
}

QCoro::Task<> ImageToPdfDialog::askClose() {
  QPointer<ImageToPdfDialog> self(this);
  // With no photos there is nothing to lose, so the dialog closes without a question.
  if (_controller.files().isEmpty()) {
    DialogRoute::finishOf(this);
    co_return;
  }
  // The title is made by fromUtf8 at run time, as this is a coroutine and pdfCloseQuestion's
  // reason against QStringLiteral holds here too.
  const bool confirmed =
      co_await ViewUtilDialogs::askConfirmation(this, QString::fromUtf8("关闭「图片转 PDF」？"), pdfCloseQuestion());
  // The dialog may be gone by the time the question is answered, so `self` is tested and passed on
  // instead of `this`.
  if (confirmed && self) DialogRoute::finishOf(self);
}

// The path is taken by value: a rebuild of the grid during the preview drops the cell whose
// callback held the string.
QCoro::Task<> ImageToPdfDialog::showPreview(QString path) {
  DialogOptions options;
  // Black at an alpha of 122 out of 255, so a little over half of the dialog's brightness still
  // shows behind the preview.
  options.barrierColor = QColor(0, 0, 0, 122);
  co_await showMyDialog(this, std::make_unique<PtImagePreview>(path, this), options);
}


// Not a coroutine itself: it returns the task of ptShowToolDialog. The new controller is moved
// into that call, while the dialog made from it gets only a reference.
QCoro::Task<> showImageToPdfDialog(QWidget* context, ServiceRegistry& registry, PtToolEnv env,
                                   PtPdfExportCall exportPdf) {
  auto fresh = std::make_unique<ImageToPdfToolController>(std::move(env), std::move(exportPdf));
  const auto makeDialog = [](ImageToPdfToolController& made) {
    return std::unique_ptr<QWidget>(std::make_unique<ImageToPdfDialog>(made));
  };
  return ptShowToolDialog<ImageToPdfToolController>(context, registry, std::move(fresh), makeDialog);
}
