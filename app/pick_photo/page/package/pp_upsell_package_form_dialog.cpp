/*
 * Shows the form for one package and writes it through the owner's packages, as an update when an
 * existing package was given and as an append otherwise. The save button starts _save, which reads
 * the fields, may look for another required package, writes, closes the dialog and then runs
 * onSaved. The dialog can be closed while a write is pending, so _save works on copies and checks
 * a guarded pointer before it touches the widget again. _saving is cleared only when a refusal or
 * an error leaves the form open for another try.
 */
#include "pick_photo/page/package/pp_upsell_package_form_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "page/component/common/app_style.h"
#include "page/component/common/common_dialog.h"
#include "page/component/common/toggle_switch.h"
#include "pick_photo/page/package/pp_package_form_fields.h"
#include "pick_photo/page/settings/pp_settings_frame.h"
#include "service/error_format.h"

namespace {

// "是否推荐" or "是否必选" with its switch and "是" / "否".
ToggleSwitch* yesNoRow(QVBoxLayout* column, const QString& label, bool on, QLabel*& state, QWidget* owner) {
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  auto* text = new QLabel(label, owner);
  text->setStyleSheet(QStringLiteral("QLabel { background: transparent; color: white; font-size: 13pt; }"));
  row->addWidget(text);
  row->addStretch(1);
  auto* toggle = new ToggleSwitch(owner);
  toggle->setChecked(on);
  row->addWidget(toggle);
  // The first text is set here because the switch is set before the connection below exists, so
  // toggled cannot set it.
  state = new QLabel(on ? QStringLiteral("是") : QStringLiteral("否"), owner);
  state->setStyleSheet(QStringLiteral("QLabel { background: transparent; color: rgba(255, 255, 255, 153); font-size: 12pt; }"));
  row->addWidget(state);
  // The capture copies the label pointer, not the caller's reference, and the label as receiver
  // ends the connection with it.
  QObject::connect(toggle, &ToggleSwitch::toggled, state,
                   [state](bool checked) { state->setText(checked ? QStringLiteral("是") : QStringLiteral("否")); });
  column->addLayout(row);
  return toggle;
}

}  // namespace

QPushButton* ppFormSaveButton(QWidget* parent) {
  auto* button = new QPushButton(QStringLiteral("保存"), parent);
  button->setObjectName(QString::fromLatin1(app_style_names::kFilledButton));
  button->setFixedHeight(40);
  button->setCursor(Qt::PointingHandCursor);
  // Without focus of its own, a press leaves the keyboard focus in the field being edited.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

PpUpsellPackageFormDialog::PpUpsellPackageFormDialog(PpPackageFormDeps deps, QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto content = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(content.get());
  column->setContentsMargins(24, 20, 24, 24);
  column->setSpacing(16);
  _title = new QLabel(_deps.existing ? QStringLiteral("编辑套餐") : QStringLiteral("新建套餐"), content.get());
  _title->setStyleSheet(QStringLiteral("QLabel { background: transparent; color: white; font-size: 16pt; font-weight: 500; }"));
  column->addWidget(_title);
  const PpUpsellPackageFields start = _deps.existing.value_or(PpUpsellPackageFields{});
  _fields = new PpPackageFormFields(PpPackageFormValues::of(start), content.get());
  column->addWidget(_fields);
  auto* line = new QFrame(content.get());
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("QFrame { background: rgba(255, 255, 255, 20); border: none; }"));
  column->addWidget(line);
  _recommended = yesNoRow(column, QStringLiteral("是否推荐"), start.isRecommended > 0, _recommendedText, content.get());
  _required = yesNoRow(column, QStringLiteral("是否必选"), start.isRequired > 0, _requiredText, content.get());
  _saveButton = ppFormSaveButton(content.get());
  // The task is not kept: QCoro starts it at once and lets it run on after the Task object is
  // gone.
  connect(_saveButton, &QPushButton::clicked, this, [this] { _save(); });
  column->addWidget(_saveButton);
  // Only ownership moves here; the widgets made with content.get() as parent stay valid.
  outer->addWidget(ppScrollingSettingsTab(std::move(content), {}));
}

QCoro::Task<> PpUpsellPackageFormDialog::open(QWidget* context, PpPackageFormDeps deps) {
  std::unique_ptr<CommonDialog> frame = ppSettingsFrame(kWidth, kMaxHeight, std::make_unique<PpUpsellPackageFormDialog>(std::move(deps)));
  co_await showCommonDialog(context, std::move(frame), DialogOptions{.barrierColor = QColor(0, 0, 0, 204),
                                                                     .barrierDismissible = false,
                                                                     .dismissWithEsc = true,
                                                                     .draggable = true});
}

void PpUpsellPackageFormDialog::_warn(const QString& text) { ppShowSettingsBar(_deps.view, InfoBarSeverity::Warning, text); }

QCoro::Task<bool> PpUpsellPackageFormDialog::_anotherRequired() {
  // The edited package is left out, so saving the one required package again passes: with only
  // package 3 required, editing 3 gives false and editing 5 gives true. The id is copied because
  // the dialog may be gone when the list arrives.
  const std::int64_t editedId = _deps.existing ? _deps.existing->id : 0;
  auto listing = _deps.packages.list();
  const std::vector<PpUpsellPackageFields> stored = co_await listing;
  co_return std::any_of(stored.begin(), stored.end(),
                        [editedId](const PpUpsellPackageFields& p) { return p.id != editedId && p.isRequired > 0; });
}

QCoro::Task<> PpUpsellPackageFormDialog::_save() {
  if (_saving) co_return;  // a second press while the first one writes stores nothing twice
  const std::expected<PpPackageFormValues, QString> read = _fields->read();
  if (!read) {
    _warn(read.error());
    co_return;
  }
  QPointer<PpUpsellPackageFormDialog> self(this);
  // A copy, since the bar, the packages and onSaved are needed after awaits that the dialog may
  // not outlive.
  const PpPackageFormDeps deps = _deps;
  const bool required = _required->isChecked();
  // Starting from the existing package keeps its id and whatever the form does not edit.
  PpUpsellPackageFields package = deps.existing.value_or(PpUpsellPackageFields{});
  package.name = read->name;
  package.photoCount = read->photoCount;
  package.services = read->services;
  package.priceCents = read->priceCents;
  package.strikePriceCents = read->strikePriceCents;
  package.isRecommended = _recommended->isChecked() ? 1 : 0;
  package.isRequired = required ? 1 : 0;
  // Set after validation, so a rejected field needs no reset, and before the first await, so no
  // second press gets between the check and this line.
  _saving = true;
  try {
    // Only this combination needs the listing: a package that is not required, or an owner that
    // allows several, goes straight to the write.
    if (required && !deps.allowMulti) {
      auto checking = _anotherRequired();
      const bool refused = co_await checking;
      if (refused) {
        ppShowSettingsBar(deps.view, InfoBarSeverity::Warning, QStringLiteral("不支持多选时仅可设一个必选套餐"));
        if (self) _saving = false;
        co_return;
      }
    }
    if (deps.existing) {
      auto updating = deps.packages.update(std::move(package));
      co_await updating;
    } else {
      auto appending = deps.packages.append(std::move(package));
      co_await appending;
    }
  } catch (const std::exception& error) {
    ppShowSettingsBar(deps.view, InfoBarSeverity::Error, QStringLiteral("保存失败：%1").arg(formatUserError(error)));
    if (self) _saving = false;
    co_return;
  }
  if (!self) co_return;
  // Closing comes first, so only the local deps are used from here on. _saving stays set, which
  // makes a press during closing do nothing.
  DialogRoute::finishOf(this);
  if (deps.onSaved) {
    auto after = deps.onSaved();
    co_await after;
  }
  ppShowSettingsBar(deps.view, InfoBarSeverity::Success, QStringLiteral("已保存"));
}
