// Doubles and helpers for the home frame's tests: scripted home services that record what the controller
// asked of them, a URL launcher that records what it opened, and a small account.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

#include "controller/app_home_services.h"
#include "page/home/title_bar/url_launcher.h"
#include "utils/shared_completion.h"

// Gives the home tests scripted answers in place of real services. Tests set the public fields,
// the controller's calls return them, and most requests leave their name in one list, so order can
// be compared across services; the two configuration calls keep whole maps instead. The coroutines
// finish without suspending unless the account gate or the leave hook makes them wait. The URL
// launcher works the same way, and the two free functions supply an account and flush Qt's queue.
class FakeHomeServices final : public AppHomeServices {
 public:
  std::optional<Photog> stored;
  HomeSystemConfig config;
  std::optional<Photog> fetched;
  std::optional<Advertisement> advert;
  bool inpaintEnabled = false;
  QList<HomeSystemConfig> serverConfigs;
  QList<HomeSystemConfig> inpaintConfigs;
  QStringList calls;
  std::function<QCoro::Task<>()> onLeaveHome;
  // While set and not completed, the account fetch waits for it.
  std::shared_ptr<SharedCompletion> photogGate;

  std::optional<Photog> storedPhotog() override { return stored; }
  QCoro::Task<HomeSystemConfig> fetchSystemConfig() override {
    calls << QStringLiteral("fetchSystemConfig");
    co_return config;
  }
  QCoro::Task<std::optional<Photog>> fetchPhotog() override {
    calls << QStringLiteral("fetchPhotog");
    // The call is recorded before the wait, and the answer is read after it, so a test may still
    // change the account while the gate is closed.
    if (photogGate) co_await SharedCompletion::wait(photogGate);
    co_return fetched;
  }
  QCoro::Task<std::optional<Advertisement>> fetchLatestAdvert() override {
    calls << QStringLiteral("fetchLatestAdvert");
    co_return advert;
  }
  // Takes the map by value, so the coroutine's frame owns its copy and does not depend on the
  // caller's.
  QCoro::Task<> applyServerConfig(HomeSystemConfig map) override {
    serverConfigs << map;
    co_return;
  }
  bool applyInpaintConfig(const HomeSystemConfig& map) override {
    inpaintConfigs << map;
    return inpaintEnabled;
  }
  QCoro::Task<> checkVersion(bool silent) override {
    calls << (silent ? QStringLiteral("checkVersion:silent") : QStringLiteral("checkVersion:visible"));
    co_return;
  }
  QCoro::Task<> removeStoredPhotog() override {
    calls << QStringLiteral("removeStoredPhotog");
    // Clears the field that storedPhotog() reads, so a later question about a stored account sees
    // the removal; the scripted fetch answer stays.
    stored.reset();
    co_return;
  }
  QCoro::Task<> leaveHome() override {
    calls << QStringLiteral("leaveHome");
    // A coroutine lambda reaches its captures through the closure kept in this member, so the hook
    // must not be replaced while its task is suspended.
    if (onLeaveHome) co_await onLeaveHome();
  }
};

class RecordingUrlLauncher final : public UrlLauncher {
 public:
  bool launchable = true;
  bool launchSucceeds = true;
  QList<QUrl> opened;

  bool canLaunch(const QUrl&) const override { return launchable; }
  bool launch(const QUrl& url) override {
    // Recorded before the scripted result is returned, so a launch that reports failure is listed
    // as well.
    opened << url;
    return launchSucceeds;
  }
};

inline Photog testAccount(qint64 id = 42, qint64 isAiSeed = 0) {
  Photog account;
  account.id = id;
  account.nickname = QStringLiteral("林摄影");
  account.mobileNum = QStringLiteral("13800000000");
  account.isAiSeed = isAiSeed;
  return account;
}

// Runs deferred deletions and queued calls.
inline void drainEvents() {
  // The first pass may itself request deletions. Without a running event loop processEvents can
  // leave these pending, so they are sent explicitly, and the last pass handles whatever the
  // destructors queued.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}
