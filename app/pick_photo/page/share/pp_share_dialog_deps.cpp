/*
 * Binds the app's services into the callbacks the share dialogs work with, so the dialogs need not
 * know the server or the link services themselves. The callbacks keep what they captured and run
 * later, whenever a dialog calls them.
 */
#include "pick_photo/page/share/pp_share_dialog_deps.h"

#include <QPointer>

#include "pick_photo/service/pp_guest_links.h"
#include "server/server.h"
#include "service/api/short_link_service.h"

PpShareDialogDeps ppShareDialogDepsOver(AppDatabase& database, ViewUtil& view, Server& server, PpGuestLinks& links,
                                        CloudServiceContext cloud,
                                        std::function<void(std::int64_t projectId)> afterTokenChange) {
  // A guarded pointer, so a server destroyed before the callback runs reads as not running.
  QPointer<Server> held(&server);
  PpShareDialogDeps deps;
  deps.database = &database;
  deps.view = &view;
  deps.clock = cloud.clock;
  deps.serverRunning = [held] {
    if (!held) return false;
    held->refreshNetworkInfo();
    return held->isRunning();
  };
  // Captured by reference: `links` must outlive each copy of the deps. The cloud context below is
  // copied into its callbacks instead.
  deps.pickLink = [&links](std::int64_t projectId) { return links.pickGuestUrlForProject(projectId); };
  deps.deliveryLink = [&links](std::int64_t projectId) { return links.deliveryGuestUrlForProject(projectId); };
  deps.shortLink = [cloud](QString longUrl) { return resolveRemoteShareUrl(cloud, std::move(longUrl)); };
  deps.shortLinkIfChanged = [cloud](QString longUrl, QString previousLong, std::optional<QString> previousShort) {
    return resolveRemoteShareUrlIfUnchanged(cloud, std::move(longUrl), std::move(previousLong), std::move(previousShort));
  };
  deps.afterTokenChange = std::move(afterTokenChange);
  deps.chooseFolder = systemFilePickers().pickFolder;
  return deps;
}
