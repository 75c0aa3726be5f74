/*
 * Sets up the shared project pane for smart pick: its look, the hooks that create, draw and open
 * projects, and the settings form in the create dialog. The settings reach a new project through
 * the pane: validation copies the form's result into `_chosen`, and the create hook passes that to
 * the controller. Validation must therefore succeed before the create hook runs, or the project
 * gets earlier settings.
 */
#include "smart_pick/page/pane/sp_project_pane.h"

#include "routes/service_registry.h"
#include "routes/topmost_route.h"
#include "smart_pick/page/dialogs/sp_collapsible_settings.h"
#include "smart_pick/page/dialogs/sp_settings_form.h"
#include "smart_pick/page/pane/sp_project_card.h"

namespace {

ProjectListPaneLook spPaneLook() {
  return {
      .header =
          ProjectPaneHeaderLook{
              .title = QStringLiteral("AI挑图"),
              .titlePixelSize = 18,
              .titleWeight = QFont::Bold,
              .subtitle =
                  QStringLiteral("AI挑图会标记曝光异常、跑焦、虚焦、闭眼、重复相关的图片，筛选出优质图片。"),
              .subtitlePixelSize = 12,
              .tutorialHeight = std::nullopt,
              .tutorialIcon = false,
              .tutorial = false,
          },
      .helpDocumentId = {},
      .cardHeight = kSpCardDesignHeight,
      .emptyTextPixelSize = 12,
      .dropExtensions = kDropExtSmartPick(),
      .createCheckBoxText = {},
      .logPrefix = QStringLiteral("sp"),
  };
}

}  // namespace

SpProjectController* registeredSpProjectController(ServiceRegistry& registry, SpProjectControllerDeps deps) {
  // `deps` counts only on the call that registers; once a controller is found, the argument is
  // ignored.
  if (auto* registered = registry.find<SpProjectController>()) return registered;
  return registry.put(std::make_unique<SpProjectController>(std::move(deps)));
}

// The hooks capture `this` while the base is still being built and `_chosen` does not exist yet,
// so they must not run before this constructor ends.
SpProjectPane::SpProjectPane(SpPaneDeps deps, QWidget* parent)
    : ListedProjectPane(spPaneLook(), withTopmostDefault(std::move(deps)),
                        {
                            .create = [this](SpProjectController& list, QString name,
                                             bool) { return list.createProject(std::move(name), _chosen); },
                            .buildCard = &buildSpProjectCard,
                            .requestOpen =
                                [this](const SpProject& project, const QStringList& paths) {
                                  Q_EMIT openProjectRequested(project, paths);
                                },
                        },
                        parent) {}

SpProjectPane::~SpProjectPane() = default;

ProjectCreateDialogOptions SpProjectPane::_createDialogOptions() {
  // Each dialog starts from default settings, not from the ones chosen last.
  auto form = std::make_unique<SpSmartPickSettingsForm>(SpSmartPickSettings{}, _clock());
  // The raw pointer has to be taken before the form is moved into the collapsible section below.
  _form = form.get();
  ProjectCreateDialogOptions options;
  options.extra = spCollapsibleSettings(std::move(form));
  // The guarded pointers cover a pane or form that is already gone, which counts as not valid. A
  // refused form leaves `_chosen` as it was.
  options.validate = [self = QPointer<SpProjectPane>(this)](ViewUtil& view) {
    if (!self || !self->_form || !self->_form->validate(view)) return false;
    self->_chosen = self->_form->buildResult();
    return true;
  };
  options.maxWidth = kSpCreateDialogWidth;
  options.blankNameWarning = QStringLiteral("请填写项目名称");
  return options;
}
