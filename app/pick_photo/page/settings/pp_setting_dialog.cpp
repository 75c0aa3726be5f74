#include "pick_photo/page/settings/pp_setting_dialog.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

#include "page/component/common/dialog_route.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/view_util_dialogs.h"
#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/page/package/pp_package_settings_section.h"
#include "pick_photo/page/settings/pp_pick_options_column.h"
#include "pick_photo/page/settings/pp_settings_dialog_header.h"
#include "pick_photo/page/settings/pp_settings_frame.h"
#include "pick_photo/page/settings/pp_settings_tab_bar.h"
#include "pick_photo/page/settings/pp_stored_status_reset.h"
#include "pick_photo/page/watermark/pp_watermark_settings_section.h"
#include "service/error_format.h"
#include "utils/view_util.h"

namespace {

const QStringList kSettingDialogNotes{
    QStringLiteral("·仅作用于当前选片项目"),
    QStringLiteral("·修改保存后立即影响本机与远程选片（若已开启）"),
    QStringLiteral("·切换「汰片模式」会清空当前选片记录，需重新选片"),
};

PickPhotoController* openPickPageOf(const PpSettingDialogDeps& deps, std::int64_t projectId) {
  return deps.openPickPage ? deps.openPickPage(projectId) : nullptr;
}

// The open pick page of the project, if any, reads its packages and the chosen ones again.
QCoro::Task<> refreshOpenPickPackages(PpSettingDialogDeps deps, std::int64_t projectId) {
  const QPointer<PickPhotoController> page = openPickPageOf(deps, projectId);
  if (!page) co_return;
  auto refreshing = page->refreshUpsellPackagesAndSelection();
  co_await refreshing;
}

// Writes the row and spreads it; the dialog may be gone by the time the write ends.
QCoro::Task<> writeAndSpread(PpSettingDialogDeps deps, PpProjectSettings row, std::function<void()> afterSave) {
  try {
    PpSettingsRepository repository(deps.database);
    auto storing = repository.updateProjectSettings(row);
    co_await storing;
  } catch (const std::exception& error) {
    // The shared object keeps the change; the next save writes it again.
    ppShowSettingsBar(deps.view, InfoBarSeverity::Error, QStringLiteral("保存失败：%1").arg(formatUserError(error)));
    co_return;
  }
  if (deps.afterProjectStructureChange) deps.afterProjectStructureChange(row.projectId);
  if (afterSave) afterSave();
  if (PickPhotoController* page = openPickPageOf(deps, row.projectId)) page->takeStoredProjectSettings(row);
}

}  // namespace

PpSettingDialog::PpSettingDialog(PpSettingDialogDeps deps, std::int64_t projectId, std::function<void()> afterSave,
                                 QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)), _projectId(projectId), _afterSave(std::move(afterSave)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _header = new PpSettingsDialogHeader(QStringLiteral("设置"), kSettingDialogNotes, this);
  column->addWidget(_header);
  _ring = new ProgressRing(this);
  column->addWidget(_ring, 1, Qt::AlignCenter);
}

PpSettingDialog::~PpSettingDialog() = default;

void PpSettingDialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_loadStarted) return;
  _loadStarted = true;
  _load();
}

QCoro::Task<> PpSettingDialog::_load() {
  QPointer<PpSettingDialog> self(this);
  AppDatabase& database = _deps.database;
  const std::int64_t projectId = _projectId;
  std::optional<PpProjectSettings> settings;
  std::optional<PpProject> project;
  try {
    PpSettingsRepository repository(database);
    auto reading = repository.getProjectSettings(projectId);
    settings = co_await reading;
    if (!settings) {
      auto creating = repository.createProjectSettingsFromDefaultPickPreset(projectId);
      settings = co_await creating;
    }
    PpProjectRepository projects(database);
    auto readingProject = projects.getProject(projectId);
    project = co_await readingProject;
  } catch (const std::exception& error) {
    // Without a preset to make the settings from, the dialog stays loading.
    if (self) ppShowSettingsBar(self->_deps.view, InfoBarSeverity::Error, formatUserError(error));
    co_return;
  }
  if (!self) co_return;
  _settings = std::make_shared<PpProjectSettings>(std::move(*settings));
  if (project) _projectName = project->name;
  _showLoaded();
}

void PpSettingDialog::_showLoaded() {
  delete _ring;
  _ring = nullptr;
  auto* body = new QWidget(this);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(16);
  _tabs = new PpSettingsTabBar(_tabIndex, [this](int index) {
    _tabIndex = index;
    _tabs->setSelectedIndex(index);
    _stack->setCurrentIndex(index);
  }, body);
  column->addWidget(_tabs, 0, Qt::AlignLeft);
  _stack = new QStackedWidget(body);
  column->addWidget(_stack, 1);
  static_cast<QVBoxLayout*>(layout())->addWidget(body, 1);

  const std::shared_ptr<PpPickOptions> options(_settings, _settings.get());
  auto basic = std::make_unique<PpPickOptionsColumn>(
      options, PpPickOptionsColumnHooks{
                   .changed = [this](PpPickOptionField field) { _changed(field); },
                   .switchPassMode = [this](bool on) { _switchPassMode(on); },
               });
  _basic = basic.get();
  _stack->addWidget(ppScrollingSettingsTab(std::move(basic), {}));
  if (_projectName) {
    _watermark = PpWatermarkSettingsSection::forProject(_settings, *_projectName,
                                                        PpWatermarkSectionDeps{
                                                            .onChanged = [this] { _save(); },
                                                            .onWatermarkImageChanged = [this] { _watermarkImageChanged(); },
                                                            .view = _deps.view,
                                                            .pickPng = _deps.pickPng,
                                                            .clock = {},
                                                        })
                     .release();
    _stack->addWidget(ppScrollingSettingsTab(std::unique_ptr<QWidget>(_watermark), {}));
  } else {
    _stack->addWidget(new QWidget);  // without the project row there is no watermark folder
  }
  _packages = PpPackageSettingsSection::forProject(_deps.database, _settings,
                                                   PpPackageSectionDeps{
                                                       .onChanged = [this] { _save(); },
                                                       .view = _deps.view,
                                                       .packagesChanged =
                                                           [deps = _deps](std::int64_t projectId) {
                                                             return refreshOpenPickPackages(deps, projectId);
                                                           },
                                                   })
                  .release();
  _stack->addWidget(ppScrollingSettingsTab(std::unique_ptr<QWidget>(_packages), {0, 0, 8, 24}));
  _stack->setCurrentIndex(_tabIndex);
  ppFitSettingsFrame(this, kLoadedHeight);
}

void PpSettingDialog::_save() {
  if (!_settings) return;
  writeAndSpread(_deps, *_settings, _afterSave);
}

void PpSettingDialog::_changed(PpPickOptionField field) {
  const bool reorders = field == PpPickOptionField::PinFirst || field == PpPickOptionField::RandomOrder;
  if (reorders && _settings) {
    if (PickPhotoController* page = openPickPageOf(_deps, _projectId)) {
      page->adoptProjectSettings(*_settings);
      page->applyPhotoListOrdering();
    }
  }
  _save();
}

void PpSettingDialog::_watermarkImageChanged() {
  if (PickPhotoController* page = openPickPageOf(_deps, _projectId)) page->bumpWatermarkImageEpoch();
}

QCoro::Task<> PpSettingDialog::_switchPassMode(bool on) {
  QPointer<PpSettingDialog> self(this);
  const QString title = QStringLiteral("确定切换选片模式吗？");
  const QString content = QStringLiteral("切换后选片记录将被清除，需重新选片");
  bool confirmed = false;
  if (_deps.ask) {
    auto asking = _deps.ask(this, title, content);
    confirmed = co_await asking;
  } else {
    ConfirmDialogOptions options;
    options.content = content;
    auto asking = ViewUtilDialogs::askConfirmation(this, title, std::move(options));
    confirmed = co_await asking;
  }
  if (!confirmed || !self) co_return;
  _settings->isPassMode = on ? 1 : 0;
  _basic->refresh();
  _save();
  const PpSettingDialogDeps deps = _deps;
  const std::int64_t projectId = _projectId;
  const std::int64_t pickMode = _settings->pickMode;
  const std::int64_t status = on ? 1 : 0;
  try {
    if (QPointer<PickPhotoController> page = openPickPageOf(deps, projectId)) {
      // The open page shows the list the new mode starts from, and stores the statuses itself.
      page->adoptProjectSettings(*_settings);
      page->changeCondition(status);
      auto resetting = page->setAllStatus(status);
      co_await resetting;
    } else {
      auto resetting = ppSetAllStoredStatus({.database = deps.database,
                                             .events = deps.events,
                                             .afterStructureChange = deps.afterProjectStructureChange},
                                            projectId, status, pickMode);
      co_await resetting;
    }
  } catch (const std::exception& error) {
    ppShowSettingsBar(deps.view, InfoBarSeverity::Error, formatUserError(error));
    co_return;
  }
  if (self) DialogRoute::finishOf(self);
  ppShowSettingsBar(deps.view, InfoBarSeverity::Success, QStringLiteral("已切换"));
}

QCoro::Task<> PpSettingDialog::open(QWidget* context, PpSettingDialogDeps deps, std::int64_t projectId,
                                    std::function<void()> afterSave) {
  co_await ppOpenSettingsFrame(context, kWidth, kLoadingHeight,
                               std::make_unique<PpSettingDialog>(std::move(deps), projectId, std::move(afterSave)));
}
