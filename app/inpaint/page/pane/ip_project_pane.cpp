/*
 * Sets up the shared project list pane for inpaint projects through a fixed look and three hooks:
 * create, build a card, open. It also finds or registers the list controller such a pane works on.
 */
#include "inpaint/page/pane/ip_project_pane.h"

#include <QLabel>

#include "inpaint/page/pane/ip_project_card.h"
#include "routes/service_registry.h"
#include "routes/topmost_route.h"

namespace {

ProjectListPaneLook ipPaneLook() {
  return {
      .header =
          ProjectPaneHeaderLook{
              .title = QStringLiteral("穿帮修复"),
              .titlePixelSize = 18,
              .titleWeight = QFont::Bold,
              .subtitle = QStringLiteral("涂抹消除穿帮区域，<span style=\"color:#00E64B;font-weight:600\">"
                                         "仅适合纯色背景</span>修复"),
              .subtitlePixelSize = 12,
              .tutorialHeight = std::nullopt,
              .tutorialIcon = true,
          },
      .helpDocumentId = QStringLiteral("0004"),
      .cardHeight = 200,  // square
      .emptyTextPixelSize = 12,
      .dropExtensions = imageImportExtensions(),
      .createCheckBoxText = {},
      .logPrefix = QStringLiteral("ip"),
  };
}

}  // namespace

// The first call creates the controller from `deps`; while one is registered, later calls return
// it and ignore the `deps` they pass.
IpProjectController* registeredIpProjectController(ServiceRegistry& registry, IpProjectControllerDeps deps) {
  if (auto* registered = registry.find<IpProjectController>()) return registered;
  return registry.put(std::make_unique<IpProjectController>(std::move(deps)));
}

// The create hook leaves its bool unnamed because the look gives the create dialog no check box
// text. The open hook only emits the signal, so whoever builds the pane must connect it for a
// project to open.
IpProjectPane::IpProjectPane(ProjectListPaneDeps<IpProjectController> deps, QWidget* parent)
    : ListedProjectPane(ipPaneLook(), withTopmostDefault(std::move(deps)),
                        {
                            .create = [](IpProjectController& list, QString name,
                                         bool) { return list.createProject(std::move(name)); },
                            .buildCard = &buildIpProjectCard,
                            .requestOpen =
                                [this](const IpProject& project, const QStringList& paths) {
                                  Q_EMIT openProjectRequested(project, paths);
                                },
                        },
                        parent) {
  // The subtitle holds a coloured span, which must be rendered as markup rather than shown as
  // text.
  subtitleLabel()->setTextFormat(Qt::RichText);
}

IpProjectPane::~IpProjectPane() = default;
