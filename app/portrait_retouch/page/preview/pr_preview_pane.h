// The preview column of the retouch page: the preview toolbar, a one-pixel divider and the live preview.
// The toolbar shows the preview's zoom; its menu and "合适" zoom the preview, its reset publishes
// "pr_reset_all_effects", and its presets button shows whether the presets panel is open.
#pragma once

#include <QWidget>

#include "app_export.h"

class EventBus;
class PrPreviewPipeline;
class PrPreviewToolbar;
class PrPreviewWidget;

class APP_EXPORT PrPreviewPane : public QWidget {
  Q_OBJECT

 public:
  PrPreviewPane(PrPreviewPipeline& pipeline, EventBus& bus, QWidget* parent = nullptr);

  PrPreviewToolbar* toolbar() const { return _toolbar; }
  PrPreviewWidget* preview() const { return _preview; }
  bool presetPanelVisible() const { return _presetPanelVisible; }

 private:
  PrPreviewToolbar* _toolbar = nullptr;
  PrPreviewWidget* _preview = nullptr;
  bool _presetPanelVisible = false;
};
