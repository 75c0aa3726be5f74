// The package templates, kept once for all projects and grouped in categories. As the manager ("套餐模板")
// the photographer creates, edits and deletes templates and adds, renames (right click) and deletes
// categories; as the picker ("从模板中选择") a click on a template closes the dialog with it. Both filter the
// list by category ("全部" for all) and list the templates most recently changed first.
#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/pp_upsell_template.h"
#include "utils/view_util.h"

class AppDatabase;
class PpPackageCard;
class PpSettingsDialogHeader;
class PpTemplateChip;
class ProgressRing;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

class APP_EXPORT PpUpsellTemplateDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPickerWidth = 480;
  static constexpr int kManagerWidth = 560;
  static constexpr int kMaxHeight = 720;

  PpUpsellTemplateDialog(AppDatabase& database, bool pickerMode, std::shared_ptr<ViewUtil> view,
                         QWidget* parent = nullptr);

  // Picker mode: what a click on a template hands over before the dialog closes.
  void setOnChosen(std::function<void(const PpUpsellTemplate&)> onChosen) { _onChosen = std::move(onChosen); }
  bool isPicker() const { return _picker; }
  bool isLoading() const { return _loading; }
  std::optional<std::int64_t> filter() const { return _filter; }
  const std::vector<PpUpsellTemplate>& templates() const { return _templates; }
  PpSettingsDialogHeader* header() const { return _header; }
  QPushButton* newTemplateButton() const { return _newTemplate; }  // null in picker mode
  // "全部", one chip per category, then "+ 添加分类" in manager mode.
  const std::vector<PpTemplateChip*>& chips() const { return _chips; }
  const std::vector<PpPackageCard*>& cards() const { return _cards; }
  ProgressRing* loadingRing() const { return _ring; }  // null once loaded
  QLabel* emptyNote() const { return _empty; }         // null unless loaded without templates

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<> _reload();
  void _showChips();
  void _showTemplates();
  void _setFilter(std::optional<std::int64_t> categoryId);
  QCoro::Task<> _addCategory();
  QCoro::Task<> _renameCategory(PpUpsellTemplateCategory category);
  QCoro::Task<> _confirmDeleteCategory(PpUpsellTemplateCategory category);
  QCoro::Task<> _confirmDeleteTemplate(PpUpsellTemplate tpl);
  QCoro::Task<> _openForm(std::optional<PpUpsellTemplate> existing);

  AppDatabase& _database;
  bool _picker;
  std::shared_ptr<ViewUtil> _view;
  std::function<void(const PpUpsellTemplate&)> _onChosen;
  bool _loading = true;
  bool _opened = false;
  std::uint64_t _loads = 0;  // an answer to an earlier load is dropped
  std::optional<std::int64_t> _filter;
  std::vector<PpUpsellTemplateCategory> _categories;
  std::vector<PpUpsellTemplate> _templates;
  PpSettingsDialogHeader* _header = nullptr;
  QPushButton* _newTemplate = nullptr;
  QHBoxLayout* _chipRow = nullptr;
  QVBoxLayout* _list = nullptr;
  std::vector<PpTemplateChip*> _chips;
  std::vector<PpPackageCard*> _cards;
  ProgressRing* _ring = nullptr;
  QLabel* _empty = nullptr;
};

// The manager over the window of `context`; completes when it has closed.
APP_EXPORT QCoro::Task<> openPpUpsellTemplateManager(QWidget* context, AppDatabase& database,
                                                     std::shared_ptr<ViewUtil> view);
// The picker over the window of `context`: the chosen template, none when it was closed without a choice.
APP_EXPORT QCoro::Task<std::optional<PpUpsellTemplate>> openPpUpsellTemplatePicker(QWidget* context,
                                                                                  AppDatabase& database);
