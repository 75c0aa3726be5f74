/*
 * Lets the user set up a person export and starts it on confirmation. showFcExportDialog reads the
 * person count and face maximum, then opens the dialog with a callback that closes it and launches
 * the export. Inside the dialog, handlers write a choice into a member and call _redraw, which
 * carries the state back to the widgets; settings() reads those members and not the widgets. The
 * pickers and database reads are coroutines, so the page, controller or dialog may be gone when an
 * answer arrives; QPointer checks after the awaits guard against that.
 */
#include "face_cluster/page/component/fc_export_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "face_cluster/service/fc_background_tasks.h"
#include "face_cluster/controller/fc_project_detail_controller.h"
#include "face_cluster/data/cluster_repository.h"
#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "face_cluster/page/component/fc_dialog_widgets.h"
#include "face_cluster/page/component/fc_export_dialog_rules.h"
#include "face_cluster/page/component/person_selector_dialog.h"
#include "face_cluster/page/fc_export_start.h"

namespace {

constexpr int kNoticeMaxWidth = 368;

// HexArgb keeps the alpha channel, which the default name() format would drop from the style sheet
// colour.
QString secondaryColour() { return QColor::fromRgba(app_style::kSecondaryText).name(QColor::HexArgb); }

// Zero stands for the unscaled original, so it gets a word instead of a number; 4000 becomes
// "4000px".
QString sizeLabel(std::int64_t size) {
  return size == 0 ? QStringLiteral("原图") : QStringLiteral("%1px").arg(size);
}

}  // namespace

// The inputs are moved into _inputs first, so later initialisers read the member and not the
// parameter. That relies on _inputs being declared ahead of them in the class.
FcExportDialog::FcExportDialog(FcExportDialogInputs inputs, FcDialogServices services, OnConfirm onConfirm,
                               QWidget* parent)
    : ContentDialog(parent),
      _inputs(std::move(inputs)),
      _services(resolvedFcDialogServices(std::move(services))),
      _onConfirm(std::move(onConfirm)),
      _useNamedAvatarAsCover(_inputs.isFileNameAutoNamed),
      _currentMaxFaceCount(_inputs.maxFaceCount),
      _tasks(std::make_unique<FcBackgroundTasks>()) {
  setBody(_buildBody());
  _cancel = fc_dialog_widgets::addDialogButton(*this, QStringLiteral("取消"), app_style_names::kPlainButton);
  _confirm = fc_dialog_widgets::addDialogButton(*this, QStringLiteral("确定"), app_style_names::kFilledButton);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_confirm, &QPushButton::clicked, this, &FcExportDialog::_handleConfirm);
  setBounds(kMaxWidth, std::nullopt);
  // Must come last: _redraw dereferences the widgets made by _buildBody and also _confirm. It also
  // gives the radio rows their initial checks, since building them selects nothing here.
  _redraw();
}

// Defined here because the header only forward-declares FcBackgroundTasks, and the unique_ptr
// needs the complete type to delete it.
FcExportDialog::~FcExportDialog() = default;

// Builds the rows from top to bottom and stores the widgets that change later in members. Those
// are plain pointers: the Qt parent chain under the body owns the widgets.
std::unique_ptr<QWidget> FcExportDialog::_buildBody() {
  auto body = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(body.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  layout->addWidget(_buildTitleRow(body.get()));
  layout->addWidget(fc_dialog_widgets::secondaryLabel(QStringLiteral("选择保存位置"), body.get()));
  layout->addWidget(_buildDirectoryRow(body.get()));
  auto* divider = new QFrame(body.get());
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(QStringLiteral("color: rgba(255,255,255,30);"));
  layout->addWidget(divider);

  // Made without a parent; it gets one when _section adds its heading layout to the section.
  auto* hint = new QLabel(QStringLiteral("ⓘ 若要用墨岚册选片，建议选「需要」"));
  hint->setStyleSheet(fc_dialog_widgets::textStyle(app_style::kAccentGreen, 12));
  const QStringList yesNo{QStringLiteral("需要"), QStringLiteral("不需要")};
  layout->addWidget(_section(body.get(), QStringLiteral("同时导出头像"), yesNo,
                             [this](int chosen) {
                               // Position 0 is "需要". _redraw and avatarsButton use the same order,
                               // so reordering the choices means changing all of them.
                               _exportAvatars = chosen == 0;
                               _redraw();
                             },
                             _avatars, hint));
  _sceneRow = _section(body.get(), QStringLiteral("按场景拆分子文件夹"), yesNo,
                       [this](int chosen) {
                         _splitByScene = chosen == 0;
                         _redraw();
                       },
                       _scenes);
  layout->addWidget(_sceneRow);
  _groupModeRow = _section(body.get(), QStringLiteral("合照导出方式"), {QStringLiteral("跟随人物"), QStringLiteral("单独文件夹")},
                           [this](int chosen) {
                             // Position 0 is FollowPerson, matching the lookup in groupModeButton.
                             _groupPhotoMode = chosen == 0 ? FcExportSettings::GroupPhotoMode::FollowPerson
                                                           : FcExportSettings::GroupPhotoMode::SeparateFolder;
                             _redraw();
                           },
                           _groupModes);
  layout->addWidget(_groupModeRow);
  layout->addWidget(_buildMinFacesRow(body.get()));
  _namedCover = new QCheckBox(QStringLiteral("将命名头像作为封面"), body.get());
  // Uses clicked because setChecked does not emit it, so the setChecked in _redraw cannot call
  // back into this handler.
  connect(_namedCover, &QCheckBox::clicked, this, [this](bool checked) {
    _useNamedAvatarAsCover = checked;
    _redraw();
  });
  layout->addWidget(_namedCover);
  QStringList sizes;
  // The buttons follow the order of kSizes, so a button's position is also its index there:
  // position 2 gives 2000. sizeButton does the reverse lookup.
  for (const std::int64_t size : kSizes) sizes << sizeLabel(size);
  layout->addWidget(_section(body.get(), QStringLiteral("选择导出尺寸"), sizes,
                             [this](int chosen) {
                               _maxSize = kSizes.at(static_cast<std::size_t>(chosen));
                               _redraw();
                             },
                             _sizes));
  return body;
}

QWidget* FcExportDialog::_buildTitleRow(QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* title = new QLabel(QStringLiteral("导出分片结果"), row);
  title->setObjectName(app_style_names::kDialogTitle);
  QFont font = title->font();
  font.setPixelSize(20);
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  layout->addWidget(title);
  layout->addStretch(1);
  _personCount = fc_dialog_widgets::secondaryLabel(QString(), row, 12);
  layout->addWidget(_personCount);
  _selectPersonsLink = new QPushButton(QStringLiteral("选择人物 ›"), row);
  _selectPersonsLink->setFlat(true);
  _selectPersonsLink->setCursor(Qt::PointingHandCursor);
  _selectPersonsLink->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-decoration: underline; border: none; "
                                                   "font-size: 12px; background: transparent; }")
                                        .arg(QColor::fromRgba(app_style::kAccentGreen).name()));
  // A slot cannot await, so the coroutine is handed to _tasks to run.
  connect(_selectPersonsLink, &QPushButton::clicked, this, [this] { _tasks->start(selectPersons()); });
  layout->addWidget(_selectPersonsLink);
  return row;
}

QWidget* FcExportDialog::_buildDirectoryRow(QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  _directory = new QLabel(row);
  _directory->setFixedHeight(40);
  // An explicit minimum replaces the one QLabel derives from its text, so a long path cannot force
  // the dialog wider. It has to be 1, as 0 counts as unset.
  _directory->setMinimumWidth(1);
  _directory->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,12); border-radius: 4px; "
                                           "padding: 0 10px; }"));
  layout->addWidget(_directory, 1);
  _chooseDirectory = new QPushButton(QStringLiteral("选择位置"), row);
  _chooseDirectory->setObjectName(app_style_names::kPlainButton);
  _chooseDirectory->setFixedHeight(40);
  _chooseDirectory->setCursor(Qt::PointingHandCursor);
  connect(_chooseDirectory, &QPushButton::clicked, this, [this] { _tasks->start(selectDirectory()); });
  layout->addWidget(_chooseDirectory);
  return row;
}

QWidget* FcExportDialog::_buildMinFacesRow(QWidget* parent) {
  _minFacesRow = new QWidget(parent);
  auto* layout = new QHBoxLayout(_minFacesRow);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(new QLabel(QStringLiteral("每张合照至少包含"), _minFacesRow));
  _minFacesEdit = new QLineEdit(QString::number(_minGroupFaces), _minFacesRow);
  _minFacesEdit->setFixedWidth(54);
  _minFacesEdit->setAlignment(Qt::AlignCenter);
  // Lets through digits and also empty text, so the field can be cleared before a new number is
  // typed. The range is not checked here but in fcMinGroupFacesFromText.
  _minFacesEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), _minFacesEdit));
  _minFacesEdit->installEventFilter(this);
  // Updates the value on each edit but leaves the text alone, so typing is not disturbed and
  // settings() is current even before focus leaves the field. textEdited is not emitted by
  // setText, so corrections made in code do not return here.
  connect(_minFacesEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
    _minGroupFaces = fcMinGroupFacesFromText(text, _currentMaxFaceCount);
  });
  layout->addWidget(_minFacesEdit);
  layout->addWidget(new QLabel(QStringLiteral("人"), _minFacesRow));
  _minFacesHint = fc_dialog_widgets::secondaryLabel(QString(), _minFacesRow, 11);
  layout->addWidget(_minFacesHint);
  layout->addStretch(1);
  return _minFacesRow;
}

// Builds a heading with an optional trailing widget above a radio row. The buttons go into the
// caller's vector in the order of the choices, which is what the index lookups elsewhere depend
// on.
QWidget* FcExportDialog::_section(QWidget* parent, const QString& label, const QStringList& choices,
                                  std::function<void(int)> onChosen, std::vector<QRadioButton*>& buttons,
                                  QWidget* trailing) {
  auto* section = new QWidget(parent);
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* heading = new QHBoxLayout;
  heading->addWidget(fc_dialog_widgets::secondaryLabel(label, section));
  heading->addStretch(1);
  if (trailing != nullptr) heading->addWidget(trailing);
  layout->addLayout(heading);
  buttons = fc_dialog_widgets::addRadioRow(section, choices, std::move(onChosen));
  return section;
}

// When focus leaves the field, its text is replaced by the number actually in use. The event is
// still passed on, so the line edit can do its own focus handling.
bool FcExportDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _minFacesEdit && event->type() == QEvent::FocusOut) {
    // Parsed again because the maximum may have changed since the last keystroke.
    _minGroupFaces = fcMinGroupFacesFromText(_minFacesEdit->text(), _currentMaxFaceCount);
    _minFacesEdit->setText(QString::number(_minGroupFaces));
  }
  return ContentDialog::eventFilter(watched, event);
}

QRadioButton* FcExportDialog::groupModeButton(FcExportSettings::GroupPhotoMode mode) const {
  return _groupModes.at(mode == FcExportSettings::GroupPhotoMode::FollowPerson ? 0 : 1);
}

// Returns null for a size outside kSizes. _redraw uses the result unchecked, which holds because
// _maxSize starts at 0 and is otherwise set only from kSizes.
QRadioButton* FcExportDialog::sizeButton(std::int64_t maxSize) const {
  const auto found = std::find(kSizes.begin(), kSizes.end(), maxSize);
  return found == kSizes.end() ? nullptr : _sizes.at(static_cast<std::size_t>(found - kSizes.begin()));
}

// Asks for a folder and keeps the previous location if the answer is missing or empty. An empty
// path is therefore never stored, and _redraw can enable the confirm button on has_value() alone.
QCoro::Task<> FcExportDialog::selectDirectory() {
  QPointer<FcExportDialog> self(this);
  // Copied into the coroutine so that the picker function outlives the dialog if that is closed
  // while the picker is open.
  const auto pickFolder = _services.pickers.pickFolder;
  auto picking = pickFolder();
  const std::optional<QString> folder = co_await picking;
  if (!self || !folder || folder->isEmpty()) co_return;
  self->_selectedDir = *folder;
  self->_redraw();
}

// Opens the selector with the current choice, or an empty list if none was made. A missing answer
// leaves the selection as it was.
QCoro::Task<> FcExportDialog::selectPersons() {
  QPointer<FcExportDialog> self(this);
  auto choosing = PersonSelectorDialog::show(this, _inputs.projectId, _selectedClusterIds.value_or(std::vector<std::int64_t>{}),
                                             _services);
  std::optional<std::vector<std::int64_t>> chosen = co_await choosing;
  if (!self || !chosen) co_return;
  self->_selectedClusterIds = std::move(chosen);
  // Shows the new person count at once; the face maximum follows when the database has answered.
  self->_redraw();
  auto updating = self->updateMaxFaceCount();
  co_await updating;
}

// Reads the face maximum for the current selection and adjusts the group photo rows to it. The
// repository lives in the coroutine frame, so it stays valid during the read even if the dialog
// goes.
QCoro::Task<> FcExportDialog::updateMaxFaceCount() {
  QPointer<FcExportDialog> self(this);
  ClusterRepository repository(*_services.database, _services.clock);
  auto reading =
      repository.getMaxFaceCountByClusterIds(_inputs.projectId, _selectedClusterIds.value_or(std::vector<std::int64_t>{}));
  const std::int64_t maxFaceCount = co_await reading;
  if (!self) co_return;
  self->_currentMaxFaceCount = maxFaceCount;
  // Lowers the threshold to a smaller maximum but never raises it: with a threshold of 5, a
  // maximum of 3 gives 3, and a later maximum of 8 leaves it at 3. A maximum of 1 does not touch
  // it, since the row is hidden then.
  if (maxFaceCount > 1 && maxFaceCount < self->_minGroupFaces) {
    self->_minGroupFaces = maxFaceCount;
    self->_minFacesEdit->setText(QString::number(maxFaceCount));
  }
  self->_redraw();
}

// Takes the members as they stand, including those whose rows are hidden at the moment. An empty
// clusterIds means no selection was made or the selection is empty.
FcExportSettings FcExportDialog::settings() const {
  FcExportSettings settings;
  settings.exportDir = _selectedDir ? fcExportRootFolder(*_selectedDir, _inputs.projectName) : QString();
  settings.maxSize = _maxSize;
  settings.clusterIds = _selectedClusterIds.value_or(std::vector<std::int64_t>{});
  settings.groupPhotoMode = _groupPhotoMode;
  settings.minGroupFaces = _minGroupFaces;
  settings.useNamedAvatarAsCover = _useNamedAvatarAsCover;
  settings.exportCovers = _exportAvatars;
  settings.splitByScene = _splitByScene;
  return settings;
}

// Does not close the dialog itself; that is left to the callback, which gets its own copy of the
// settings.
void FcExportDialog::_handleConfirm() {
  if (!_selectedDir || _selectedDir->isEmpty()) return;
  if (_onConfirm) _onConfirm(settings());
}

// Brings the widgets in line with the members. Handlers call it after changing state, so a new
// option needs its line here as well.
void FcExportDialog::_redraw() {
  _personCount->setText(_selectedClusterIds ? QStringLiteral("已选 %1 / %2 个人物")
                                                  .arg(_selectedClusterIds->size())
                                                  .arg(_inputs.personCount)
                                            : QStringLiteral("共 %1 个人物").arg(_inputs.personCount));
  // The 20 pixels are the left and right padding of 10 each: a label 200 wide leaves 180 for text.
  // The max keeps the width positive for a very narrow label. The tooltip carries the full path.
  _directory->setText(_selectedDir ? QFontMetrics(_directory->font())
                                         .elidedText(*_selectedDir, Qt::ElideRight, std::max(1, _directory->width() - 20))
                                   : QStringLiteral("未选择保存位置"));
  _directory->setToolTip(_selectedDir.value_or(QString()));
  // setStyleSheet replaces the whole sheet, so the background and padding are repeated alongside
  // the colour.
  _directory->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,12); border-radius: 4px; padding: 0 10px; "
                                           "color: %1; }")
                                .arg(_selectedDir ? QStringLiteral("white") : secondaryColour()));
  _avatars[_exportAvatars ? 0 : 1]->setChecked(true);
  _sceneRow->setVisible(_inputs.isSceneSplit);
  _scenes[_splitByScene ? 0 : 1]->setChecked(true);
  // With a maximum of 1 there are no group photos to arrange, so both rows disappear. With a
  // maximum of 4, the mode row shows, and the threshold row joins it only for SeparateFolder.
  const bool manyFaces = _currentMaxFaceCount > 1;
  _groupModeRow->setVisible(manyFaces);
  groupModeButton(_groupPhotoMode)->setChecked(true);
  _minFacesRow->setVisible(manyFaces && _groupPhotoMode == FcExportSettings::GroupPhotoMode::SeparateFolder);
  _minFacesHint->setText(QStringLiteral("(当前最大可选%1人)").arg(_currentMaxFaceCount));
  // Offered only when avatars are exported and file names are auto-named; the choice is kept while
  // the box is hidden.
  _namedCover->setVisible(_inputs.isFileNameAutoNamed && _exportAvatars);
  _namedCover->setChecked(_useNamedAvatarAsCover);
  sizeButton(_maxSize)->setChecked(true);
  _confirm->setEnabled(_selectedDir.has_value());
}

namespace {

// "当前没有可导出的人物" with one "确定" button.
QCoro::Task<> showNothingToExport(QWidget* page) {
  auto notice = std::make_unique<ContentDialog>();
  notice->setTitle(QStringLiteral("提示"));
  notice->setBodyText(QStringLiteral("当前没有可导出的人物"));
  notice->setBounds(kNoticeMaxWidth, std::nullopt);
  QPushButton* ok = fc_dialog_widgets::addDialogButton(*notice, QStringLiteral("确定"), app_style_names::kFilledButton);
  // The button is the connection's context and also what finishOf starts from, so the lambda needs
  // no pointer to the notice, whose ownership moves to showMyDialog.
  QObject::connect(ok, &QPushButton::clicked, ok, [ok] { DialogRoute::finishOf(ok); });
  auto shown = showMyDialog(page, std::move(notice));
  co_await shown;
}

}  // namespace

QCoro::Task<> showFcExportDialog(QWidget* page, QPointer<FcProjectDetailController> controller,
                                 FcDialogServices services) {
  QPointer<QWidget> shownPage(page);
  services = resolvedFcDialogServices(std::move(services));
  if (!controller) co_return;
  // A copy, so the name and id stay usable across the awaits even if the controller goes away.
  const Project project = controller->project();
  ClusterRepository repository(*services.database, services.clock);
  auto readingClusters = repository.getProjectClusters(project.id);
  const std::vector<ClusterModel> clusters = co_await readingClusters;
  // Isolated clusters do not count as persons: five clusters with two isolated give 3. A project
  // without clusters, or with isolated ones only, ends in the notice.
  const auto personCount = std::count_if(clusters.begin(), clusters.end(),
                                         [](const ClusterModel& cluster) { return !cluster.isIsolated; });
  if (personCount == 0) {
    if (shownPage) {
      auto notice = showNothingToExport(shownPage);
      co_await notice;
    }
    co_return;
  }
  if (!shownPage) co_return;
  // The same empty list that updateMaxFaceCount passes while no persons are selected.
  auto readingMax = repository.getMaxFaceCountByClusterIds(project.id, {});
  const std::int64_t maxFaceCount = co_await readingMax;
  // Both are checked again after the second read, because the controller is used just below and
  // the page becomes the dialog's host.
  if (!shownPage || !controller) co_return;

  FcExportDialogInputs inputs{.personCount = personCount,
                              .projectName = project.name,
                              .projectId = project.id,
                              .maxFaceCount = std::max<std::int64_t>(1, maxFaceCount),
                              .isFileNameAutoNamed = controller->isFileNameAutoNamed(),
                              .isSceneSplit = project.isSceneSplit};
  EventBus* events = services.events;
  // The dialog is made with the callback that closes it.
  auto shownDialog = std::make_shared<QPointer<FcExportDialog>>();
  // The callback exists before the dialog, so it holds a shared slot that is filled once the
  // dialog is made; copies of the callback see the same slot. The slot holds a QPointer and owns
  // nothing, so the dialog and its callback do not keep each other alive.
  FcExportDialog::OnConfirm onConfirm = [shownDialog, shownPage, controller, events](FcExportSettings settings) {
    if (*shownDialog) DialogRoute::finishOf(*shownDialog);
    // The settings are captured by value because the dialog has already been told to finish.
    startFcExportBehindProgress(shownPage, controller, *events,
                                [settings](FcExportFlow& exports, std::shared_ptr<FcExportFlow::Page> exportPage) {
                                  return exports.exportPersons(std::move(exportPage), settings);
                                });
  };
  auto dialog = std::make_unique<FcExportDialog>(std::move(inputs), services, std::move(onConfirm));
  *shownDialog = dialog.get();
  // Nothing is awaited here: the coroutine ends with the dialog open, and the callback carries on
  // from its own captures.
  DialogRoute::open(shownPage, std::move(dialog));
}
