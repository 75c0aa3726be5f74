// The preview column of the retouch page: the preview toolbar, a one-pixel divider and the live preview.
// The toolbar shows the zoom in the photo's own pixels; its menu and "合适" zoom the preview, its reset
// publishes "pr_reset_all_effects", and its presets button opens the presets panel over the preview's right
// edge, the picture fitted beside it.
#pragma once

#include <QWidget>

#include <functional>

#include "app_export.h"
#include "utils/view_util.h"

class EventBus;
class PrPresetRepository;
class PrPresetShelf;
class PrPreviewPresetPanel;
class PrPreviewPipeline;
class PrPreviewToolbar;
class PrPreviewWidget;

class APP_EXPORT PrPreviewPane : public QWidget {
  Q_OBJECT

 public:
  // `presets` none: the presets button shows nothing beside the preview.
  PrPreviewPane(PrPreviewPipeline& pipeline, EventBus& bus, PrPresetRepository* presets = nullptr,
                std::function<void(const InfoBarOptions&)> infoBar = {}, QWidget* parent = nullptr);

  PrPreviewToolbar* toolbar() const { return _toolbar; }
  PrPreviewWidget* preview() const { return _preview; }
  bool presetPanelVisible() const { return _presetPanelVisible; }
  PrPreviewPresetPanel* presetPanel() const { return _presetPanel; }
  PrPresetShelf* presetShelf() const { return _presetShelf; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  PrPreviewToolbar* _toolbar = nullptr;
  PrPreviewWidget* _preview = nullptr;
  bool _presetPanelVisible = false;
  PrPreviewPresetPanel* _presetPanel = nullptr;
  PrPresetShelf* _presetShelf = nullptr;
};
