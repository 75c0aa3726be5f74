/*
 * Loads the presets into shared objects and redraws the list and the editor from them after a
 * selection or a reload. `_selected` joins the parts: its row is marked, the editor changes that
 * very object, and `_saveSelected` writes a copy of it. Once a preset is made default, deleted or
 * created in the repository, `_reload` reads the list again, merges it with the object under edit
 * and calls `_show`. The coroutines can outlive the dialog, so those that use its members after a
 * wait hold a QPointer to it and test that first.
 */
#include "pick_photo/page/presets/pp_pick_preset_manager_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>
#include <optional>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/view_util_dialogs.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/page/presets/pp_new_preset_dialog.h"
#include "pick_photo/page/presets/pp_pick_preset_editor.h"
#include "pick_photo/page/presets/pp_pick_preset_row.h"
#include "pick_photo/page/settings/pp_settings_dialog_header.h"
#include "pick_photo/page/settings/pp_settings_frame.h"
#include "service/error_format.h"
#include "utils/view_util.h"

namespace {

const QStringList kPresetManagerNotes{
    QStringLiteral("·选片预设用于在创建项目时，快速对项目进行设置"),
    QStringLiteral("·更改已存在预设仅对之后创建的新项目有效，不影响已经创建的项目"),
    QStringLiteral("·可有多套预设，其中恰有一个默认；删除前需先将其他预设设为默认"),
    QStringLiteral("·至少保留一个预设"),
};

constexpr int kRowGap = 6;

// The editor's place, as wide as the frame allows; the editor follows its size.
class EditorSlot final : public QWidget {
 public:
  using QWidget::QWidget;
  // Called with the slot's new rectangle at each resize. The editor is a plain child of the slot
  // with no layout between them, so without this call it would keep its old size.
  std::function<void(QRect)> placed;
  QSize sizeHint() const override {
    return {PpPickPresetManagerDialog::kWidth, PpPickPresetManagerDialog::kEditingHeight};
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (placed) placed(rect());
  }
};

// Finds a preset by id, since a reload makes new objects for all but the selected one and pointers
// from before it can't be compared. Gives null when the id is gone; the callers then fall back to
// another preset.
std::shared_ptr<PpPickPreset> presetWithId(const std::vector<std::shared_ptr<PpPickPreset>>& presets,
                                           std::int64_t id) {
  for (const auto& preset : presets)
    if (preset->id == id) return preset;
  return nullptr;
}

// Nobody awaits this task, so it must handle its own errors and own what it uses. The preset is
// passed by value: the write holds the state at the moment of the edit while the editor goes on
// changing the shared object, and the copy stays valid if the dialog closes first.
QCoro::Task<> storePreset(AppDatabase& database, PpPickPreset preset, std::shared_ptr<ViewUtil> view) {
  try {
    PpSettingsRepository repository(database);
    auto storing = repository.updatePickPreset(std::move(preset));
    co_await storing;
  } catch (const std::exception& error) {
    // The preset object keeps the change; the next edit writes it again.
    ppShowSettingsBar(view, InfoBarSeverity::Error, QStringLiteral("保存失败：%1").arg(formatUserError(error)));
  }
}

}  // namespace

PpPickPresetManagerDialog::PpPickPresetManagerDialog(PpPickPresetManagerDeps deps, QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _header = new PpSettingsDialogHeader(QStringLiteral("选片预设"), kPresetManagerNotes, this);
  column->addWidget(_header);
  _ring = new ProgressRing(this);
  column->addWidget(_ring, 1, Qt::AlignCenter);
}

PpPickPresetManagerDialog::~PpPickPresetManagerDialog() = default;

// Defined here because QPointer casts from QObject to the dialog's class, which needs the complete
// type; the header only declares it.
PpNewPresetDialog* PpPickPresetManagerDialog::newPresetDialog() const { return _nameDialog; }

// Loading waits for the first showing. A widget can be shown again after being hidden, and
// `_loadStarted` keeps that from starting another load.
void PpPickPresetManagerDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_loadStarted) return;
  _loadStarted = true;
  _reload();
}

QCoro::Task<> PpPickPresetManagerDialog::_reload() {
  QPointer<PpPickPresetManagerDialog> self(this);
  AppDatabase& database = _deps.database;
  const std::uint64_t reload = ++_reloads;
  // Both answers are gathered in locals and the members change only after both have arrived. If
  // either query throws, the list and editor stay as they were.
  std::vector<PpPickPreset> listed;
  std::optional<PpPickPreset> fallback;
  try {
    PpSettingsRepository repository(database);
    auto listing = repository.listPickPresets();
    listed = co_await listing;
    auto finding = repository.getDefaultPickPreset();
    fallback = co_await finding;
  } catch (const std::exception& error) {
    if (self) ppShowSettingsBar(self->_deps.view, InfoBarSeverity::Error, formatUserError(error));
    co_return;
  }
  // `self` has to be tested first, because `_reloads` is a member. With reloads 1 and 2 under way
  // `_reloads` is 2, so the answer to 1 is dropped even when it comes last, and older rows can't
  // replace newer ones.
  if (!self || reload != _reloads) co_return;
  std::vector<std::shared_ptr<PpPickPreset>> presets;
  for (PpPickPreset& preset : listed) {
    // The selected preset stays the object its editor changes: a failed write's change is kept for the
    // next one. Only what other commands change is taken from the row: its name and default mark, so that
    // a later edit does not write back a default mark that moved meanwhile.
    if (_selected && preset.id == _selected->id) {
      _selected->name = preset.name;
      _selected->isDefault = preset.isDefault;
      presets.push_back(_selected);
    } else {
      presets.push_back(std::make_shared<PpPickPreset>(std::move(preset)));
    }
  }
  // The choice falls in this order: the preset selected before, the default, the first of the
  // list. With presets 1 (default), 2 and 3, deleting the selected 3 leaves no match for `before`,
  // so 1 is chosen.
  const std::optional<std::int64_t> before = _selected ? std::optional(_selected->id) : std::nullopt;
  std::shared_ptr<PpPickPreset> chosen = before ? presetWithId(presets, *before) : nullptr;
  if (!chosen && fallback) {
    chosen = presetWithId(presets, fallback->id);
    // The default is read after the list, so it can be one the list does not hold yet. Its own
    // object is then edited.
    if (!chosen) chosen = std::make_shared<PpPickPreset>(std::move(*fallback));
  }
  if (!chosen && !presets.empty()) chosen = presets.front();
  _presets = std::move(presets);
  // An empty `before` differs from any id, so the first load also starts on tab 0. A reload that
  // keeps the selection keeps the tab too.
  if (!chosen || chosen->id != before) _tabIndex = 0;
  _selected = std::move(chosen);
  _loading = false;
  _show();
}

// Brings the widgets in line with `_presets`, `_selected` and `_tabIndex`; callers set these
// first. `_showRows` reads `_selected->id` without a test, so it may run only in the branch where
// a preset is selected.
void PpPickPresetManagerDialog::_show() {
  const bool editing = !_loading && _selected;
  if (!editing) {
    if (_body) _body->hide();
    if (!_ring) {
      _ring = new ProgressRing(this);
      static_cast<QVBoxLayout*>(layout())->addWidget(_ring, 1, Qt::AlignCenter);
    }
    ppFitSettingsFrame(this, kWaitingHeight);
    return;
  }
  // Deleting the ring also takes it out of the layout, leaving the room to the body. On later
  // calls `_ring` is already null and the delete does nothing.
  delete _ring;
  _ring = nullptr;
  if (!_body) _buildBody();
  _body->show();
  _showRows();
  _showEditor();
  ppFitSettingsFrame(this, kEditingHeight);
}

// Runs once, at the first showing of a preset; later calls of `_show` reuse the body. It must come
// before `_showRows` and `_showEditor`, which put their widgets into `_rowColumn` and
// `_editorSlot`.
void PpPickPresetManagerDialog::_buildBody() {
  _body = new QWidget(this);
  auto* row = new QHBoxLayout(_body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  auto* listColumn = new QWidget(_body);
  listColumn->setFixedWidth(kListWidth);
  auto* column = new QVBoxLayout(listColumn);
  column->setContentsMargins(15, 15, 15, 15);
  column->setSpacing(12);
  auto* rows = new QWidget;
  _rowColumn = new QVBoxLayout(rows);
  _rowColumn->setContentsMargins(0, 0, 0, 0);
  _rowColumn->setSpacing(kRowGap);
  // The stretch stays the last item and holds the rows at the top. `_showRows` counts on it when
  // it inserts before the end.
  _rowColumn->addStretch(1);
  column->addWidget(ppScrollingSettingsTab(std::unique_ptr<QWidget>(rows), {}), 1);
  _newPreset = new QPushButton(QStringLiteral("新建预设"), listColumn);
  _newPreset->setObjectName(QString::fromLatin1(app_style_names::kFilledButton));
  _newPreset->setFixedHeight(32);
  _newPreset->setCursor(Qt::PointingHandCursor);
  connect(_newPreset, &QPushButton::clicked, this, &PpPickPresetManagerDialog::_showNewPresetDialog);
  column->addWidget(_newPreset);
  row->addWidget(listColumn);

  auto* line = new QWidget(_body);
  line->setFixedWidth(1);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 20);"));
  row->addWidget(line);

  auto* slot = new EditorSlot(_body);
  // The slot takes what the list and the line leave: in a frame of kWidth that is 900 - 220 - 1 =
  // 679, less than the width it hints at.
  slot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  slot->placed = [this](QRect place) {
    if (_editor) _editor->setPlace(place);
  };
  _editorSlot = slot;
  row->addWidget(slot, 1);
  static_cast<QVBoxLayout*>(layout())->addWidget(_body, 1);
}

void PpPickPresetManagerDialog::_showRows() {
  // The rows are replaced as a whole. This often runs inside a row's own click or menu callback,
  // so the old rows are hidden now and deleted only when control is back in the event loop; a
  // plain delete would destroy the button whose handler is still running.
  for (PpPickPresetRow* shown : _rows) {
    shown->hide();
    shown->deleteLater();
  }
  _rows.clear();
  const bool several = _presets.size() > 1;
  for (const std::shared_ptr<PpPickPreset>& preset : _presets) {
    const bool isDefault = preset->isDefault == 1;
    auto* presetRow = new PpPickPresetRow(
        PpPickPresetRowData{
            .name = preset->name,
            .isDefault = isDefault,
            .selected = preset->id == _selected->id,
            .deletable = several && !isDefault,
            .select = [this, preset] { _select(preset); },
            .makeDefault = [this, id = preset->id] { _makeDefault(id); },
            .remove = [this, preset] { _delete(preset); },
        },
        _rowColumn->parentWidget());
    // Old rows stay in the layout, hidden and taking no room, until they are deleted. With two of
    // them and the stretch the count is 3, so the first new row goes in at 2 and the next at 3,
    // still before the stretch and in the order of `_presets`.
    _rowColumn->insertWidget(_rowColumn->count() - 1, presetRow);
    _rows.push_back(presetRow);
  }
}

void PpPickPresetManagerDialog::_showEditor() {
  // Compares the objects, not the ids. `_reload` keeps the selected object, so the editor, with
  // its focus and unsaved state, survives a reload, while another object always gets a new editor.
  if (_editor && _editor->preset() == _selected) return;
  if (_editor) {
    // The old editor goes at once; nothing of its sections is reused for another preset.
    _editor->hide();
    _editor->deleteLater();
  }
  _editor = new PpPickPresetEditor(_deps.database, _selected, _tabIndex,
                                   PpPickPresetEditorHooks{
                                       .tabTapped = [this](int tab) { _selectTab(tab); },
                                       .changed = [this] { _saveSelected(); },
                                       .view = _deps.view,
                                       .pickPng = _deps.pickPng,
                                   },
                                   _editorSlot);
  _editor->show();
  // The slot may not have its final size yet, as `_show` fits the frame after this. The resize
  // that follows passes the new place on through `placed`.
  _editor->slideInto(_editorSlot->rect());
}

void PpPickPresetManagerDialog::_select(const std::shared_ptr<PpPickPreset>& preset) {
  // The ids must be compared before `_selected` is replaced. Choosing the selected preset again,
  // as its menu's "编辑" does, keeps the open tab.
  if (!_selected || preset->id != _selected->id) _tabIndex = 0;
  _selected = preset;
  _show();
}

void PpPickPresetManagerDialog::_selectTab(int tab) {
  _tabIndex = tab;
  if (_editor) _editor->setTabIndex(tab);
}

void PpPickPresetManagerDialog::_saveSelected() {
  if (!_selected) return;
  // The returned task is dropped on purpose: it has started already and runs to its end by itself.
  // `*_selected` is copied here, before the next edit can change it.
  storePreset(_deps.database, *_selected, _deps.view);
}

QCoro::Task<> PpPickPresetManagerDialog::_makeDefault(std::int64_t presetId) {
  QPointer<PpPickPresetManagerDialog> self(this);
  try {
    PpSettingsRepository repository(_deps.database);
    auto setting = repository.setDefaultPickPreset(presetId);
    co_await setting;
  } catch (const std::exception& error) {
    if (self) ppShowSettingsBar(self->_deps.view, InfoBarSeverity::Error, formatUserError(error));
  }
  // The reload follows a failure as well, so the marks show what is stored. It also carries the
  // new default mark into the object under edit: if the selected preset was made default, its
  // `isDefault` becomes 1 before a later edit writes the row.
  if (self) self->_reload();
}

// The preset is held by value because the question can stay open while a reload replaces the rows
// and their callbacks; name and id must remain readable afterwards.
QCoro::Task<> PpPickPresetManagerDialog::_delete(std::shared_ptr<PpPickPreset> preset) {
  QPointer<PpPickPresetManagerDialog> self(this);
  ConfirmDialogOptions question;
  question.content = QStringLiteral("确定删除「%1」？其下默认套餐一并删除。").arg(preset->name);
  auto asking = ViewUtilDialogs::askConfirmation(this, QStringLiteral("删除预设"), std::move(question));
  // The wait comes first and `self` is tested after it, since the dialog may close while the
  // question is open.
  if (!co_await asking || !self) co_return;
  AppDatabase& database = _deps.database;
  bool deleted = false;
  try {
    PpSettingsRepository repository(database);
    auto deleting = repository.deletePickPreset(preset->id);
    deleted = co_await deleting;
  } catch (const std::exception& error) {
    if (self) ppShowSettingsBar(self->_deps.view, InfoBarSeverity::Error, formatUserError(error));
    co_return;
  }
  if (!self) co_return;
  // A refusal by the repository comes back as false, not as an exception. The row's `deletable`
  // was worked out when it was drawn and may be out of date by now.
  if (!deleted) {
    ppShowSettingsBar(_deps.view, InfoBarSeverity::Warning,
                      QStringLiteral("无法删除（须保留至少一个预设，且不能删除当前默认）"));
    co_return;
  }
  _reload();
}

void PpPickPresetManagerDialog::_showNewPresetDialog() {
  if (_nameDialog) return;
  auto dialog = std::make_unique<PpNewPresetDialog>();
  // The pointer is taken before the dialog is moved away. `_nameDialog` becomes null by itself
  // when the dialog is destroyed, which lets the button open a new one.
  _nameDialog = dialog.get();
  connect(_nameDialog, &PpNewPresetDialog::createRequested, this, [this] { _create(_nameDialog); });
  showMyDialog(this, std::move(dialog));
}

QCoro::Task<> PpPickPresetManagerDialog::_create(QPointer<PpNewPresetDialog> dialog) {
  if (!dialog || _creating) co_return;
  const QString name = dialog->enteredName();
  if (name.isEmpty()) {
    ppShowSettingsBar(_deps.view, InfoBarSeverity::Warning, QStringLiteral("请输入名称"));
    co_return;
  }
  QPointer<PpPickPresetManagerDialog> self(this);
  // Copied so that a failure can still be reported when the manager has closed during the wait.
  const std::shared_ptr<ViewUtil> view = _deps.view;
  _creating = true;  // a second press while the first one runs makes no second preset
  std::optional<PpPickPreset> created;
  try {
    PpSettingsRepository repository(_deps.database);
    auto creating = repository.createEmptyPickPreset(name);
    created = co_await creating;
  } catch (const std::exception&) {
    ppShowSettingsBar(view, InfoBarSeverity::Error, QStringLiteral("创建失败"));
  }
  if (!self) co_return;
  _creating = false;
  // After a failure the name dialog stays open with the entered name, and since `_creating` is
  // false again the user can retry.
  if (!created) co_return;
  if (dialog) dialog->closeDialog();
  // The reload is awaited so that `_presets` holds the new preset before it is looked up. If that
  // reload failed or was overtaken, the id may be missing; the created object is then selected
  // directly, and the next reload gives it its row.
  auto reloading = _reload();
  co_await reloading;
  if (!self) co_return;
  std::shared_ptr<PpPickPreset> fresh = presetWithId(_presets, created->id);
  _select(fresh ? fresh : std::make_shared<PpPickPreset>(std::move(*created)));
  _tabIndex = 0;
  if (_editor) _editor->setTabIndex(0);
}

QCoro::Task<> PpPickPresetManagerDialog::open(QWidget* context, PpPickPresetManagerDeps deps) {
  co_await ppOpenSettingsFrame(context, kWidth, kWaitingHeight,
                               std::make_unique<PpPickPresetManagerDialog>(std::move(deps)));
}
