/*
 * Lays out a two-column form: project name and folder on the left, scope, quality and size on the
 * right. The name lives in its line edit and the rest in _choice; a radio click or a folder pick
 * updates _choice and calls _redraw to bring the widgets in line. Submitting, by button or by
 * Enter in the name field, passes both on unchecked, and the receiver decides whether they will do
 * and closes the dialog.
 */
#include "portrait_retouch/page/export/pr_pick_project_export_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/export_choice_rows.h"

namespace {

// The section's labels come from prExportScopeLabels, so the order here has to match it: a click
// on index 1 stores PrExportScope::selected.
constexpr PrExportScope kScopeOrder[] = {PrExportScope::all, PrExportScope::selected, PrExportScope::edited,
                                         PrExportScope::unedited};

}  // namespace

PrPickProjectExportDialog::PrPickProjectExportDialog(PrExportCounts counts, QString projectName, OnSubmit onSubmit,
                                                     FilePickers::PickFolder pickFolder, QWidget* parent)
    : ContentDialog(parent), _onSubmit(std::move(onSubmit)), _pickFolder(std::move(pickFolder)) {
  setTitle(QStringLiteral("导出到选片项目"), 20);
  auto body = std::make_unique<QWidget>();
  auto* columns = new QHBoxLayout(body.get());
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(20);
  columns->addWidget(_buildLeft(body.get(), projectName), 1);
  auto* divider = new QFrame(body.get());
  divider->setFixedWidth(1);
  divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,30);"));
  columns->addWidget(divider);
  columns->addWidget(_buildRight(body.get(), counts), 1);
  setBody(std::move(body));
  _cancel = addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton);
  _submit = addStyledAction(QStringLiteral("创建并导出"), app_style_names::kFilledButton);
  for (QPushButton* button : {_cancel, _submit}) button->setFixedSize(170, 40);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_submit, &QPushButton::clicked, this, &PrPickProjectExportDialog::_submitChoice);
  setBounds(kMaxWidth, std::nullopt);
  // Needs the widgets from _buildLeft and _buildRight, so it runs after both; it shows the
  // defaults of _choice and the folder prompt.
  _redraw();
  // Focus waits for the next turn of the event loop, because the dialog is not on screen while its
  // constructor runs. With the field as context object, the call is dropped if the field is
  // destroyed first.
  QTimer::singleShot(0, _name, [name = _name] { name->setFocus(); });
}

PrPickProjectExportDialog::~PrPickProjectExportDialog() { *_alive = false; }

QWidget* PrPickProjectExportDialog::_buildLeft(QWidget* parent, const QString& projectName) {
  auto* left = new QWidget(parent);
  auto* column = new QVBoxLayout(left);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(exportHeading(QStringLiteral("项目名称"), left));
  _name = new QLineEdit(projectName, left);
  _name->setPlaceholderText(QStringLiteral("输入项目名称"));
  _name->setFixedHeight(36);
  connect(_name, &QLineEdit::returnPressed, this, &PrPickProjectExportDialog::_submitChoice);
  column->addWidget(_name);
  column->addSpacing(8);
  column->addWidget(exportHeading(QStringLiteral("保存位置"), left));
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  _folderLabel = new ElidedPathLabel(left);
  _folderLabel->setFixedHeight(36);
  _folderLabel->setMinimumWidth(1);
  row->addWidget(_folderLabel, 1);
  _chooseFolder = new QPushButton(QStringLiteral("选择"), left);
  _chooseFolder->setObjectName(app_style_names::kPlainButton);
  _chooseFolder->setFixedHeight(36);
  _chooseFolder->setCursor(Qt::PointingHandCursor);
  connect(_chooseFolder, &QPushButton::clicked, this, [this] { _selectFolder(); });
  row->addWidget(_chooseFolder);
  column->addLayout(row);
  column->addStretch(1);
  return left;
}

QWidget* PrPickProjectExportDialog::_buildRight(QWidget* parent, const PrExportCounts& counts) {
  auto* right = new QWidget(parent);
  auto* column = new QVBoxLayout(right);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  // Adapts a setter to the index callback of exportChoiceSection and redraws after each choice, so
  // the checked buttons follow _choice.
  const auto choose = [this](auto apply) {
    return [this, apply](int i) {
      apply(static_cast<std::size_t>(i));
      _redraw();
    };
  };
  column->addWidget(exportChoiceSection(right, QStringLiteral("导出范围"), prExportScopeLabels(counts),
                                        choose([this](std::size_t i) { _choice.scope = kScopeOrder[i]; }), _scopes, true));
  column->addWidget(exportChoiceSection(right, QStringLiteral("输出质量"), exportQualityLabels(),
                                        choose([this](std::size_t i) { _choice.quality = kExportQualities[i]; }), _qualities, true));
  column->addWidget(exportChoiceSection(right, QStringLiteral("输出尺寸"), exportSizeLabels(),
                                        choose([this](std::size_t i) { _choice.size = kExportSizes[i]; }), _sizes, true));
  return right;
}

QCoro::Task<> PrPickProjectExportDialog::_selectFolder() {
  if (!_pickFolder) co_return;
  // The picker can answer after the dialog is closed and destroyed. This shared flag, set to false
  // by the destructor, outlives it and is tested before any member is used.
  const std::shared_ptr<bool> alive = _alive;
  auto picking = _pickFolder();
  const std::optional<QString> picked = co_await picking;
  // A cancelled picker or an empty path changes nothing, so a folder picked earlier stays.
  if (!*alive || !picked || picked->isEmpty()) co_return;
  // The picked folder is stored as it is, with no result subfolder joined to it as in the local
  // export, so the photos and the project use this very folder.
  _choice.outputFolder = *picked;
  // A blank name is filled with the last part of the path, so /photos/wedding suggests wedding. A
  // name already typed or preset is left alone.
  if (_name->text().trimmed().isEmpty()) _name->setText(picked->section(u'/', -1));
  _redraw();
}

void PrPickProjectExportDialog::_submitChoice() {
  // The name goes out untrimmed and the folder may still be empty: the submit button is not
  // disabled without one, so the receiver has to check both.
  if (_onSubmit) _onSubmit(_name->text(), _choice);
}

void PrPickProjectExportDialog::_redraw() {
  const bool chosen = !_choice.outputFolder.isEmpty();
  _folderLabel->setText(chosen ? _choice.outputFolder : QStringLiteral("请选择文件夹"));
  _folderLabel->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(255,255,255,12); border-radius: 4px; }")
                                  .arg(chosen ? QStringLiteral("white") : QStringLiteral("rgba(255,255,255,77)")));
  // Each button is checked only if the table entry at its index equals the choice, so with the
  // edited scope index 2 is set and the others are cleared. The loops run over the buttons, so a
  // section must not have more of them than its table has entries.
  for (std::size_t i = 0; i < _scopes.size(); ++i) _scopes[i]->setChecked(kScopeOrder[i] == _choice.scope);
  for (std::size_t i = 0; i < _qualities.size(); ++i) _qualities[i]->setChecked(kExportQualities[i] == _choice.quality);
  for (std::size_t i = 0; i < _sizes.size(); ++i) _sizes[i]->setChecked(kExportSizes[i] == _choice.size);
}
