/*
 * Configures the shared project list pane for matting and holds the lookup of its controller. The
 * pane passes its look and three hooks to the base class, which calls them to create a project,
 * build a card or open a project; opening leaves the pane as a signal.
 */
#include "portrait_matting/page/pane/pm_project_pane.h"

#include <QLabel>
#include <QPushButton>

#include "portrait_matting/page/pane/pm_project_card.h"
#include "routes/service_registry.h"
#include "routes/topmost_route.h"

namespace {

// The square card is as high as it is wide.
constexpr double kCardHeightAtWidth200 = 200;

ProjectListPaneLook pmPaneLook() {
  return {
      .header =
          ProjectPaneHeaderLook{
              .title = QStringLiteral("人像抠图"),
              .titlePixelSize = 18,
              .titleWeight = QFont::Bold,
              .subtitle = QStringLiteral("AI智能抠图，<span style=\"font-weight:600\">一键替换证件照背景</span>"),
              .subtitlePixelSize = 12,
              .tutorialHeight = std::nullopt,
              .tutorialIcon = false,
          },
      .helpDocumentId = {},
      .cardHeight = kCardHeightAtWidth200,
      .emptyTextPixelSize = 12,
      .dropExtensions = imageImportExtensions(),
      .createCheckBoxText = {},
      .logPrefix = QStringLiteral("pm"),
  };
}

}  // namespace

PmProjectController* registeredPmProjectController(ServiceRegistry& registry, PmProjectControllerDeps deps) {
  // Looking up first keeps one controller per registry; when one is found, `deps` goes unused.
  if (auto* registered = registry.find<PmProjectController>()) return registered;
  return registry.put(std::make_unique<PmProjectController>(std::move(deps)));
}

// The create hook ignores its bool argument, as this pane's look gives the create dialog no check
// box text.
PmProjectPane::PmProjectPane(PmPaneDeps deps, QWidget* parent)
    : ListedProjectPane(pmPaneLook(), withTopmostDefault(std::move(deps)),
                        {
                            .create = [](PmProjectController& list, QString name,
                                         bool) { return list.createProject(std::move(name)); },
                            .buildCard = &buildPmProjectCard,
                            .requestOpen =
                                [this](const PmProject& project, const QStringList& paths) {
                                  // The base constructor receives this hook before the pane itself
                                  // is complete, so it may run only after construction.
                                  Q_EMIT openProjectRequested(project, paths);
                                },
                        },
                        parent) {
  // The subtitle carries a span tag for its bold part, which plain text format would show
  // literally.
  subtitleLabel()->setTextFormat(Qt::RichText);
  // The matting tool has no tutorial.
  tutorialButton()->hide();
}

PmProjectPane::~PmProjectPane() = default;
