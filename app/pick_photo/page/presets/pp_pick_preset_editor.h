// The editor of one pick preset in the preset manager, named by the preset's id: the settings tab bar over
// the basic options ("pp_pick_basic_" and the id), the watermark tab ("pp_wm_" and the id) and the package
// tab (the id). Every control changes the preset object in place and reports the change; the owner stores
// it. A new editor slides in from a tenth of its height below its place.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "app_export.h"
#include "pick_photo/data/pp_pick_preset.h"
#include "utils/file_pickers.h"

class AppDatabase;
class PpPackageSettingsSection;
class PpPickOptionsColumn;
class PpSettingsTabBar;
class QStackedWidget;
class QVariantAnimation;
class PpWatermarkSettingsSection;
class ViewUtil;

struct PpPickPresetEditorHooks {
  std::function<void(int tab)> tabTapped;  // the owner selects the tab with setTabIndex
  std::function<void()> changed;           // after every change of the preset object
  std::shared_ptr<ViewUtil> view;          // the sections' info bars; none: none shown
  FilePickers::PickOpenFile pickPng;       // the watermark image's chooser; none: the system's
};

class APP_EXPORT PpPickPresetEditor : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSlideMs = 200;

  PpPickPresetEditor(AppDatabase& database, std::shared_ptr<PpPickPreset> preset, int tabIndex,
                     PpPickPresetEditorHooks hooks, QWidget* parent = nullptr);
  ~PpPickPresetEditor() override;

  std::int64_t presetId() const { return _preset->id; }
  const std::shared_ptr<PpPickPreset>& preset() const { return _preset; }
  void setTabIndex(int index);
  PpSettingsTabBar* tabBar() const { return _tabs; }
  QStackedWidget* tabStack() const { return _stack; }
  PpPickOptionsColumn* basicColumn() const { return _basic; }
  PpWatermarkSettingsSection* watermarkSection() const { return _watermark; }
  PpPackageSettingsSection* packageSection() const { return _packages; }

  // Moves the editor from a tenth of its height below `place` up to `place`, easing out.
  void slideInto(QRect place);
  // The place it slides to; the editor follows it when the holder resizes.
  void setPlace(QRect place);
  bool isSliding() const;

 private:
  std::shared_ptr<PpPickPreset> _preset;
  PpPickPresetEditorHooks _hooks;
  PpSettingsTabBar* _tabs = nullptr;
  QStackedWidget* _stack = nullptr;
  PpPickOptionsColumn* _basic = nullptr;
  PpWatermarkSettingsSection* _watermark = nullptr;
  PpPackageSettingsSection* _packages = nullptr;
  QRect _place;
  QVariantAnimation* _slide = nullptr;
};
