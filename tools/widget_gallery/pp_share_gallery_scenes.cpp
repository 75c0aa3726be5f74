/*
 * Shows the share dialog of a pick project in its selection or its delivery form, and waits for it
 * to load. The scene seeds one project in a temporary database, then gives the dialog that
 * database and link functions that answer with fixed text, so no server is involved. `_delivery`
 * decides the link, title, height and kind, and whether a delivery folder is stored. Once the
 * scene is shown, ppLoadedShareLinkDialog runs the event loop until the body reports itself
 * loaded.
 */
#include "pp_share_gallery_scenes.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

#include "data/app_database.h"
#include "gallery_run_to_end.h"
#include "page/component/common/common_dialog.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/page/share/pp_share_link_dialog.h"
#include "utils/app_clock.h"
#include "utils/app_documents_path.h"

namespace {

class PpShareLinkDialogScene final : public QWidget {
 public:
  explicit PpShareLinkDialogScene(bool delivery) : _delivery(delivery) {
    // The root is registered and the folder made before the database is opened in it.
    registerAppDocumentsRoot(_root.path());
    const QString dbFolder = _root.path() + QStringLiteral("/vexilo_ai/db");
    QDir().mkpath(dbFolder);
    _database = std::make_unique<AppDatabase>(AppDatabaseConfig::inFolder(dbFolder, QStringLiteral("1.0.0")));
    galleryRunToEnd(seed());
    PpShareDialogDeps deps;
    deps.database = _database.get();
    deps.clock = systemAppClock();
    const QString link = delivery ? QStringLiteral("http://[2001:db8::5]:9876/deliver/1?t=Zm9yIHRoZSBnYWxsZXJ5")
                                  : QStringLiteral("http://[2001:db8::5]:9876/pick/1?t=Zm9yIHRoZSBnYWxsZXJ5");
    // One function serves both link kinds, as `link` was already chosen to suit the form. It is
    // captured by value because the calls come after the constructor has ended.
    const auto made = [link](std::int64_t) -> QCoro::Task<QString> { co_return link; };
    deps.pickLink = made;
    deps.deliveryLink = made;
    // Answers with the same short link the body is given at the start, so a refresh leaves the
    // shown link as it was.
    deps.shortLinkIfChanged = [](QString, QString, std::optional<QString>) -> QCoro::Task<QString> {
      co_return QStringLiteral("https://api.vexilo.test/s/k3Xq9a");
    };
    CommonDialogOptions options;
    options.width = 400;
    options.height = delivery ? 520 : 500;
    options.title = delivery ? QStringLiteral("交付分享") : QStringLiteral("选片分享");
    auto body = std::make_unique<PpShareLinkDialogBody>(delivery ? PpShareLinkKind::Delivery : PpShareLinkKind::Pick,
                                                        _projectId, link, QStringLiteral("https://api.vexilo.test/s/k3Xq9a"),
                                                        std::move(deps));
    // Kept before the body is moved into the frame, since loaded() still asks it.
    _body = body.get();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CommonDialog(std::move(options), std::move(body), this));
  }

  bool loaded() const { return _body->loaded(); }

 private:
  QCoro::Task<> seed() {
    PpProjectRepository projects(*_database);
    const QString folder = _root.path() + QStringLiteral("/婚礼");
    QDir().mkpath(folder);
    _projectId = co_await projects.createProject(QStringLiteral("婚礼"), folder, std::nullopt);
    co_await projects.setRemotePickThumbMaxEdge(_projectId, 2048);
    co_await projects.setRemotePickTokenValidity(_projectId, 2);
    co_await projects.setRemoteDeliveryTokenValidity(_projectId, 4);
    // Only the delivery form gets a folder; it is stored as a path and not created.
    if (_delivery) co_await projects.setRemoteDeliveryRootPath(_projectId, QStringLiteral("/home/studio/交付/张先生婚礼 精修成片"));
  }

  bool _delivery;
  QTemporaryDir _root;
  // Declared after `_root`, so the database closes before its folder is removed.
  std::unique_ptr<AppDatabase> _database;
  std::int64_t _projectId = 0;
  PpShareLinkDialogBody* _body = nullptr;
};

}  // namespace

std::unique_ptr<QWidget> ppShareLinkDialogScene(bool delivery) { return std::make_unique<PpShareLinkDialogScene>(delivery); }

QWidget* ppLoadedShareLinkDialog(QWidget& shown) {
  // Any other widget gives null here and is returned without waiting for it to load. Reaching the
  // limit of 500 passes also returns the scene.
  auto* scene = dynamic_cast<PpShareLinkDialogScene*>(&shown);
  for (int i = 0; scene && !scene->loaded() && i < 500; ++i)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  QCoreApplication::sendPostedEvents();
  return &shown;
}
