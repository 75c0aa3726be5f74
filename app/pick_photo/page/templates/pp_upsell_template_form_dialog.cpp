/*
 * Builds the form that creates or edits a package template and stores the result. The constructor
 * fills the fields and category list from the given template, or from a default one when there is
 * none; open() wraps the form in a dialog, and the save button starts _save(). That coroutine can
 * outlive the form, so before its first suspension it copies what it still needs afterwards.
 */
#include "pick_photo/page/templates/pp_upsell_template_form_dialog.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "page/component/common/common_dialog.h"
#include "pick_photo/data/pp_upsell_template_repository.h"
#include "pick_photo/page/package/pp_package_form_fields.h"
#include "pick_photo/page/package/pp_upsell_package_form_dialog.h"
#include "pick_photo/page/settings/pp_settings_dialog_header.h"
#include "pick_photo/page/settings/pp_settings_frame.h"
#include "service/error_format.h"

namespace {

// The entry of "未分类" inside the list; it never reaches the database.
constexpr qlonglong kUncategorised = 0;

}  // namespace

PpUpsellTemplateFormDialog::PpUpsellTemplateFormDialog(PpTemplateFormDeps deps, QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  _header = new PpSettingsDialogHeader(_deps.existing ? QStringLiteral("编辑模板") : QStringLiteral("新建模板"), {}, this);
  outer->addWidget(_header);
  auto content = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(content.get());
  column->setContentsMargins(24, 16, 24, 24);
  column->setSpacing(16);
  const PpUpsellTemplate start = _deps.existing.value_or(PpUpsellTemplate{});
  _fields = new PpPackageFormFields(PpPackageFormValues::of(start), content.get());
  column->addWidget(_fields);
  _category = new QComboBox(content.get());
  _category->setFixedHeight(40);
  _category->setStyleSheet(QStringLiteral(
      "QComboBox { background: rgba(255, 255, 255, 10); color: white; border: 1px solid rgba(255, 255, 255, 30);"
      " border-radius: 6px; padding: 0 10px; font-size: 13pt; }"
      " QComboBox QAbstractItemView { background: #232326; color: white; selection-background-color: #2E2E32; }"));
  _category->addItem(QStringLiteral("未分类"), kUncategorised);
  for (const PpUpsellTemplateCategory& category : _deps.categories) _category->addItem(category.name, qlonglong(category.id));
  // An id missing from the list makes findData return -1, which falls back to entry 0: a template
  // of category 7, with 3 and 5 listed, opens on "未分类", and saving it then stores no category.
  const int chosen = start.categoryId ? _category->findData(qlonglong(*start.categoryId)) : 0;
  _category->setCurrentIndex(chosen < 0 ? 0 : chosen);
  ppFormLabelledRow(column, QStringLiteral("所属分类"), content.get())->addWidget(_category);
  _saveButton = ppFormSaveButton(content.get());
  connect(_saveButton, &QPushButton::clicked, this, [this] { _save(); });
  column->addWidget(_saveButton);
  column->addStretch(1);
  outer->addWidget(ppScrollingSettingsTab(std::move(content), {}), 1);
}

QCoro::Task<> PpUpsellTemplateFormDialog::open(QWidget* context, PpTemplateFormDeps deps) {
  std::unique_ptr<CommonDialog> frame =
      ppSettingsFrame(kWidth, kMaxHeight, std::make_unique<PpUpsellTemplateFormDialog>(std::move(deps)));
  // A click on the barrier does not close the form, so typed values survive a stray click.
  co_await showCommonDialog(context, std::move(frame), DialogOptions{.barrierColor = QColor(0, 0, 0, 204),
                                                                     .barrierDismissible = false,
                                                                     .dismissWithEsc = true,
                                                                     .draggable = true});
}

QCoro::Task<> PpUpsellTemplateFormDialog::_save() {
  // Drops a second click while a write is pending. Nothing suspends between this check and setting
  // the flag, so two clicks cannot both pass; a failed field check leaves the flag false.
  if (_saving) co_return;
  const std::expected<PpPackageFormValues, QString> read = _fields->read();
  if (!read) {
    ppShowSettingsBar(_deps.view, InfoBarSeverity::Warning, read.error());
    co_return;
  }
  // The form may be destroyed during the write. These locals live in the coroutine frame, so the
  // bars and the after-save step do not depend on _deps.
  QPointer<PpUpsellTemplateFormDialog> self(this);
  const std::shared_ptr<ViewUtil> view = _deps.view;
  const std::function<void()> onSaved = _deps.onSaved;
  const qlonglong chosen = _category->currentData().toLongLong();
  const std::optional<std::int64_t> categoryId = chosen == kUncategorised ? std::nullopt : std::optional<std::int64_t>(chosen);
  _saving = true;
  try {
    PpUpsellTemplateRepository repository(_deps.database);
    if (_deps.existing) {
      // Starting from the stored template keeps whatever the form does not edit, such as its id.
      PpUpsellTemplate tpl = *_deps.existing;
      tpl.categoryId = categoryId;
      tpl.name = read->name;
      tpl.photoCount = read->photoCount;
      tpl.services = read->services;
      tpl.priceCents = read->priceCents;
      tpl.strikePriceCents = read->strikePriceCents;
      auto updating = repository.updateTemplate(std::move(tpl));
      co_await updating;
    } else {
      auto inserting = repository.insertTemplate(categoryId, read->name, read->photoCount, read->priceCents,
                                                 read->services, read->strikePriceCents);
      co_await inserting;
    }
  } catch (const std::exception& error) {
    // The copied view reports the error even if the form has gone; the flag is a member and needs
    // the form alive. Resetting it allows another try.
    ppShowSettingsBar(view, InfoBarSeverity::Error, QStringLiteral("保存失败：%1").arg(formatUserError(error)));
    if (self) _saving = false;
    co_return;
  }
  if (!self) co_return;
  // Closing may take the form with it, so the lines below use locals instead of members.
  DialogRoute::finishOf(this);
  if (onSaved) onSaved();
  ppShowSettingsBar(view, InfoBarSeverity::Success, QStringLiteral("已保存"));
}
