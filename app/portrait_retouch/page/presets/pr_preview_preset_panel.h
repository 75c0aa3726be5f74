// The presets beside the preview, 200 wide: "我的预设" over the list, newest first, or "暂无预设". A row is
// green while it is the preset applied last and the preview still shows exactly its values. A click applies
// a preset; a click with the secondary button asks for its menu.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/data/pr_preset.h"
#include "portrait_retouch/data/pr_retouch_params.h"

class QLabel;
class QVBoxLayout;

struct PrPresetPanelInputs {
  std::vector<PrPreset> presets;
  std::optional<std::int64_t> appliedPresetId;
  std::optional<PrRetouchParams> currentParams;
};

// Whether the preset's row is green.
APP_EXPORT bool prPresetRowActive(const PrPreset& preset, const PrPresetPanelInputs& inputs);

class APP_EXPORT PrPreviewPresetPanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 200;
  static constexpr int kRowHeight = 36;

  PrPreviewPresetPanel(std::function<void(const PrPreset&)> onApply,
                       std::function<void(QPoint globalPos, const PrPreset&)> onContextMenu, QWidget* parent = nullptr);

  void setInputs(PrPresetPanelInputs inputs);
  // The row of the preset with this id; nullptr when it is not listed.
  QWidget* rowOf(std::int64_t presetId) const;
  bool rowIsActive(std::int64_t presetId) const;
  QLabel* emptyLabel() const { return _empty; }

 private:
  std::function<void(const PrPreset&)> _onApply;
  std::function<void(QPoint, const PrPreset&)> _onContextMenu;
  PrPresetPanelInputs _inputs;
  QLabel* _empty = nullptr;
  QWidget* _list = nullptr;
  QVBoxLayout* _rows = nullptr;
  std::vector<std::pair<std::int64_t, QWidget*>> _rowWidgets;
};
