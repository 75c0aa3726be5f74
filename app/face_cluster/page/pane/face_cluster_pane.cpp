/*
 * Fits the shared listed project pane to face clustering by giving it a look and three callbacks.
 * The controller lives in a registry entry and not in the pane, so it stays when a pane is
 * destroyed. Cards come straight from buildFcProjectCard, while a request to open a project leaves
 * the pane as a signal for its owner to act on.
 */
#include "face_cluster/page/pane/face_cluster_pane.h"

#include "face_cluster/page/pane/fc_project_card.h"
#include "routes/service_registry.h"
#include "routes/topmost_route.h"

namespace {

// Holds the list controller in the registry for the life of the app.
class FcProjectControllerEntry final : public RegisteredController {
 public:
  explicit FcProjectControllerEntry(FcProjectControllerDeps deps) : controller(std::move(deps)) {}
  void onInit() override { controller.onInit(); }
  void onClose() override { controller.onClose(); }
  FcProjectController controller;
};

ProjectListPaneLook faceClusterPaneLook() {
  // The header's own sizes: a 22-pixel semibold title over a 13-pixel line, the plain tutorial button.
  ProjectPaneHeaderLook header;
  header.title = QStringLiteral("人脸分片");
  header.subtitle = QStringLiteral("通过AI对照片中的人脸进行归类，按人物拆分文件夹");
  return {
      .header = std::move(header),
      .helpDocumentId = QString::fromLatin1(FaceClusterPane::kHelpDocumentId),
      .cardHeight = FaceClusterPane::kCardHeight,
      .emptyTextPixelSize = 14,
      .dropExtensions = imageImportExtensions(),
      .createCheckBoxText = {},
      .logPrefix = QStringLiteral("fc"),
  };
}

}  // namespace

FcProjectController& registeredFcProjectController(ServiceRegistry& registry, FcProjectControllerDeps deps) {
  // The lookup goes by entry type, so there is one controller per registry. When an entry is
  // found, `deps` is ignored and the controller keeps those of the first call.
  auto* entry = registry.find<FcProjectControllerEntry>();
  if (!entry) entry = registry.put(std::make_unique<FcProjectControllerEntry>(std::move(deps)));
  return entry->controller;
}

// The create callback ignores its bool, in line with the look's empty createCheckBoxText.
FaceClusterPane::FaceClusterPane(FcPaneDeps deps, QWidget* parent)
    : ListedProjectPane(faceClusterPaneLook(), withTopmostDefault(std::move(deps)),
                        {
                            .create = [](FcProjectController& list, QString name,
                                         bool) { return list.createProject(std::move(name), std::nullopt); },
                            .buildCard = &buildFcProjectCard,
                            .requestOpen =
                                [this](const Project& project, const QStringList& paths) {
                                  Q_EMIT openProjectRequested(project, paths);
                                },
                        },
                        parent) {}

FaceClusterPane::~FaceClusterPane() = default;
