// The settings dialog of one pick project: a header with its notes and close button, a ring while the
// settings load (made from the default pick preset when the project has none), then the tab bar over the
// basic options, the watermark tab and the package tab. There is no save button: every change writes the
// whole settings row at once, without being awaited, and sends the browsers picking the project a fresh
// snapshot. Switching "汰片模式" asks first and then gives every photo of the project the new status.
#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "pick_photo/data/pp_project_settings.h"
#include "pick_photo/page/settings/pp_pick_options_column.h"
#include "utils/file_pickers.h"

class AppDatabase;
class EventBus;
class PickPhotoController;
class PpSettingsDialogHeader;
class PpSettingsTabBar;
class PpPackageSettingsSection;
class PpWatermarkSettingsSection;
class ProgressRing;
class QStackedWidget;
class ViewUtil;

struct PpSettingDialogDeps {
  AppDatabase& database;  // outlives the dialog
  EventBus* events = nullptr;  // none: the project list does not hear of a phase change
  // Sends the browsers that have the project open a fresh snapshot; none: no server.
  std::function<void(std::int64_t projectId)> afterProjectStructureChange;
  std::shared_ptr<ViewUtil> view;  // the info bars; none: none shown
  // Asks a yes-or-no question over the context; none: the app's confirmation dialog.
  std::function<QCoro::Task<bool>(QWidget* context, QString title, QString content)> ask;
  FilePickers::PickOpenFile pickPng = {};  // the watermark image's chooser; none: the system's
  // The controller of the pick page open on that project, if any; none: the dialog never reaches a page.
  std::function<PickPhotoController*(std::int64_t projectId)> openPickPage = {};
};

class APP_EXPORT PpSettingDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 620;
  static constexpr int kLoadingHeight = 300;
  static constexpr int kLoadedHeight = 700;

  PpSettingDialog(PpSettingDialogDeps deps, std::int64_t projectId, std::function<void()> afterSave,
                  QWidget* parent = nullptr);
  ~PpSettingDialog() override;

  // Opens the dialog over the window of `context`; completes when it has closed.
  static QCoro::Task<> open(QWidget* context, PpSettingDialogDeps deps, std::int64_t projectId,
                            std::function<void()> afterSave);

  bool isLoaded() const { return _settings != nullptr; }
  const std::shared_ptr<PpProjectSettings>& settings() const { return _settings; }
  const std::optional<QString>& projectName() const { return _projectName; }
  PpSettingsDialogHeader* header() const { return _header; }
  ProgressRing* loadingRing() const { return _ring; }
  PpSettingsTabBar* tabBar() const { return _tabs; }  // null while loading
  QStackedWidget* tabStack() const { return _stack; }  // null while loading
  PpPickOptionsColumn* basicColumn() const { return _basic; }  // null while loading
  // Null while loading or without the project row.
  PpWatermarkSettingsSection* watermarkSection() const { return _watermark; }
  PpPackageSettingsSection* packageSection() const { return _packages; }  // null while loading

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<> _load();
  void _showLoaded();
  void _save();
  void _changed(PpPickOptionField field);
  void _watermarkImageChanged();
  QCoro::Task<> _switchPassMode(bool on);

  PpSettingDialogDeps _deps;
  std::int64_t _projectId;
  std::function<void()> _afterSave;
  std::shared_ptr<PpProjectSettings> _settings;
  std::optional<QString> _projectName;
  int _tabIndex = 0;
  bool _loadStarted = false;
  PpSettingsDialogHeader* _header = nullptr;
  ProgressRing* _ring = nullptr;
  PpSettingsTabBar* _tabs = nullptr;
  QStackedWidget* _stack = nullptr;
  PpPickOptionsColumn* _basic = nullptr;
  PpWatermarkSettingsSection* _watermark = nullptr;
  PpPackageSettingsSection* _packages = nullptr;
};
