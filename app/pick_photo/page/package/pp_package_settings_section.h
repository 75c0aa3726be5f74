// The package tab of a project's settings or of a pick preset: the base quota "可选张数", the upsell switch
// and, while it is on, the price of each photo beyond the quota, "+ 添加套餐" (a new package through the
// package form, or a copy of a template), "套餐可多选" and the package cards. The fields change the record
// in place and then call the owner's change callback; the packages are read and changed through the
// project's or the preset's repository, under the rules of required packages.
#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/pp_pick_preset.h"
#include "pick_photo/data/pp_project_settings.h"
#include "pick_photo/page/package/pp_package_owner.h"

class AppDatabase;
class PpUpsellPackageTile;
class ProgressRing;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;
class SettingsTextBox;
class ToggleSwitch;
class ViewUtil;

struct PpPackageSectionDeps {
  std::function<void()> onChanged;
  std::shared_ptr<ViewUtil> view;  // the info bars; none: none shown
  // A project's open pick page re-reads the project's packages; run after each change of the package list
  // and of "套餐可多选", never for a preset. None: no page to tell.
  std::function<QCoro::Task<>(std::int64_t projectId)> packagesChanged = {};
};

class APP_EXPORT PpPackageSettingsSection : public QWidget {
  Q_OBJECT

 public:
  static std::unique_ptr<PpPackageSettingsSection> forProject(AppDatabase& database,
                                                              std::shared_ptr<PpProjectSettings> settings,
                                                              PpPackageSectionDeps deps);
  static std::unique_ptr<PpPackageSettingsSection> forPickPreset(AppDatabase& database,
                                                                 std::shared_ptr<PpPickPreset> preset,
                                                                 PpPackageSectionDeps deps);

  bool isLoading() const { return _loading; }
  const std::vector<PpUpsellPackageFields>& packages() const { return _packages; }
  SettingsTextBox* baseCountBox() const { return _baseCount; }
  ToggleSwitch* upsellSwitch() const { return _upsell; }
  QLabel* upsellState() const { return _upsellState; }
  QWidget* upsellPanel() const { return _upsellPanel; }
  SettingsTextBox* perPhotoBox() const { return _perPhoto; }
  QCheckBox* multiChoiceBox() const { return _multi; }
  QPushButton* addPackageButton() const { return _add; }
  QMenu* addMenu() const;  // null unless open
  ProgressRing* loadingRing() const { return _ring; }  // null once loaded
  QLabel* emptyNote() const { return _empty; }         // null unless loaded without packages
  const std::vector<PpUpsellPackageTile*>& tiles() const { return _tiles; }

 private:
  PpPackageSettingsSection(AppDatabase& database, std::shared_ptr<PpPickOptions> record, PpPackageOwner packages,
                           PpPackageSectionDeps deps);
  void _build();
  void _refresh();
  void _persistBaseCount();
  void _persistUpsellFields();
  void _setMultiChoice(bool on);
  QCoro::Task<> _loadPackages();
  void _showPackages();
  QCoro::Task<> _toggleRequired(PpUpsellPackageFields package);
  QCoro::Task<> _toggleRecommended(PpUpsellPackageFields package);
  QCoro::Task<> _delete(PpUpsellPackageFields package);
  void _warn(const QString& text);
  void _showAddMenu();
  QCoro::Task<> _openPackageForm(std::optional<PpUpsellPackageFields> existing);
  QCoro::Task<> _pickTemplateAndAdd();
  QCoro::Task<> _notifyPickPage();
  QCoro::Task<> _afterPackagesChanged();

  AppDatabase& _database;
  std::shared_ptr<PpPickOptions> _record;
  PpPackageOwner _owner;
  PpPackageSectionDeps _deps;
  std::vector<PpUpsellPackageFields> _packages;
  bool _loading = true;
  std::uint64_t _loads = 0;  // an answer to an earlier load is dropped
  SettingsTextBox* _baseCount = nullptr;
  ToggleSwitch* _upsell = nullptr;
  QLabel* _upsellState = nullptr;
  QWidget* _upsellPanel = nullptr;
  SettingsTextBox* _perPhoto = nullptr;
  QCheckBox* _multi = nullptr;
  QPushButton* _add = nullptr;
  QPointer<QMenu> _addMenu;
  QVBoxLayout* _list = nullptr;
  ProgressRing* _ring = nullptr;
  QLabel* _empty = nullptr;
  std::vector<PpUpsellPackageTile*> _tiles;
};
