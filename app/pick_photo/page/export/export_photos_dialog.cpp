/*
 * Builds the photo export dialog and takes it from the user's choices to the running copy. The
 * choices live in the dialog's members, and the widgets are thrown away and built again from them
 * whenever the controller changes or a choice alters what is shown. The export button opens a
 * folder chooser; once a folder comes back, the dialog gathers the photos and the request from its
 * members, closes itself and hands over to ppRunPhotoExport. Both waits for a chooser can outlast
 * the dialog, so the code after them works through a guarded pointer.
 */
#include "pick_photo/page/export/export_photos_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "page/component/common/dialog_route.h"
#include "pick_photo/page/pp_rebuilt_part.h"
#include "pick_photo/controller/pick_photo_controller.h"

namespace {

const QString kOptionStyle = QStringLiteral(
    "QRadioButton, QCheckBox { color: rgba(255, 255, 255, 217); font-size: 14px; spacing: 6px; }"
    "QRadioButton::indicator, QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid rgba(255, 255, 255, 128); "
    "background: transparent; }"
    "QRadioButton::indicator { border-radius: 8px; } QCheckBox::indicator { border-radius: 3px; }"
    "QRadioButton::indicator:checked, QCheckBox::indicator:checked { background: #00E64B; border-color: #00E64B; }");

QLabel* plainLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 178); font-size: 14px;"));
  return label;
}

QWidget* selectedCountBox(int count) {
  auto* box = new QLabel(QStringLiteral("当前已选 <span style=\"color:#00E64B\">%1</span> 张照片").arg(count));
  box->setObjectName(QStringLiteral("ppExportSelectedCount"));
  box->setAlignment(Qt::AlignCenter);
  box->setFixedHeight(60);
  box->setStyleSheet(QStringLiteral("color: white; font-size: 14px; background: #2A2A2D; border-radius: 6px;"));
  return box;
}

}  // namespace

// Tick mode: the exported photos are the controller's selected ones, and the star condition stays
// unused.
ExportPhotosDialog::ExportPhotosDialog(PickPhotoController& controller, PpExportServices services, QWidget* parent)
    : ExportPhotosDialog(controller, std::move(services), false, parent) {}

// The RAW folder starts as the project's own folder, so ticking the RAW box already gives a usable
// request without choosing one. The controller must exist here, though it may go away later:
// _controller is a guarded pointer that the other methods test.
ExportPhotosDialog::ExportPhotosDialog(PickPhotoController& controller, PpExportServices services, bool starMode,
                                       QWidget* parent)
    : QWidget(parent),
      _controller(&controller),
      _services(std::move(services)),
      _starMode(starMode),
      _rawFolder(controller.project().path) {
  setObjectName(QStringLiteral("ppExportPhotosDialog"));
  // Must come before the first click, since _chooseRawFolder and _export call pickFolder without
  // testing whether it is set.
  _services.pickers = withSystemFilePickers(std::move(_services.pickers));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  connect(&controller, &PickPhotoController::changed, this, &ExportPhotosDialog::_rebuild);
  _rebuild();
}

// Evaluated afresh for the count in _buildBody and again in _export, so nothing is cached between
// the two. The pointers are to photos held elsewhere, so callers use them at once and don't keep
// them across a wait. With the controller gone the list is empty, which shows 0 and disables the
// export button.
std::vector<LocalPhoto*> ExportPhotosDialog::_exported() const {
  if (!_controller) return {};
  if (!_starMode) return _controller->selectedPhotoList();
  return _controller->getExportPhotos(_condition.flagFilter, _condition.starCompare, _condition.starValue);
}

// Replaces the whole body under the dialog's layout. Anything that must survive this has to be a
// member, because the widgets' own state is lost.
void ExportPhotosDialog::_rebuild() {
  QWidget* fresh = _buildBody();
  ppReplaceRebuilt(_body, fresh, layout());
}

QWidget* ExportPhotosDialog::_buildBody() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(18);
  column->addWidget(ppExportDialogTitle(QStringLiteral("导出选片")));
  const int count = static_cast<int>(_exported().size());
  if (_starMode) {
    // The callback is called from a widget inside the body that _rebuild replaces, so the old body
    // is swapped out while its signal is still being delivered. The condition is stored first
    // because the new body reads it for both the count and the filter.
    column->addWidget(pickPhotoStarExportFilter(count, _condition, [this](PpStarExportCondition next) {
      _condition = next;
      _rebuild();
    }));
  } else {
    column->addWidget(selectedCountBox(count));
  }
  column->addWidget(_buildOptions());
  column->addStretch(1);
  // The returned task is dropped on purpose: a QCoro task starts at once and carries on to its end
  // without its handle.
  column->addWidget(ppExportDialogButtons(count > 0, [this] { _export(); }));
  return body;
}

QWidget* ExportPhotosDialog::_buildOptions() {
  auto* options = new QWidget;
  options->setStyleSheet(kOptionStyle);
  auto* column = new QVBoxLayout(options);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  // Without a preset the type row is left out, and _useRetouched still goes into the request with
  // the value it has, true from the start.
  if (_controller && _controller->project().presetId.has_value()) {
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(plainLabel(QStringLiteral("照片类型：")));
    auto* group = new QButtonGroup(options);
    for (const bool retouched : {true, false}) {
      auto* choice = new QRadioButton(retouched ? QStringLiteral("初修") : QStringLiteral("原图"));
      choice->setObjectName(retouched ? QStringLiteral("ppExportRetouched") : QStringLiteral("ppExportOriginal"));
      choice->setCursor(Qt::PointingHandCursor);
      choice->setChecked(_useRetouched == retouched);
      group->addButton(choice);
      // A switch fires toggled on both buttons, with false on the one going off; acting on true
      // alone keeps that one from writing its value. No rebuild is needed, since nothing else
      // shown depends on the type.
      connect(choice, &QRadioButton::toggled, this, [this, retouched](bool on) {
        if (on) _useRetouched = retouched;
      });
      typeRow->addWidget(choice);
    }
    typeRow->addStretch(1);
    column->addLayout(typeRow);
  }
  auto* raw = new QCheckBox(QStringLiteral("同时导出同名 Raw 文件"));
  raw->setObjectName(QStringLiteral("ppExportRaw"));
  raw->setCursor(Qt::PointingHandCursor);
  // Set before the connect below. The other way round, a rebuild with _exportRaw true would fire
  // toggled here, which would rebuild again without end.
  raw->setChecked(_exportRaw);
  connect(raw, &QCheckBox::toggled, this, [this](bool on) {
    _exportRaw = on;
    // The folder row exists just while the box is ticked, so the body has to be built again.
    // _rawFolder is kept, and ticking the box again brings the same folder back.
    _rebuild();
  });
  column->addWidget(raw);
  if (_exportRaw) {
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(plainLabel(QStringLiteral("Raw 文件夹：")));
    auto* folder = new QLabel;
    // Folder names are shown literally; with automatic detection a name that looks like markup
    // would be rendered as rich text.
    folder->setTextFormat(Qt::PlainText);
    folder->setObjectName(QStringLiteral("ppExportRawFolder"));
    folder->setStyleSheet(QStringLiteral("color: white; background: #2A2A2D; border-radius: 4px; padding: 6px;"));
    folder->setMinimumWidth(160);
    // Cuts the middle out of a path wider than 220 pixels, so that its start and its last folder
    // stay readable; the tooltip has it whole.
    folder->setText(folder->fontMetrics().elidedText(_rawFolder, Qt::ElideMiddle, 220));
    folder->setToolTip(_rawFolder);
    folderRow->addWidget(folder, 1);
    auto* choose = new QPushButton(QStringLiteral("选择"));
    choose->setObjectName(QStringLiteral("ppExportChooseRaw"));
    choose->setCursor(Qt::PointingHandCursor);
    choose->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #3A3A3D; border: none; border-radius: 4px; padding: 6px 12px; }"));
    connect(choose, &QPushButton::clicked, this, [this] { _chooseRawFolder(); });
    folderRow->addWidget(choose);
    column->addLayout(folderRow);
  }
  return options;
}

// A cancelled chooser or an empty path keeps the former folder. The dialog can be destroyed while
// the chooser is open, so after the wait members are reached through self, and not before self has
// been tested.
QCoro::Task<> ExportPhotosDialog::_chooseRawFolder() {
  QPointer<ExportPhotosDialog> self(this);
  auto choosing = _services.pickers.pickFolder();
  const std::optional<QString> chosen = co_await choosing;
  if (!self || !chosen || chosen->isEmpty()) co_return;
  self->_rawFolder = *chosen;
  self->_rebuild();
}

QCoro::Task<> ExportPhotosDialog::_export() {
  QPointer<ExportPhotosDialog> self(this);
  auto choosing = _services.pickers.pickFolder();
  const std::optional<QString> target = co_await choosing;
  // A cancelled chooser leaves the dialog open.
  if (!self || !target || target->isEmpty()) co_return;
  // Taken after the chooser has closed, so changes made to the pick meanwhile count. The photos'
  // fields are copied here because the copying runs later and on another thread.
  std::vector<PpExportPhoto> photos = ppExportPhotosOf(self->_exported());
  PpExportRequest request{.targetFolder = *target,
                          .useRetouched = self->_useRetouched,
                          .rawFolder = self->_exportRaw && !self->_rawFolder.isEmpty()
                                           ? std::optional<QString>(self->_rawFolder)
                                           : std::nullopt};
  // What the export needs from the dialog is copied before finishOf, since the dialog may be gone
  // after it.
  PpExportServices services = self->_services;
  const QString format = self->_starMode ? QStringLiteral("star_mode") : QStringLiteral("check_mode");
  // Closes the dialog before the copying starts, so that the loading overlay and the closing bar
  // appear without it.
  DialogRoute::finishOf(self);
  auto running = ppRunPhotoExport(std::move(services), std::move(photos), std::move(request), format);
  co_await running;
}

QCoro::Task<> showExportPhotosDialog(QWidget* context, PickPhotoController& controller, PpExportServices services) {
  return ppShowExportDialogOf<ExportPhotosDialog>(context, controller, std::move(services));
}

QCoro::Task<> showStarExportDialog(QWidget* context, PickPhotoController& controller, PpExportServices services) {
  return ppShowExportDialogOf<StarExportDialog>(context, controller, std::move(services));
}
