/*
 * Shows the remote pick dialog over a real server object with canned network answers, and the star
 * export's condition panel with fixed values. The dialog's scene opens a key-value store in a
 * temporary folder, switches the remote server on in it, and builds the server and then the dialog
 * body over that. The server reads the store through a callback, so the store has to exist before
 * the server and outlive it. The export panel needs none of this and is put together from its
 * parts alone.
 */
#include "pp_remote_gallery_scenes.h"

#include <QTemporaryDir>
#include <QVBoxLayout>

#include "gallery_run_to_end.h"
#include "page/component/common/common_dialog.h"
#include "pick_photo/page/export/pp_export_dialog_parts.h"
#include "pick_photo/page/remote/remote_pick_server_dialog.h"
#include "server/server.h"
#include "utils/app_key_value_store.h"

namespace {

// Owns the store and the server the dialog reads for as long as it shows.
class PpRemotePickScene final : public QWidget {
 public:
  explicit PpRemotePickScene(bool directAllowed) {
    // A palette, not a style sheet: a sheet would cascade onto the dialog's labels.
    QPalette ground = palette();
    ground.setColor(QPalette::Window, QColor(0x10, 0x10, 0x12));
    setPalette(ground);
    setAutoFillBackground(true);
    // The closure is a temporary that lives until the end of this statement. The coroutine reaches
    // `this` through it, so it has to finish within the call.
    galleryRunToEnd([this]() -> QCoro::Task<> {
      _store = co_await AppKeyValueStore::open(_folder.path(), QStringLiteral("gallery"));
    }());
    // Written before the server and the body are made, so both find the setting on.
    _store->write(QString::fromLatin1(kRemoteServerEnabledKey), QJsonValue(true));
    _server = std::make_unique<Server>([this]() -> AppKeyValueStore& { return *_store; }, nullptr, directAllowed);
    ServerNetworkSeams seams;
    // One fixed address and a ping that reports success after 38 ms make the picture independent
    // of the network of the machine it runs on.
    seams.listAddresses = [] { return std::optional<QStringList>(QStringList{QStringLiteral("2408:8207:1850:a2f0::1c")}); };
    seams.pingIpv6 = [](QString) -> QCoro::Task<Result<Ipv6PingData>> {
      co_return Result<Ipv6PingData>{.code = QStringLiteral("0000"), .message = {},
                                     .data = Ipv6PingData{.reachable = true, .latencyMs = 38, .error = std::nullopt}};
    };
    _server->setNetworkSeams(std::move(seams));
    auto* column = new QVBoxLayout(this);
    auto body = std::make_unique<RemotePickServerBody>(PpRemotePickServerDialogDeps{.server = _server.get(), .feedback = {}, .openMainApp = {}, .copyText = {}});
    // Read while `body` still holds the dialog; it is moved into the frame below.
    const int width = body->dialogWidth();
    CommonDialogOptions options;
    options.width = width;
    options.height = RemotePickServerBody::kMaxHeight;
    options.title = QStringLiteral("远程选片");
    options.backgroundColor = QColor(0xFF1E1E20);
    auto* frame = new CommonDialog(std::move(options), std::move(body));
    frame->setFixedWidth(width);
    column->addWidget(frame, 0, Qt::AlignCenter);
  }

 private:
  // Destruction runs in reverse: the server goes first, then the store it reads, then the folder
  // that holds the store.
  QTemporaryDir _folder;
  std::unique_ptr<AppKeyValueStore> _store;
  std::unique_ptr<Server> _server;
};

}  // namespace

std::unique_ptr<QWidget> ppRemotePickDialogScene(bool directAllowed) {
  return std::make_unique<PpRemotePickScene>(directAllowed);
}

std::unique_ptr<QWidget> ppStarExportFilterScene() {
  auto scene = std::make_unique<QWidget>();
  QPalette ground = scene->palette();
  ground.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x20));
  scene->setPalette(ground);
  scene->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(scene.get());
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(18);
  column->addWidget(ppExportDialogTitle(QStringLiteral("导出Excel")));
  // The empty callback leaves the panel showing these starting values.
  column->addWidget(pickPhotoStarExportFilter(7, PpStarExportCondition{.starValue = 2, .starCompare = 1, .flagFilter = 1}, {}));
  column->addWidget(ppExportDialogButtons(true, {}));
  return scene;
}
