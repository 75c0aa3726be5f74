/*
 * Configures the shared project list pane for this tool: ogpPaneLook supplies the texts and sizes,
 * and the constructor supplies the callbacks that create a project, build a card and request
 * opening. Opening is only signalled through openProjectRequested, so whoever connects to it
 * decides what is shown. registeredOgpProjectController supplies the one controller that panes
 * share.
 */
#include "optimal_group_photo/page/pane/ogp_project_pane.h"

#include "optimal_group_photo/page/pane/ogp_project_card.h"
#include "routes/service_registry.h"
#include "routes/topmost_route.h"

namespace {

ProjectListPaneLook ogpPaneLook() {
  return {
      .header =
          ProjectPaneHeaderLook{
              .title = QStringLiteral("最佳合照"),
              .titlePixelSize = 18,
              .titleWeight = QFont::Bold,
              .subtitle = QStringLiteral("替换表情不佳的人脸，添加未出席的人物，得到最佳合照"),
              .subtitlePixelSize = 12,
              .tutorialHeight = 32,
              .tutorialIcon = true,
          },
      .helpDocumentId = QString::fromLatin1(OgpProjectPane::kHelpDocumentId),
      .cardHeight = ogpProjectCardTotalHeight(),
      .emptyTextPixelSize = 12,
      .dropExtensions = kDropExtOgp(),
      .createCheckBoxText = QStringLiteral("自动检测闭眼"),
      .logPrefix = QStringLiteral("ogp"),
  };
}

}  // namespace

OgpProjectController* registeredOgpProjectController(ServiceRegistry& registry, OgpProjectControllerDeps deps) {
  // Looked up first so that a second controller is never made beside a registered one; deps are
  // then ignored, and the first caller's remain in force.
  if (auto* registered = registry.find<OgpProjectController>()) return registered;
  return registry.put(std::make_unique<OgpProjectController>(std::move(deps)));
}

// requestOpen captures this while the base is still being constructed, so it must not be called
// before the constructor has finished. The create callback gets the controller as an argument and
// needs no capture.
OgpProjectPane::OgpProjectPane(OgpPaneDeps deps, QWidget* parent)
    : ListedProjectPane(ogpPaneLook(), withTopmostDefault(std::move(deps)),
                        {
                            .create =
                                [](OgpProjectController& list, QString name, bool autoDetectClosedEye) {
                                  return list.createProject(std::move(name), autoDetectClosedEye);
                                },
                            .buildCard = &buildOgpProjectCard,
                            .requestOpen =
                                [this](const OgpProject& project, const QStringList& paths) {
                                  Q_EMIT openProjectRequested(project, paths);
                                },
                        },
                        parent) {}

OgpProjectPane::~OgpProjectPane() = default;
