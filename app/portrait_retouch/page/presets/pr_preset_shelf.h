// The preview's presets: the list (loaded at the start and on every "pr_preset_saved"), the preset applied
// last and the values on screen (from the preview requests), a click that applies a preset, and the row
// menu's rename and delete, each telling the others through "pr_preset_saved".
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/page/presets/pr_preview_preset_panel.h"
#include "utils/event_bus.h"
#include "utils/view_util.h"

class PrPresetRepository;
class QMenu;

class APP_EXPORT PrPresetShelf final : public QObject {
  Q_OBJECT

 public:
  // `panel` shows the list; dialogs open over its window.
  PrPresetShelf(PrPresetRepository& presets, EventBus& events, PrPreviewPresetPanel* panel,
                std::function<void(const InfoBarOptions&)> infoBar);

  QCoro::Task<> loadPresets();
  const std::vector<PrPreset>& presets() const { return _inputs.presets; }
  // Whether a reading of the list is under way.
  bool loading() const { return _loadsRunning > 0; }
  std::optional<std::int64_t> appliedPresetId() const { return _inputs.appliedPresetId; }
  // The row menu at the pointer; the menu shown, until it closes.
  QMenu* showContextMenu(QPoint globalPos, const PrPreset& preset);

 private:
  void _show();
  void _info(InfoBarSeverity severity, const QString& content) const;
  QCoro::Task<bool> _rename(std::int64_t id, QString name);
  QCoro::Task<> _confirmDelete(PrPreset preset);
  void _showRenameDialog(const PrPreset& preset);

  PrPresetRepository& _presets;
  EventBus& _events;
  QPointer<PrPreviewPresetPanel> _panel;
  std::function<void(const InfoBarOptions&)> _infoBar;
  PrPresetPanelInputs _inputs;
  int _loadsRunning = 0;
  std::vector<EventSubscription> _subscriptions;
  std::vector<QCoro::Task<>> _work;
};
