// The pick preset manager "选片预设": a header with its notes and close button, a ring while the presets
// load (or while there is none), then the list of presets with "新建预设" beside the editor of the selected
// one. A row's menu makes a preset the default, edits it or deletes it (after a question); every edit of the
// selected preset writes its whole row at once, without being awaited. The selection survives reloads by
// id; the tab returns to the basic options whenever another preset is selected.
#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/pp_pick_preset.h"
#include "utils/file_pickers.h"

class AppDatabase;
class PpNewPresetDialog;
class PpPickPresetEditor;
class PpPickPresetRow;
class PpSettingsDialogHeader;
class ProgressRing;
class QPushButton;
class QVBoxLayout;
class ViewUtil;

struct PpPickPresetManagerDeps {
  AppDatabase& database;           // outlives the dialog
  std::shared_ptr<ViewUtil> view;  // the info bars; none: none shown
  FilePickers::PickOpenFile pickPng = {};  // the watermark image's chooser; none: the system's
};

class APP_EXPORT PpPickPresetManagerDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 900;
  static constexpr int kWaitingHeight = 500;
  static constexpr int kEditingHeight = 720;
  static constexpr int kListWidth = 220;

  explicit PpPickPresetManagerDialog(PpPickPresetManagerDeps deps, QWidget* parent = nullptr);
  ~PpPickPresetManagerDialog() override;

  // Opens the manager over the window of `context`; completes when it has closed.
  static QCoro::Task<> open(QWidget* context, PpPickPresetManagerDeps deps);

  bool isLoading() const { return _loading; }
  const std::vector<std::shared_ptr<PpPickPreset>>& presets() const { return _presets; }
  const std::shared_ptr<PpPickPreset>& selected() const { return _selected; }
  int tabIndex() const { return _tabIndex; }
  PpSettingsDialogHeader* header() const { return _header; }
  ProgressRing* loadingRing() const { return _ring; }
  const std::vector<PpPickPresetRow*>& rows() const { return _rows; }
  QPushButton* newPresetButton() const { return _newPreset; }
  PpPickPresetEditor* editor() const { return _editor; }  // null while nothing is selected
  PpNewPresetDialog* newPresetDialog() const;  // null while it is closed

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<> _reload();
  void _show();
  void _buildBody();
  void _showRows();
  void _showEditor();
  void _select(const std::shared_ptr<PpPickPreset>& preset);
  void _selectTab(int tab);
  void _saveSelected();
  QCoro::Task<> _makeDefault(std::int64_t presetId);
  QCoro::Task<> _delete(std::shared_ptr<PpPickPreset> preset);
  void _showNewPresetDialog();
  QCoro::Task<> _create(QPointer<PpNewPresetDialog> dialog);

  PpPickPresetManagerDeps _deps;
  std::vector<std::shared_ptr<PpPickPreset>> _presets;
  std::shared_ptr<PpPickPreset> _selected;
  int _tabIndex = 0;
  bool _loading = true;
  bool _loadStarted = false;
  bool _creating = false;
  std::uint64_t _reloads = 0;  // a reload answered after a later one started is dropped
  PpSettingsDialogHeader* _header = nullptr;
  ProgressRing* _ring = nullptr;
  QWidget* _body = nullptr;
  QVBoxLayout* _rowColumn = nullptr;
  std::vector<PpPickPresetRow*> _rows;
  QPushButton* _newPreset = nullptr;
  QWidget* _editorSlot = nullptr;
  PpPickPresetEditor* _editor = nullptr;
  QPointer<PpNewPresetDialog> _nameDialog;
};
