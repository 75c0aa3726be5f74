/*
 * Configures the shared project pane for the roster and provides its controller. The look fixes
 * texts, sizes and drop handling, while the hooks passed to the base create projects, build cards
 * and turn an open request into this class's signal.
 */
#include "group_photo_roster/page/pane/gpr_project_pane.h"

#include "group_photo_roster/page/pane/gpr_project_card.h"
#include "routes/service_registry.h"
#include "routes/topmost_route.h"
#include "utils/project_list_pane_drop.h"

namespace {

// The check box text is left empty, which goes with the create hook below ignoring its bool
// argument.
ProjectListPaneLook gprPaneLook() {
  return {
      .header =
          ProjectPaneHeaderLook{
              .title = QStringLiteral("合影名单"),
              .titlePixelSize = 18,
              .titleWeight = QFont::Bold,
              .subtitle = QStringLiteral("导入合影与人物照，自动匹配姓名并导出 Excel 名单"),
              .subtitlePixelSize = 12,
              .tutorialHeight = 32,
              .tutorialIcon = true,
          },
      .helpDocumentId = QString::fromLatin1(GprProjectPane::kHelpDocumentId),
      .cardHeight = kGprProjectCardDesignHeight,
      .emptyTextPixelSize = 12,
      .dropExtensions = imageImportExtensions(),
      .createCheckBoxText = {},
      .logPrefix = QStringLiteral("gpr"),
      .parseDrop = &parseNamedGprRosterListDrop,
  };
}

}  // namespace

GprProjectController* registeredGprProjectController(ServiceRegistry& registry, GprProjectControllerDeps deps) {
  // A registered controller wins and deps is then ignored, so the first caller's database, events
  // and clock stay in use for later callers.
  if (auto* registered = registry.find<GprProjectController>()) return registered;
  return registry.put(std::make_unique<GprProjectController>(std::move(deps)));
}

// The open hook captures this while the base is still under construction, so it must not be called
// before the constructor has finished. Paths are passed on unchanged with the project, leaving the
// import to whoever receives the signal.
GprProjectPane::GprProjectPane(GprPaneDeps deps, QWidget* parent)
    : ListedProjectPane(gprPaneLook(), withTopmostDefault(std::move(deps)),
                        {
                            .create = [](GprProjectController& list, QString name,
                                         bool) { return list.createProject(std::move(name)); },
                            .buildCard = &buildGprProjectCard,
                            .requestOpen =
                                [this](const GprProject& project, const QStringList& paths) {
                                  Q_EMIT openProjectRequested(project, paths);
                                },
                        },
                        parent) {}

GprProjectPane::~GprProjectPane() = default;
