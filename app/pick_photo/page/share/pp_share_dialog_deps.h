// What the two link dialogs ("选片分享" and "交付分享") need: the server's state, the project's guest link
// of their kind, short links, the project's stored link settings, the info bars and the clock, and the
// hook that tells open browser pages a token changed.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "service/api/cloud_service_context.h"
#include "utils/file_pickers.h"

class AppClock;
class AppDatabase;
class PpGuestLinks;
class Server;
class ViewUtil;

struct PpShareDialogDeps {
  AppDatabase* database = nullptr;  // these outlive the dialog
  ViewUtil* view = nullptr;
  std::shared_ptr<AppClock> clock;
  // Refreshes the server's network information and tells whether it runs.
  std::function<bool()> serverRunning;
  // The project's pick link or delivery link; empty without a global IPv6 address.
  std::function<QCoro::Task<QString>(std::int64_t projectId)> pickLink;
  std::function<QCoro::Task<QString>(std::int64_t projectId)> deliveryLink;
  // The short link of a long one, or the long one when none is made.
  std::function<QCoro::Task<QString>(QString longUrl)> shortLink;
  std::function<QCoro::Task<QString>(QString longUrl, QString previousLong, std::optional<QString> previousShort)>
      shortLinkIfChanged;
  std::function<void(std::int64_t projectId)> afterTokenChange;
  FilePickers::PickFolder chooseFolder;  // the delivery folder; none when cancelled
};

// The deps over the app's server, guest links and cloud short links.
APP_EXPORT PpShareDialogDeps ppShareDialogDepsOver(AppDatabase& database, ViewUtil& view, Server& server,
                                                   PpGuestLinks& links, CloudServiceContext cloud,
                                                   std::function<void(std::int64_t projectId)> afterTokenChange);
