/*
 * Edits the pick options and upsell packages of a project or a pick preset. The option fields are
 * written straight into the shared record, followed by onChanged, while package changes go through
 * the PpPackageOwner closures to the database and come back by reloading the list. _refresh copies
 * the record into the switches and _showPackages copies _packages into the tiles, so neither
 * widget set is a source of truth. The coroutines hold a QPointer to the section, because it can
 * be deleted during any wait.
 */
#include "pick_photo/page/package/pp_package_settings_section.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "page/component/common/app_style.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/settings_text_box.h"
#include "page/component/common/toggle_switch.h"
#include "page/component/common/view_util_dialogs.h"
#include "pick_photo/page/package/pp_amount_inputs.h"
#include "pick_photo/page/package/pp_upsell_package_form_dialog.h"
#include "pick_photo/page/package/pp_upsell_package_tile.h"
#include "pick_photo/page/settings/pp_action_menu.h"
#include "pick_photo/page/templates/pp_upsell_template_dialog.h"
#include "pick_photo/page/settings/pp_settings_frame.h"
#include "pick_photo/service/pp_pick_quota.h"

namespace {

QLabel* sectionText(const QString& text, const QString& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QStringLiteral("QLabel { background: transparent; %1 }").arg(style));
  return label;
}

const QString kRowLabelStyle = QStringLiteral("color: white; font-size: 14pt;");
// HexArgb keeps the alpha of the colour in the style sheet; the default name format would drop it.
const QString kSecondaryStyle =
    QStringLiteral("color: %1; font-size: 12pt;").arg(QColor::fromRgba(app_style::kSecondaryText).name(QColor::HexArgb));

// Gives back two things: the box as the return value and its layout through `column`. The style is
// tied to the object name so that the background and radius do not spread to the widgets inside.
QWidget* panel(QWidget* parent, QVBoxLayout*& column) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("ppPackagePanel"));
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(QStringLiteral("#ppPackagePanel { background: rgba(255, 255, 255, 8); border-radius: 8px; }"));
  column = new QVBoxLayout(box);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(12);
  return box;
}

QHBoxLayout* plainRow(QVBoxLayout* column) {
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  column->addLayout(row);
  return row;
}

std::size_t requiredCount(const std::vector<PpUpsellPackageFields>& packages) {
  return static_cast<std::size_t>(
      std::count_if(packages.begin(), packages.end(), [](const PpUpsellPackageFields& p) { return p.isRequired > 0; }));
}

}  // namespace

std::unique_ptr<PpPackageSettingsSection> PpPackageSettingsSection::forProject(AppDatabase& database,
                                                                               std::shared_ptr<PpProjectSettings> settings,
                                                                               PpPackageSectionDeps deps) {
  PpPackageOwner packages = ppProjectPackages(database, settings->projectId);
  // This shared_ptr points at the PpPickOptions part but shares ownership of the whole settings
  // object. Edits here therefore reach the caller's object, which stays alive as long as the
  // section does.
  std::shared_ptr<PpPickOptions> record(settings, settings.get());
  return std::unique_ptr<PpPackageSettingsSection>(
      new PpPackageSettingsSection(database, std::move(record), std::move(packages), std::move(deps)));
}

std::unique_ptr<PpPackageSettingsSection> PpPackageSettingsSection::forPickPreset(AppDatabase& database,
                                                                                  std::shared_ptr<PpPickPreset> preset,
                                                                                  PpPackageSectionDeps deps) {
  PpPackageOwner packages = ppPresetPackages(database, preset->id);
  std::shared_ptr<PpPickOptions> record(preset, preset.get());
  return std::unique_ptr<PpPackageSettingsSection>(
      new PpPackageSettingsSection(database, std::move(record), std::move(packages), std::move(deps)));
}

PpPackageSettingsSection::PpPackageSettingsSection(AppDatabase& database, std::shared_ptr<PpPickOptions> record,
                                                   PpPackageOwner packages, PpPackageSectionDeps deps)
    : _database(database), _record(std::move(record)), _owner(std::move(packages)), _deps(std::move(deps)) {
  // The order matters: _refresh and _showPackages write to widgets that _build makes.
  // _loadPackages comes last and replaces the first display when the list arrives.
  _build();
  _refresh();
  _showPackages();
  _loadPackages();
}

void PpPackageSettingsSection::_build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  column->addWidget(sectionText(QStringLiteral("基础套餐"), QStringLiteral("color: white; font-size: 16pt; font-weight: 600;"), this));
  QVBoxLayout* baseColumn = nullptr;
  column->addWidget(panel(this, baseColumn));
  QHBoxLayout* baseRow = plainRow(baseColumn);
  baseRow->addWidget(sectionText(QStringLiteral("可选张数"), kRowLabelStyle, this));
  // An unset count shows as empty and a set 0 shows as "0"; _persistBaseCount keeps the same
  // distinction when it reads the field.
  const QString count = _record->baseSelectableCount ? QString::number(*_record->baseSelectableCount) : QString();
  _baseCount = new SettingsTextBox(SettingsTextBoxOptions{.text = count,
                                                          .placeholder = QStringLiteral("选填"),
                                                          .validator = ppNonNegativeIntInputFormatter(nullptr),
                                                          .inputHints = Qt::ImhDigitsOnly,
                                                          .suffix = QStringLiteral("张")},
                                   this);
  _baseCount->setFixedSize(160, 36);
  // Every change, submission and end of editing.
  connect(_baseCount->field(), &QLineEdit::textEdited, this, [this] { _persistBaseCount(); });
  // Enter can trigger this as well as returnPressed, so one entry may be saved more than once.
  // That repeats the same assignment, though onChanged runs each time.
  connect(_baseCount->field(), &QLineEdit::editingFinished, this, [this] { _persistBaseCount(); });
  connect(_baseCount->field(), &QLineEdit::returnPressed, this, [this] { _persistBaseCount(); });
  baseRow->addWidget(_baseCount);
  baseRow->addStretch(1);

  QHBoxLayout* upsellRow = plainRow(static_cast<QVBoxLayout*>(column));
  upsellRow->addWidget(sectionText(QStringLiteral("二销套餐"), QStringLiteral("color: white; font-size: 16pt; font-weight: 600;"), this));
  _upsell = new ToggleSwitch(this);
  upsellRow->addWidget(_upsell);
  _upsellState = sectionText({}, kSecondaryStyle, this);
  upsellRow->addWidget(_upsellState);
  upsellRow->addStretch(1);
  // The record is set before _refresh, which reads the switch, its caption and the panel's
  // visibility back from it.
  connect(_upsell, &ToggleSwitch::clicked, this, [this](bool on) {
    _record->upsellEnabled = on ? 1 : 0;
    _refresh();
    if (_deps.onChanged) _deps.onChanged();
  });

  QVBoxLayout* upsellColumn = nullptr;
  _upsellPanel = panel(this, upsellColumn);
  QHBoxLayout* perPhotoRow = plainRow(upsellColumn);
  perPhotoRow->addWidget(sectionText(QStringLiteral("单张加片"), kRowLabelStyle, _upsellPanel));
  perPhotoRow->addWidget(sectionText(QStringLiteral("超过可选张数后，每张加收:"), kSecondaryStyle, _upsellPanel));
  const QString yuan = _record->upsellPerPhotoExtra < 1 ? QString() : ppPickFormatYuanFromCents(_record->upsellPerPhotoExtra);
  _perPhoto = new SettingsTextBox(SettingsTextBoxOptions{.text = yuan,
                                                         .placeholder = QStringLiteral("选填"),
                                                         .validator = ppPriceYuanInputFormatter(nullptr),
                                                         .inputHints = Qt::ImhFormattedNumbersOnly,
                                                         .suffix = QStringLiteral("元")},
                                  _upsellPanel);
  _perPhoto->setFixedSize(160, 36);
  // textEdited reports typing by the user and not setText, so filling the field from code would
  // not save anything.
  connect(_perPhoto->field(), &QLineEdit::textEdited, this, [this] { _persistUpsellFields(); });
  perPhotoRow->addWidget(_perPhoto);
  perPhotoRow->addStretch(1);
  QHBoxLayout* packagesRow = plainRow(upsellColumn);
  packagesRow->addWidget(sectionText(QStringLiteral("优惠套餐"), kRowLabelStyle, _upsellPanel));
  _add = new QPushButton(QStringLiteral("+ 添加套餐"), _upsellPanel);
  _add->setCursor(Qt::PointingHandCursor);
  _add->setFocusPolicy(Qt::NoFocus);
  _add->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; font-size: 12pt;"
                                     " padding: 0 4px; }")
                          .arg(QColor::fromRgba(app_style::kAccentGreen).name()));
  connect(_add, &QPushButton::clicked, this, [this] { _showAddMenu(); });
  packagesRow->addWidget(_add);
  packagesRow->addStretch(1);
  _multi = new QCheckBox(QStringLiteral("套餐可多选"), _upsellPanel);
  _multi->setCursor(Qt::PointingHandCursor);
  // clicked, unlike toggled, is not emitted by setChecked, so _refresh can correct the box without
  // calling _setMultiChoice again.
  connect(_multi, &QCheckBox::clicked, this, [this](bool on) { _setMultiChoice(on); });
  packagesRow->addWidget(_multi);
  _list = new QVBoxLayout;
  _list->setSpacing(10);
  upsellColumn->addLayout(_list);
  column->addWidget(_upsellPanel);
  column->addStretch(1);
}

// Shows the record's state and never changes it, so it can be called after an accepted change and
// after a refused one.
void PpPackageSettingsSection::_refresh() {
  const bool on = _record->upsellEnabled != 0;
  _upsell->setChecked(on);
  _upsellState->setText(on ? QStringLiteral("已开启") : QStringLiteral("已关闭"));
  _upsellPanel->setVisible(on);
  _multi->setChecked(_record->upsellPackagesAllowMulti != 0);
}

// Empty text clears the count to none, "12" stores 12 and a negative number is raised to 0. Text
// that is not a number returns early, leaving the record as it was and onChanged uncalled.
void PpPackageSettingsSection::_persistBaseCount() {
  const QString text = _baseCount->field()->text().trimmed();
  std::optional<std::int64_t> count;
  if (!text.isEmpty()) {
    bool number = false;
    const qlonglong parsed = text.toLongLong(&number);
    if (!number) return;
    count = std::max<qlonglong>(parsed, 0);
  }
  _record->baseSelectableCount = count;
  if (_deps.onChanged) _deps.onChanged();
}

void PpPackageSettingsSection::_persistUpsellFields() {
  // Text that gives no amount is stored as 0, which the constructor of the field shows as empty
  // again.
  _record->upsellPerPhotoExtra = ppParseYuanToCents(_perPhoto->field()->text()).value_or(0);
  if (_deps.onChanged) _deps.onChanged();
}

void PpPackageSettingsSection::_warn(const QString& text) { ppShowSettingsBar(_deps.view, InfoBarSeverity::Warning, text); }

void PpPackageSettingsSection::_setMultiChoice(bool on) {
  // With two required packages, single choice could not satisfy both, so switching off is refused;
  // with one or none it goes through. The click has already cleared the check mark by now, and
  // _refresh sets it again from the unchanged record.
  if (!on && requiredCount(_packages) >= 2) {
    _warn(QStringLiteral("存在多个必选套餐时，不可关闭套餐多选"));
    _refresh();
    return;
  }
  _record->upsellPackagesAllowMulti = on ? 1 : 0;
  _refresh();
  if (_deps.onChanged) _deps.onChanged();
  _notifyPickPage();
}

QMenu* PpPackageSettingsSection::addMenu() const { return _addMenu; }

void PpPackageSettingsSection::_showAddMenu() {
  // The button is invisible while the upsell panel is hidden, and a menu must not open at the
  // place of a hidden button.
  if (!_add->isVisible()) return;
  _addMenu = ppPopupActionMenu(this,
                               {
                                   {QStringLiteral("从模板中选择"), [this] { _pickTemplateAndAdd(); }},
                                   {QStringLiteral("新建套餐"), [this] { _openPackageForm(std::nullopt); }},
                               },
                               _add->mapToGlobal(QPoint(0, _add->height())));
}

QCoro::Task<> PpPackageSettingsSection::_notifyPickPage() {
  // Only a project's changes are announced; a preset's end here, as they do when no callback was
  // given.
  if (_owner.isPreset || !_deps.packagesChanged) co_return;
  // Copied into the coroutine, so the callback survives if the section and its _deps are deleted
  // while it is running.
  const auto tell = _deps.packagesChanged;
  auto telling = tell(_owner.ownerId);
  co_await telling;
}

// The listener is told first and the list reloaded once that has finished. The reload is started
// without waiting, so callers continue before the new tiles are shown.
QCoro::Task<> PpPackageSettingsSection::_afterPackagesChanged() {
  QPointer<PpPackageSettingsSection> self(this);
  auto telling = _notifyPickPage();
  co_await telling;
  if (self) self->_loadPackages();
}

QCoro::Task<> PpPackageSettingsSection::_openPackageForm(std::optional<PpUpsellPackageFields> existing) {
  QPointer<PpPackageSettingsSection> self(this);
  if (existing) {
    // The card may show an older state than the database holds.
    auto reading = _owner.getById(existing->id);
    std::optional<PpUpsellPackageFields> fresh = co_await reading;
    // If the row can no longer be found, the form opens with the card's copy instead.
    if (fresh) existing = std::move(fresh);
  }
  // The section may have been deleted or hidden during the read. `self` must be tested first,
  // because isVisible() on a deleted section would be invalid.
  if (!self || !isVisible()) co_return;
  // onSaved captures the guard and not `this`, so a save that ends after the section is gone skips
  // the reload.
  PpPackageFormDeps form{
      .packages = _owner,
      .existing = std::move(existing),
      .allowMulti = _record->upsellPackagesAllowMulti != 0,
      .onSaved = [self]() -> QCoro::Task<> {
        if (self) co_await self->_afterPackagesChanged();
      },
      .view = _deps.view,
  };
  co_await PpUpsellPackageFormDialog::open(this, std::move(form));
}

QCoro::Task<> PpPackageSettingsSection::_pickTemplateAndAdd() {
  QPointer<PpPackageSettingsSection> self(this);
  // Copied before the first wait, so that the message at the end needs no member of the section.
  const std::shared_ptr<ViewUtil> view = _deps.view;
  auto picking = openPpUpsellTemplatePicker(this, _database);
  const std::optional<PpUpsellTemplate> chosen = co_await picking;
  // Covers three cases: nothing was picked, the section was deleted, or it was hidden while the
  // picker was open. Nothing is stored in any of them.
  if (!chosen || !self || !isVisible()) co_return;
  auto appending = _owner.append(PpUpsellPackageFields::fromTemplate(*chosen, 0));
  co_await appending;
  if (!self) co_return;
  auto after = _afterPackagesChanged();
  co_await after;
  // Uses the local `view` because the section may have gone during the last wait; the package is
  // stored by then, so the message still holds.
  ppShowSettingsBar(view, InfoBarSeverity::Success, QStringLiteral("已从模板添加套餐"));
}

// Loads can overlap, and the last one started wins. If loads 3 and 4 are both running, _loads is
// 4, so the result of 3 is dropped whenever it arrives and cannot overwrite newer data.
QCoro::Task<> PpPackageSettingsSection::_loadPackages() {
  QPointer<PpPackageSettingsSection> self(this);
  const std::uint64_t load = ++_loads;
  auto listing = _owner.list();
  std::vector<PpUpsellPackageFields> listed = co_await listing;
  if (!self || load != _loads) co_return;
  _packages = std::move(listed);
  // Cleared before _showPackages, which would otherwise show the progress ring instead of the
  // list.
  _loading = false;
  _showPackages();
}

void PpPackageSettingsSection::_showPackages() {
  // takeAt hands over the layout item, which must be deleted here. Deleting the item does not
  // delete its widget, so that is released separately, and later, since a tile's own action may
  // have led to this call.
  while (QLayoutItem* item = _list->takeAt(0)) {
    if (QWidget* shown = item->widget()) {
      shown->hide();
      shown->deleteLater();
    }
    delete item;
  }
  // The old widgets still exist until the event loop deletes them, but these pointers must not
  // refer to them any longer.
  _tiles.clear();
  _ring = nullptr;
  _empty = nullptr;
  // Exactly one of three views is built: the ring while loading, the hint for an empty list, or
  // one tile per package.
  if (_loading) {
    _ring = new ProgressRing(_upsellPanel);
    _list->addWidget(_ring, 0, Qt::AlignHCenter);
    return;
  }
  if (_packages.empty()) {
    _empty = sectionText(QStringLiteral("暂无套餐，请添加"), kSecondaryStyle, _upsellPanel);
    _list->addWidget(_empty);
    return;
  }
  for (const PpUpsellPackageFields& package : _packages) {
    // Each action holds its own copy of the package, so it stays valid when _packages is replaced
    // by a later load. _openPackageForm reads the row again before editing for the same reason.
    auto* tile = new PpUpsellPackageTile(package,
                                         PpUpsellPackageTileActions{
                                             .toggleRequired = [this, package] { _toggleRequired(package); },
                                             .toggleRecommended = [this, package] { _toggleRecommended(package); },
                                             .edit = [this, package] { _openPackageForm(package); },
                                             .remove = [this, package] { _delete(package); },
                                         },
                                         _upsellPanel);
    _list->addWidget(tile);
    _tiles.push_back(tile);
  }
}

QCoro::Task<> PpPackageSettingsSection::_toggleRequired(PpUpsellPackageFields package) {
  // Compares ids to leave the clicked package out of the search, so its own flag does not count as
  // another required one.
  const bool otherRequired = std::any_of(_packages.begin(), _packages.end(), [&package](const PpUpsellPackageFields& p) {
    return p.id != package.id && p.isRequired > 0;
  });
  // Only switching on is restricted. Without multiple choice and with A required, a click on B is
  // refused, while a click on A still switches A off.
  if (package.isRequired <= 0 && _record->upsellPackagesAllowMulti == 0 && otherRequired) {
    _warn(QStringLiteral("不支持多选时仅可设一个必选套餐"));
    co_return;
  }
  QPointer<PpPackageSettingsSection> self(this);
  package.isRequired = package.isRequired > 0 ? 0 : 1;
  auto updating = _owner.update(std::move(package));
  // `package` is a parameter by value and lives in the coroutine, so the tile that started this
  // may be deleted meanwhile.
  co_await updating;
  if (self) co_await self->_afterPackagesChanged();
}

QCoro::Task<> PpPackageSettingsSection::_toggleRecommended(PpUpsellPackageFields package) {
  QPointer<PpPackageSettingsSection> self(this);
  package.isRecommended = package.isRecommended > 0 ? 0 : 1;
  auto updating = _owner.update(std::move(package));
  co_await updating;
  // The list is reloaded without _notifyPickPage, unlike after a change of the required flag, and
  // there is no limit on how many packages are recommended.
  if (self) self->_loadPackages();
}

QCoro::Task<> PpPackageSettingsSection::_delete(PpUpsellPackageFields package) {
  QPointer<PpPackageSettingsSection> self(this);
  const QString title = QStringLiteral("删除套餐");
  const QString content = QStringLiteral("确定删除「%1」？").arg(package.name);
  ConfirmDialogOptions options;
  options.content = content;
  auto asking = ViewUtilDialogs::askConfirmation(this, title, std::move(options));
  const bool confirmed = co_await asking;
  // A refusal and a section deleted while the question was open both end here, before anything is
  // removed.
  if (!confirmed || !self) co_return;
  auto deleting = _owner.remove(package.id);
  co_await deleting;
  // Reached after the removal has completed, so the reload no longer lists the package. The
  // deletion itself stands even if the section has gone.
  if (self) co_await self->_afterPackagesChanged();
}
