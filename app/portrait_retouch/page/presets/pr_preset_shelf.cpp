/*
 * Keeps one set of panel inputs (list, applied id, values on screen) and hands the whole set to
 * the panel whenever a part changes. Bus events and finished reads of the repository change the
 * inputs, and _show passes them on. Rename and delete write to the repository first, then reload
 * the list, report success and announce the change on the bus. The coroutines here can resume
 * after the shelf is destroyed, so they hold a QPointer to it and test that before touching a
 * member again.
 */
#include "portrait_retouch/page/presets/pr_preset_shelf.h"

#include <QMenu>
#include <QVariant>

#include <algorithm>

#include "page/component/common/dialog_route.h"
#include "page/component/common/view_util_dialogs.h"
#include "portrait_retouch/data/pr_preset_repository.h"
#include "portrait_retouch/page/presets/pr_preset_name_dialog.h"
#include "portrait_retouch/page/state/pr_page_events.h"

PrPresetShelf::PrPresetShelf(PrPresetRepository& presets, EventBus& events, PrPreviewPresetPanel* panel,
                             std::function<void(const InfoBarOptions&)> infoBar)
    : QObject(panel), _presets(presets), _events(events), _panel(panel), _infoBar(std::move(infoBar)) {
  _subscriptions.push_back(_events.on(QString::fromLatin1(kPrPreviewUpdate), [this](const QVariant& payload) {
    if (!payload.canConvert<PrPreviewUpdateEvent>()) return;
    const auto update = payload.value<PrPreviewUpdateEvent>();
    _inputs.currentParams = update.params;
    // An update without an id keeps the one known so far; the panel compares the values itself to
    // decide whether the row is still green.
    if (update.appliedPresetId) _inputs.appliedPresetId = update.appliedPresetId;
    _show();
  }));
  _subscriptions.push_back(_events.on(QString::fromLatin1(kPrParamsChangedByUser), [this](const QVariant&) {
    // Forgetting the id means that moving a slider back to the preset's value does not turn the
    // row green again.
    _inputs.appliedPresetId.reset();
    _show();
  }));
  _subscriptions.push_back(
      _events.on(QString::fromLatin1(kPrPresetSaved), [this](const QVariant&) { _work.push_back(loadPresets()); }));
  _work.push_back(loadPresets());
}

void PrPresetShelf::_show() {
  if (_panel) _panel->setInputs(_inputs);
}

void PrPresetShelf::_info(InfoBarSeverity severity, const QString& content) const {
  if (_infoBar) _infoBar(InfoBarOptions{.content = content, .title = {}, .severity = severity, .seconds = std::nullopt});
}

QCoro::Task<> PrPresetShelf::loadPresets() {
  QPointer<PrPresetShelf> self(this);
  // A count and not a flag, because reads can overlap: when one of two finishes, 1 remains and
  // loading() stays true.
  ++_loadsRunning;
  std::vector<PrPreset> presets = co_await _presets.getAllPresets();
  if (!self) co_return;
  --_loadsRunning;
  _inputs.presets = std::move(presets);
  _show();
}

QMenu* PrPresetShelf::showContextMenu(QPoint globalPos, const PrPreset& preset) {
  auto* menu = new QMenu(_panel);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The action holds its own copy of the preset, since the caller's reference may be gone by the
  // time the user picks an entry.
  menu->addAction(QStringLiteral("重命名"), this, [this, preset] { _showRenameDialog(preset); });
  menu->addAction(QStringLiteral("删除"), this, [this, preset] { _work.push_back(_confirmDelete(preset)); });
  menu->popup(globalPos);
  return menu;
}

void PrPresetShelf::_showRenameDialog(const PrPreset& preset) {
  if (!_panel) return;
  QPointer<PrPresetShelf> self(this);
  const std::int64_t id = preset.id;
  DialogRoute::open(_panel, std::make_unique<PrPresetNameDialog>(
                                PrPresetNameMode::Rename, preset.name,
                                [self, id](QString name) -> QCoro::Task<bool> {
                                  // The dialog belongs to the panel's side and can ask after the
                                  // shelf is gone; false then leaves it open.
                                  if (!self) co_return false;
                                  co_return co_await self->_rename(id, std::move(name));
                                },
                                nullptr));
}

QCoro::Task<bool> PrPresetShelf::_rename(std::int64_t id, QString name) {
  QPointer<PrPresetShelf> self(this);
  // A table that cannot be read or written leaves the dialog open without a message.
  try {
    const std::vector<PrPreset> all = co_await _presets.getAllPresets();
    if (!self) co_return false;
    // The preset's own id is left out, so confirming an unchanged name is no clash with itself.
    if (std::ranges::any_of(all, [&](const PrPreset& p) { return p.id != id && p.name == name; })) {
      _info(InfoBarSeverity::Error, QStringLiteral("已存在同名预设「%1」").arg(name));
      co_return false;
    }
    co_await _presets.updatePresetName(id, name);
  } catch (const std::exception&) {
    co_return false;
  }
  // The new name is already stored here, so the answer is true even without the shelf, and the
  // dialog may close.
  if (!self) co_return true;
  co_await loadPresets();
  if (!self) co_return true;
  _info(InfoBarSeverity::Success, QStringLiteral("预设已重命名"));
  // The shelf subscribes to this event too, so it reads the list once more besides the reload
  // above.
  _events.emit(QString::fromLatin1(kPrPresetSaved));
  co_return true;
}

// The preset is taken by value because it is needed after the question has been answered, when a
// caller's reference could be dangling.
QCoro::Task<> PrPresetShelf::_confirmDelete(PrPreset preset) {
  QPointer<PrPresetShelf> self(this);
  ConfirmDialogOptions question;
  question.content = QStringLiteral("确定要删除预设「%1」吗？").arg(preset.name);
  const bool confirmed = co_await ViewUtilDialogs::askConfirmation(_panel, QStringLiteral("确认删除"), std::move(question));
  if (!self || !confirmed) co_return;
  try {
    co_await _presets.deletePreset(preset.id);
  } catch (const std::exception&) {
    co_return;  // nothing is shown and the list stays as it is
  }
  if (!self) co_return;
  // Cleared before the reload, so that the inputs shown next no longer name a deleted preset.
  if (_inputs.appliedPresetId == preset.id) _inputs.appliedPresetId.reset();
  co_await loadPresets();
  if (!self) co_return;
  _info(InfoBarSeverity::Success, QStringLiteral("预设已删除"));
  _events.emit(QString::fromLatin1(kPrPresetSaved));
}
