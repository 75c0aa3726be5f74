/*
 * Collects a save folder, a photo scope, a JPEG quality and a size. The answers live in _outputDir
 * and _choice: a radio click or a folder pick writes one of them and then calls _redraw, which
 * sets the label, the checked buttons and the confirm button from them. Confirming hands out a
 * copy and leaves closing to the caller.
 */
#include "portrait_retouch/page/export/pr_export_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <iterator>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/export_choice_rows.h"
#include "utils/join_path.h"

namespace {

// A button's index is its index in this table, so the order has to match prExportScopeLabels:
// index 2 is PrExportScope::edited and carries the 已修 label.
constexpr PrExportScope kScopes[] = {PrExportScope::all, PrExportScope::selected, PrExportScope::edited,
                                     PrExportScope::unedited};

// Finds a value's button by its position in the table. The loop stops at the shorter of table and
// button list, so a section not yet built, or a value outside the table, gives null.
template <typename Value, std::size_t N>
QRadioButton* buttonOf(const std::vector<QRadioButton*>& buttons, const Value (&values)[N], Value value) {
  for (std::size_t i = 0; i < N && i < buttons.size(); ++i)
    if (values[i] == value) return buttons[i];
  return nullptr;
}

}  // namespace

QStringList prExportScopeLabels(const PrExportCounts& counts) {
  return {QStringLiteral("全部 (%1)").arg(counts.total), QStringLiteral("已选 (%1)").arg(counts.selected),
          QStringLiteral("已修 (%1)").arg(counts.edited), QStringLiteral("未修 (%1)").arg(counts.unedited)};
}

PrExportDialog::PrExportDialog(PrExportCounts counts, OnConfirm onConfirm, QString subFolderName,
                               FilePickers::PickFolder pickFolder, PrExportScope initialScope, QWidget* parent)
    : ContentDialog(parent),
      _onConfirm(std::move(onConfirm)),
      _subFolderName(std::move(subFolderName)),
      _pickFolder(std::move(pickFolder)) {
  _choice.scope = initialScope;
  setTitle(QStringLiteral("导出设置"), 20);
  auto body = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(body.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  layout->addWidget(exportHeading(QStringLiteral("保存位置"), body.get()));
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  _directoryLabel = new ElidedPathLabel(body.get());
  _directoryLabel->setFixedHeight(36);
  _directoryLabel->setMinimumWidth(1);
  row->addWidget(_directoryLabel, 1);
  _chooseDirectory = new QPushButton(QStringLiteral("选择位置"), body.get());
  _chooseDirectory->setObjectName(app_style_names::kPlainButton);
  _chooseDirectory->setFixedHeight(36);
  _chooseDirectory->setCursor(Qt::PointingHandCursor);
  // The returned task is dropped: a QCoro task starts at once and runs on without it, so the
  // dialog may be gone when the picker answers.
  connect(_chooseDirectory, &QPushButton::clicked, this, [this] { _selectDirectory(); });
  row->addWidget(_chooseDirectory);
  layout->addLayout(row);
  // Wraps a setter for exportChoiceSection: apply stores the table entry at the clicked index in
  // _choice, and the redraw follows.
  const auto choose = [this](auto apply) {
    return [this, apply](int i) {
      apply(static_cast<std::size_t>(i));
      _redraw();
    };
  };
  layout->addWidget(exportChoiceSection(body.get(), QStringLiteral("导出范围"), prExportScopeLabels(counts),
                                        choose([this](std::size_t i) { _choice.scope = kScopes[i]; }), _scopes));
  layout->addWidget(exportChoiceSection(body.get(), QStringLiteral("输出质量"), exportQualityLabels(),
                                        choose([this](std::size_t i) { _choice.quality = kExportQualities[i]; }), _qualities));
  layout->addWidget(exportChoiceSection(body.get(), QStringLiteral("输出尺寸"), exportSizeLabels(),
                                        choose([this](std::size_t i) { _choice.size = kExportSizes[i]; }), _sizes));
  setBody(std::move(body));
  _cancel = addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton);
  _confirm = addStyledAction(QStringLiteral("确定"), app_style_names::kFilledButton);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_confirm, &QPushButton::clicked, this, &PrExportDialog::_handleConfirm);
  setBounds(kMaxWidth, std::nullopt);
  // Has to come last, since it dereferences the label, the radio buttons and _confirm. The
  // starting scope, quality and size must be entries of their tables for the same reason.
  _redraw();
}

PrExportDialog::~PrExportDialog() { *_alive = false; }

QCoro::Task<> PrExportDialog::_selectDirectory() {
  if (!_pickFolder) co_return;
  // This copy of the pointer keeps the flag readable after the dialog is destroyed. The destructor
  // sets it to false, so it is tested before any member is touched; a cancelled picker or an empty
  // path keeps the earlier folder.
  const std::shared_ptr<bool> alive = _alive;
  auto picking = _pickFolder();
  const std::optional<QString> picked = co_await picking;
  if (!*alive || !picked || picked->isEmpty()) co_return;
  _outputDir = *picked;
  _redraw();
}

void PrExportDialog::_handleConfirm() {
  if (_outputDir.isEmpty() || !_onConfirm) return;
  // The joined path goes into a copy while _outputDir stays bare, so confirming again after the
  // caller refused a scope builds the same path and does not nest a second result folder.
  PrExportChoice choice = _choice;
  choice.outputFolder = joinPath(_outputDir, _subFolderName);
  _onConfirm(std::move(choice));
}

void PrExportDialog::_redraw() {
  const bool chosen = !_outputDir.isEmpty();
  _directoryLabel->setText(chosen ? _outputDir : QStringLiteral("未选择保存位置"));
  // HexArgb keeps the colour's alpha, which the default name format would drop.
  _directoryLabel->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(255,255,255,12); border-radius: 4px; }")
                                     .arg(chosen ? QStringLiteral("white")
                                                 : QColor::fromRgba(app_style::kSecondaryText).name(QColor::HexArgb)));
  scopeButton(_choice.scope)->setChecked(true);
  qualityButton(_choice.quality)->setChecked(true);
  sizeButton(_choice.size)->setChecked(true);
  _confirm->setEnabled(chosen);
}

QRadioButton* PrExportDialog::scopeButton(PrExportScope scope) const { return buttonOf(_scopes, kScopes, scope); }
QRadioButton* PrExportDialog::qualityButton(int quality) const { return buttonOf(_qualities, kExportQualities, quality); }
QRadioButton* PrExportDialog::sizeButton(int size) const { return buttonOf(_sizes, kExportSizes, size); }
