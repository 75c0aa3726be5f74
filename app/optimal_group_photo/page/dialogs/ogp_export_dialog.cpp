/*
 * Keeps the export choices in members and draws the controls from them: a click on a choice stores
 * its value and then redraws, so the radio buttons are not read back. The folder comes from an
 * asynchronous chooser, which may finish after the dialog is gone. Confirming hands a copy of the
 * choices to the callback and does not itself close the dialog. The body and both action buttons
 * must exist before the first redraw, which touches them.
 */
#include "optimal_group_photo/page/dialogs/ogp_export_dialog.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/export_choice_rows.h"
#include "page/component/common/dialog_route.h"
#include "utils/join_path.h"

namespace {

// A table position is the index that the choice section reports, so the order here must match the
// labels in _buildBody(): picking the third scope, "已修", gives index 2 and kScopes[2], which is
// edited.
constexpr std::array<OgpExportFormat, 3> kFormats{OgpExportFormat::jpg, OgpExportFormat::psd, OgpExportFormat::materialPack};
constexpr std::array<PrExportScope, 4> kScopes{PrExportScope::all, PrExportScope::selected, PrExportScope::edited,
                                               PrExportScope::unedited};

// Finds a value's button by its place in the table: in kSizes, 2000 is at index 2 and yields the
// third button. A value outside the table, or a section without buttons, yields null.
template <typename Value, std::size_t N>
QRadioButton* buttonFor(const std::vector<QRadioButton*>& buttons, const std::array<Value, N>& values, Value value) {
  for (std::size_t i = 0; i < N && i < buttons.size(); ++i)
    if (values[i] == value) return buttons[i];
  return nullptr;
}

}  // namespace

// The later members read `_inputs` because the parameter has been moved from by then; this relies
// on `_inputs` being declared before them.
OgpExportDialog::OgpExportDialog(OgpExportDialogInputs inputs, OnConfirm onConfirm, FilePickers::PickFolderAt pickFolder,
                                 QWidget* parent)
    : ContentDialog(parent),
      _inputs(std::move(inputs)),
      _onConfirm(std::move(onConfirm)),
      _pickFolder(pickFolder ? std::move(pickFolder) : systemFilePickers().pickFolderAt),
      _directory(_inputs.initialDirectory),
      _scope(_inputs.initialScope),
      _format(_inputs.initialFormat) {
  setTitle(QStringLiteral("导出设置"), 20);
  setBody(_buildBody());
  _cancel = addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton);
  _confirm = addStyledAction(QStringLiteral("确定"), app_style_names::kFilledButton);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_confirm, &QPushButton::clicked, this, &OgpExportDialog::_handleConfirm);
  setBounds(kMaxWidth, std::nullopt);
  // Runs last because it dereferences `_confirm` as well as the widgets of the body.
  _redraw();
}

// Clears the flag shared with a pending selectDirectory(), which then ends without touching the
// destroyed dialog.
OgpExportDialog::~OgpExportDialog() { *_alive = false; }

std::unique_ptr<QWidget> OgpExportDialog::_buildBody() {
  auto body = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(body.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  layout->addWidget(exportHeading(QStringLiteral("保存位置"), body.get()));
  layout->addWidget(_buildDirectoryRow(body.get()));
  auto* divider = new QFrame(body.get());
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(QStringLiteral("color: rgba(255,255,255,30);"));
  layout->addWidget(divider);
  layout->addWidget(_section(body.get(), QStringLiteral("文件格式"), {QStringLiteral("JPG"), QStringLiteral("PSD"), QStringLiteral("素材包")},
                             [this](int i) { _format = kFormats.at(static_cast<std::size_t>(i)); }, _formats));
  const QStringList scopes{QStringLiteral("全部 (%1)").arg(_inputs.totalCount), QStringLiteral("已选 (%1)").arg(_inputs.selectedCount),
                           QStringLiteral("已修 (%1)").arg(_inputs.editedCount),
                           QStringLiteral("未修 (%1)").arg(_inputs.uneditedCount)};
  layout->addWidget(_section(body.get(), QStringLiteral("导出范围"), scopes,
                             [this](int i) { _scope = kScopes.at(static_cast<std::size_t>(i)); }, _scopes));
  // Kept in a member because _redraw() shows or hides the whole section with the format.
  _qualitySection = _section(body.get(), QStringLiteral("输出质量"), exportQualityLabels(),
                             [this](int i) { _quality = kQualities.at(static_cast<std::size_t>(i)); }, _qualities);
  layout->addWidget(_qualitySection);
  layout->addWidget(_section(body.get(), QStringLiteral("输出尺寸"), exportSizeLabels(),
                             [this](int i) { _outputSize = kSizes.at(static_cast<std::size_t>(i)); }, _sizes));
  return body;
}

QWidget* OgpExportDialog::_buildDirectoryRow(QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  _directoryLabel = new ElidedPathLabel(row);
  _directoryLabel->setFixedHeight(40);
  // An explicit minimum replaces the label's own minimum size hint, so a long path does not force
  // the row wider.
  _directoryLabel->setMinimumWidth(1);
  layout->addWidget(_directoryLabel, 1);
  _chooseDirectory = new QPushButton(QStringLiteral("选择位置"), row);
  _chooseDirectory->setObjectName(app_style_names::kPlainButton);
  _chooseDirectory->setFixedHeight(40);
  _chooseDirectory->setCursor(Qt::PointingHandCursor);
  // The returned task is dropped; the coroutine runs on without it, which is why it checks the
  // dialog's lifetime itself.
  connect(_chooseDirectory, &QPushButton::clicked, this, [this] { selectDirectory(); });
  layout->addWidget(_chooseDirectory);
  return row;
}

// `onChosen` is copied into the handler because it is needed long after this call. It runs before
// _redraw(), which checks buttons by the stored values and would otherwise restore the old choice.
QWidget* OgpExportDialog::_section(QWidget* parent, const QString& label, const QStringList& choices,
                                   std::function<void(int)> onChosen, std::vector<QRadioButton*>& buttons) {
  return exportChoiceSection(parent, label, choices, [this, onChosen](int i) {
    onChosen(i);
    _redraw();
  }, buttons);
}

QCoro::Task<> OgpExportDialog::selectDirectory() {
  // A copy in the coroutine's own frame, since `_alive` cannot be read once the dialog is
  // destroyed.
  const std::shared_ptr<bool> alive = _alive;
  auto picking = _pickFolder(_directory.value_or(QString()));
  const std::optional<QString> picked = co_await picking;
  // The lifetime test comes first: no member may be used when it fails. A cancelled chooser or an
  // empty path keeps the earlier folder.
  if (!*alive || !picked || picked->isEmpty()) co_return;
  _directory = *picked;
  _redraw();
}

OgpExportChoice OgpExportDialog::choice() const {
  OgpExportChoice choice;
  if (_directory && !_directory->isEmpty()) {
    choice.folder = *_directory;
    choice.targetFolder = joinPath(*_directory, _inputs.resultFolderName);
  }
  choice.scope = _scope;
  choice.format = _format;
  // Filled for every format, even while the section is hidden: a PSD export with untouched
  // settings still carries 98.
  choice.quality = _quality;
  choice.outputSize = _outputSize;
  return choice;
}

void OgpExportDialog::_handleConfirm() {
  // The same test that enables the button in _redraw(), so the callback does not get a choice
  // without a folder.
  if (!_directory || _directory->isEmpty()) return;
  if (_onConfirm) _onConfirm(choice());
}

// Brings the controls in line with the members; call it after each change to them. An empty folder
// string counts as none: the placeholder shows in the secondary colour and confirming is disabled.
void OgpExportDialog::_redraw() {
  const bool hasDirectory = _directory && !_directory->isEmpty();
  const QString shown = hasDirectory ? *_directory : QStringLiteral("未选择保存位置");
  _directoryLabel->setText(shown);
  _directoryLabel->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(255,255,255,12); border-radius: 4px; }")
                                     .arg(hasDirectory ? QStringLiteral("white") : QColor::fromRgba(app_style::kSecondaryText).name(QColor::HexArgb)));
  // The results are dereferenced unchecked, so each stored value must be in its table and each
  // section must have a button for it.
  buttonFor(_formats, kFormats, _format)->setChecked(true);
  buttonFor(_scopes, kScopes, _scope)->setChecked(true);
  buttonFor(_qualities, kQualities, _quality)->setChecked(true);
  buttonFor(_sizes, kSizes, _outputSize)->setChecked(true);
  // Hiding leaves `_quality` as it is, so going from JPG to PSD and back shows the earlier pick.
  _qualitySection->setVisible(_format == OgpExportFormat::jpg);
  _confirm->setEnabled(hasDirectory);
}

QRadioButton* OgpExportDialog::formatButton(OgpExportFormat format) const { return buttonFor(_formats, kFormats, format); }
QRadioButton* OgpExportDialog::scopeButton(PrExportScope scope) const { return buttonFor(_scopes, kScopes, scope); }
QRadioButton* OgpExportDialog::qualityButton(int quality) const { return buttonFor(_qualities, kQualities, quality); }
QRadioButton* OgpExportDialog::sizeButton(int size) const { return buttonFor(_sizes, kSizes, size); }
