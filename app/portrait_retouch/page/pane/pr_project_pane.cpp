/*
 * Sets up the shared project pane for the retouch tool and finds or creates the tool's list
 * controller in the service registry. The pane's constructor hands its base a fixed look and three
 * hooks: one creates a project through the controller, one builds a card, and one turns an open
 * request into the openProjectRequested signal.
 */
#include "portrait_retouch/page/pane/pr_project_pane.h"

#include "page/component/project_card/card_sizes.h"
#include "portrait_retouch/page/pane/pr_project_card.h"
#include "routes/service_registry.h"
#include "routes/topmost_route.h"

namespace {

ProjectListPaneLook prPaneLook() {
  return {
      .header =
          ProjectPaneHeaderLook{
              .title = QStringLiteral("人像初修"),
              .titlePixelSize = 18,
              .titleWeight = QFont::Bold,
              .subtitle = QStringLiteral("通过磨皮、美白、面部重塑、瘦身等，达到初修效果"),
              .subtitlePixelSize = 12,
              .tutorialHeight = std::nullopt,
              .tutorialIcon = false,
              .tutorial = false,
              .betaBadge = true,
          },
      .helpDocumentId = {},
      .cardHeight = project_card_sizes::kBaseWidth,  // square
      .emptyTextPixelSize = 12,
      .dropExtensions = kDropExtPortraitRetouch(),
      .createCheckBoxText = {},
      .logPrefix = QStringLiteral("pr"),
  };
}

}  // namespace

PrProjectController* registeredPrProjectController(ServiceRegistry& registry, PrProjectControllerDeps deps) {
  // A controller that is already registered wins, and `deps` is then dropped unused, so a later
  // call can't change what the controller works with.
  if (auto* registered = registry.find<PrProjectController>()) return registered;
  return registry.put(std::make_unique<PrProjectController>(std::move(deps)));
}

// The create hook ignores its bool argument. The open hook captures `this` before the derived part
// exists, so it must not run until construction has finished.
PrProjectPane::PrProjectPane(PrPaneDeps deps, QWidget* parent)
    : ListedProjectPane(prPaneLook(), withTopmostDefault(std::move(deps)),
                        {
                            .create = [](PrProjectController& list, QString name,
                                         bool) { return list.createProject(std::move(name)); },
                            .buildCard = &buildPrProjectCard,
                            .requestOpen =
                                [this](const PrProject& project, const QStringList& paths) {
                                  Q_EMIT openProjectRequested(project, paths);
                                },
                        },
                        parent) {}

PrProjectPane::~PrProjectPane() = default;
