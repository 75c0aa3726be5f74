/*
 * One dialog lists the upsell templates by category in two modes: the manager edits templates and
 * categories, the picker hands back one template and closes. The view is rebuilt from the loaded
 * lists by _showChips and _showTemplates, and each change in the database is followed by _reload,
 * which reads both lists afresh. The work runs in coroutines on which the dialog may be destroyed,
 * so they hold a QPointer to it and test that after waiting before they touch a member.
 */
#include "pick_photo/page/templates/pp_upsell_template_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/common_dialog.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/view_util_dialogs.h"
#include "pick_photo/data/pp_upsell_package_fields.h"
#include "pick_photo/data/pp_upsell_template_repository.h"
#include "pick_photo/page/package/pp_name_entry_dialog.h"
#include "pick_photo/page/package/pp_package_card.h"
#include "pick_photo/page/settings/pp_settings_dialog_header.h"
#include "pick_photo/page/settings/pp_settings_frame.h"
#include "pick_photo/page/templates/pp_template_chip.h"
#include "pick_photo/page/templates/pp_upsell_template_form_dialog.h"

namespace {

const QStringList kTemplateManagerNotes = {
    QStringLiteral("·套餐模板用于套餐中的加价项，可在项目设置中关联到具体套餐"),
    QStringLiteral("·可按分类筛选；右键分类可重命名或删除"),
};

// Empties a layout for a rebuild. The widgets are hidden at once because deleteLater only takes
// effect back in the event loop, and they are not deleted directly because a rebuild can start
// inside a chip's own tap handler. takeAt hands over the layout item, so it is deleted here; a
// stretch has no widget and loses just its item.
void clearTemplateLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* shown = item->widget()) {
      shown->hide();
      shown->deleteLater();
    }
    delete item;
  }
}

PpNameEntryOptions categoryNameEntry(const QString& title, const QString& text) {
  return PpNameEntryOptions{.title = title,
                            .placeholder = QStringLiteral("分类名称"),
                            .confirmText = QStringLiteral("确定"),
                            .text = text,
                            .blankStaysOpen = true};
}

DialogOptions draggableTemplateFrame() {
  return DialogOptions{.barrierColor = QColor(0, 0, 0, 204),
                       .barrierDismissible = false,
                       .dismissWithEsc = true,
                       .draggable = true};
}

}  // namespace

PpUpsellTemplateDialog::PpUpsellTemplateDialog(AppDatabase& database, bool pickerMode, std::shared_ptr<ViewUtil> view,
                                               QWidget* parent)
    : QWidget(parent), _database(database), _picker(pickerMode), _view(std::move(view)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _header = new PpSettingsDialogHeader(_picker ? QStringLiteral("从模板中选择") : QStringLiteral("套餐模板"),
                                       _picker ? QStringList() : kTemplateManagerNotes, this);
  if (!_picker) {
    _newTemplate = new QPushButton(QStringLiteral("+ 新建模板"), _header);
    _newTemplate->setObjectName(QString::fromLatin1(app_style_names::kFilledButton));
    _newTemplate->setCursor(Qt::PointingHandCursor);
    _newTemplate->setFocusPolicy(Qt::NoFocus);
    _newTemplate->setFixedHeight(30);
    connect(_newTemplate, &QPushButton::clicked, this, [this] { _openForm(std::nullopt); });
    _header->addBeforeClose(_newTemplate);
  }
  column->addWidget(_header);

  auto* chipStrip = new QWidget;
  _chipRow = new QHBoxLayout(chipStrip);
  _chipRow->setContentsMargins(20, 12, 20, 12);
  _chipRow->setSpacing(8);
  auto* chipScroll = new QScrollArea(this);
  chipScroll->setWidgetResizable(true);
  chipScroll->setFrameShape(QFrame::NoFrame);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setFixedHeight(60);
  chipScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  chipScroll->viewport()->setAutoFillBackground(false);
  chipStrip->setAttribute(Qt::WA_TranslucentBackground);
  // The scroll area takes ownership of the strip, which was created without a parent.
  chipScroll->setWidget(chipStrip);
  column->addWidget(chipScroll);

  auto list = std::make_unique<QWidget>();
  auto* listColumn = new QVBoxLayout(list.get());
  listColumn->setContentsMargins(0, 0, 0, 0);
  // The cards get a layout of their own inside the column, so clearing it leaves the stretch
  // below, which keeps a short list at the top.
  _list = new QVBoxLayout;
  _list->setSpacing(10);
  listColumn->addLayout(_list);
  listColumn->addStretch(1);
  column->addWidget(ppScrollingSettingsTab(std::move(list), {20, 0, 20, 20}), 1);
  _showChips();
  _showTemplates();
}

void PpUpsellTemplateDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget gets a show event each time it is shown again; just the first one loads.
  if (_opened) return;
  _opened = true;
  _reload();
}

// Reads categories and templates, then publishes both together. Every call takes a new number, and
// a call that finds a newer one after a wait gives up. If load 1 is still waiting when a chip tap
// starts load 2, load 1 sees 1 against 2 and stops, so a slow old answer cannot replace the newer
// one.
QCoro::Task<> PpUpsellTemplateDialog::_reload() {
  QPointer<PpUpsellTemplateDialog> self(this);
  const std::uint64_t load = ++_loads;
  _loading = true;
  // With _loading set this puts up the progress ring in place of the old cards.
  _showTemplates();
  PpUpsellTemplateRepository repository(_database);
  auto listingCategories = repository.listCategories();
  std::vector<PpUpsellTemplateCategory> categories = co_await listingCategories;
  // The pointer is tested first, since _loads may be read only while the dialog lives.
  if (!self || load != _loads) co_return;
  auto listingTemplates = repository.listTemplates(_filter);
  std::vector<PpUpsellTemplate> templates = co_await listingTemplates;
  if (!self || load != _loads) co_return;
  // Assigned after both waits, so chips and cards come from the same load.
  _categories = std::move(categories);
  _templates = std::move(templates);
  _loading = false;
  _showChips();
  _showTemplates();
}

void PpUpsellTemplateDialog::_setFilter(std::optional<std::int64_t> categoryId) {
  _filter = categoryId;
  // Marks the tapped chip as selected at once; the cards follow when the load ends.
  _showChips();
  _reload();
}

void PpUpsellTemplateDialog::_showChips() {
  clearTemplateLayout(_chipRow);
  _chips.clear();
  QWidget* strip = _chipRow->parentWidget();
  const auto addChip = [this](PpTemplateChip* chip) {
    _chipRow->addWidget(chip);
    _chips.push_back(chip);
    chip->show();
  };
  // An empty filter means all categories. It compares unequal to every id below, so this chip
  // alone is selected then.
  addChip(new PpTemplateChip(QStringLiteral("全部"), !_filter, [this] { _setFilter(std::nullopt); }, {}, strip));
  for (const PpUpsellTemplateCategory& category : _categories) {
    std::vector<PpMenuAction> menu;
    if (!_picker) {
      // The actions hold copies of the category, because _categories is replaced by a reload while
      // a menu may still be open.
      menu = {{QStringLiteral("重命名"), [this, category] { _renameCategory(category); }},
              {QStringLiteral("删除分类"), [this, category] { _confirmDeleteCategory(category); }}};
    }
    addChip(new PpTemplateChip(category.name, _filter == category.id, [this, id = category.id] { _setFilter(id); },
                               std::move(menu), strip));
  }
  if (!_picker) addChip(new PpTemplateChip(QStringLiteral("+ 添加分类"), false, [this] { _addCategory(); }, {}, strip));
  _chipRow->addStretch(1);
}

void PpUpsellTemplateDialog::_showTemplates() {
  clearTemplateLayout(_list);
  _cards.clear();
  // The old ring and label are already due for deletion, so the pointers must not outlast the
  // clearing.
  _ring = nullptr;
  _empty = nullptr;
  QWidget* holder = _list->parentWidget();
  // Tested before the empty case, so a list still being read is not reported as having no
  // templates.
  if (_loading) {
    _ring = new ProgressRing(holder);
    _list->addWidget(_ring, 0, Qt::AlignHCenter);
    return;
  }
  if (_templates.empty()) {
    _empty = new QLabel(QStringLiteral("暂无模板"), holder);
    _empty->setStyleSheet(QStringLiteral("QLabel { background: transparent; color: %1; font-size: 12pt; }")
                              .arg(QColor::fromRgba(app_style::kSecondaryText).name(QColor::HexArgb)));
    _list->addWidget(_empty, 0, Qt::AlignHCenter);
    return;
  }
  for (const PpUpsellTemplate& tpl : _templates) {
    PpPackageCardBehaviour behaviour;
    behaviour.labelServices = true;
    if (_picker) {
      // The choice is handed over before the route finishes, as the waiting picker function reads
      // it once the dialog has closed.
      behaviour.onTap = [this, tpl] {
        if (_onChosen) _onChosen(tpl);
        DialogRoute::finishOf(this);
      };
    } else {
      // The template is captured by value here and in the actions, so they stay valid after
      // _templates is replaced.
      behaviour.menu = [this, tpl] {
        return std::vector<PpMenuAction>{{QStringLiteral("编辑"), [this, tpl] { _openForm(tpl); }},
                                         {QStringLiteral("删除"), [this, tpl] { _confirmDeleteTemplate(tpl); }}};
      };
    }
    auto* card = new PpPackageCard(PpUpsellPackageFields::fromTemplate(tpl, 0), std::move(behaviour), holder);
    _list->addWidget(card);
    _cards.push_back(card);
  }
}

QCoro::Task<> PpUpsellTemplateDialog::_addCategory() {
  QPointer<PpUpsellTemplateDialog> self(this);
  auto asking = PpNameEntryDialog::ask(this, categoryNameEntry(QStringLiteral("添加分类"), {}));
  const std::optional<QString> name = co_await asking;
  // No name means the entry was given up, and nothing is written. The dialog is tested too, since
  // _database is reached through it.
  if (!name || !self) co_return;
  PpUpsellTemplateRepository repository(_database);
  auto inserting = repository.insertCategory(*name);
  co_await inserting;
  // Once begun, the insert is awaited to its end even if the dialog goes away meanwhile; just the
  // reload is skipped.
  if (self) _reload();
}

// Taken by value, so the category lives in the coroutine across both waits. The new name goes into
// this copy, and the chip shows it after the reload.
QCoro::Task<> PpUpsellTemplateDialog::_renameCategory(PpUpsellTemplateCategory category) {
  QPointer<PpUpsellTemplateDialog> self(this);
  auto asking = PpNameEntryDialog::ask(this, categoryNameEntry(QStringLiteral("重命名分类"), category.name));
  const std::optional<QString> name = co_await asking;
  if (!name || !self) co_return;
  category.name = *name;
  PpUpsellTemplateRepository repository(_database);
  auto updating = repository.updateCategory(std::move(category));
  co_await updating;
  if (self) _reload();
}

QCoro::Task<> PpUpsellTemplateDialog::_confirmDeleteCategory(PpUpsellTemplateCategory category) {
  QPointer<PpUpsellTemplateDialog> self(this);
  ConfirmDialogOptions question;
  question.content = QStringLiteral("确定删除分类「%1」？其下模板将变为未分类。").arg(category.name);
  auto asking = ViewUtilDialogs::askConfirmation(this, QStringLiteral("删除分类"), std::move(question));
  // The answer is awaited before the dialog is tested, so the test covers the time the question
  // was open.
  if (!co_await asking || !self) co_return;
  PpUpsellTemplateRepository repository(_database);
  auto deleting = repository.deleteCategory(category.id);
  co_await deleting;
  if (!self) co_return;
  // Cleared before the chips and the reload, which both read it. Deleting category 4 while
  // filtering by 4 falls back to all templates; with a filter of 2 the filter stays.
  if (_filter == category.id) _filter.reset();
  _showChips();
  _reload();
}

QCoro::Task<> PpUpsellTemplateDialog::_confirmDeleteTemplate(PpUpsellTemplate tpl) {
  QPointer<PpUpsellTemplateDialog> self(this);
  ConfirmDialogOptions question;
  question.content = QStringLiteral("确定删除「%1」？").arg(tpl.name);
  auto asking = ViewUtilDialogs::askConfirmation(this, QStringLiteral("删除模板"), std::move(question));
  if (!co_await asking || !self) co_return;
  PpUpsellTemplateRepository repository(_database);
  auto deleting = repository.deleteTemplate(tpl.id);
  co_await deleting;
  if (self) _reload();
}

// Opens the form for a new template when `existing` is empty, otherwise to edit that one. The form
// gets the categories of the last finished load.
QCoro::Task<> PpUpsellTemplateDialog::_openForm(std::optional<PpUpsellTemplate> existing) {
  QPointer<PpUpsellTemplateDialog> self(this);
  PpTemplateFormDeps form{
      .database = _database,
      .categories = _categories,
      .existing = std::move(existing),
      .onSaved =
          [self] {
            // Goes through the guarded pointer because the form may report a save after this
            // dialog is gone.
            if (self) self->_reload();
          },
      .view = _view,
  };
  auto opening = PpUpsellTemplateFormDialog::open(this, std::move(form));
  co_await opening;
}

namespace {

std::unique_ptr<CommonDialog> templateFrame(std::unique_ptr<PpUpsellTemplateDialog> dialog) {
  // The mode is read before the dialog is moved into the frame, after which the pointer is null.
  const int width = dialog->isPicker() ? PpUpsellTemplateDialog::kPickerWidth : PpUpsellTemplateDialog::kManagerWidth;
  std::unique_ptr<CommonDialog> frame = ppSettingsFrame(width, PpUpsellTemplateDialog::kMaxHeight, std::move(dialog));
  // A fixed height keeps the frame from resizing as the ring gives way to few or many cards.
  frame->setFixedHeight(PpUpsellTemplateDialog::kMaxHeight);
  return frame;
}

}  // namespace

QCoro::Task<> openPpUpsellTemplateManager(QWidget* context, AppDatabase& database, std::shared_ptr<ViewUtil> view) {
  auto dialog = std::make_unique<PpUpsellTemplateDialog>(database, false, std::move(view));
  co_await showCommonDialog(context, templateFrame(std::move(dialog)), draggableTemplateFrame());
}

// Returns the tapped template, or an empty optional when the dialog is closed without a choice.
// The result is shared between this coroutine and the dialog's callback, so it stays valid
// whichever of them ends first.
QCoro::Task<std::optional<PpUpsellTemplate>> openPpUpsellTemplatePicker(QWidget* context, AppDatabase& database) {
  auto chosen = std::make_shared<std::optional<PpUpsellTemplate>>();
  // No view is needed: it is passed on just to the form, which opens from the manager's button and
  // card menu.
  auto dialog = std::make_unique<PpUpsellTemplateDialog>(database, true, nullptr);
  dialog->setOnChosen([chosen](const PpUpsellTemplate& tpl) { *chosen = tpl; });
  co_await showCommonDialog(context, templateFrame(std::move(dialog)), draggableTemplateFrame());
  co_return *chosen;
}
