/*
 * Runs the home frame's state: onInit starts four independent loads, and those that change state
 * store their result and emit `changed` for the views. The loads are coroutines that may finish
 * after the controller is deleted, so they hold a QPointer to it, or a local reference to the
 * services, across each wait. A failed account refresh with no stored account leads into logout,
 * which ends with the controller's deletion.
 */
#include "controller/app_controller.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include "controller/app_pane_events.h"
#include "service/tracking/app_telemetry.h"
#include "utils/view_util.h"

namespace {
// The loads are started and left to run: a failure is logged rather than lost inside a dropped task.
QCoro::Task<> runLogged(QCoro::Task<> task, const char* what) {
  // The task was moved into this coroutine's frame, so it stays alive although onInit drops the
  // task it gets back.
  try {
    co_await std::move(task);
  } catch (const std::exception& error) {
    qWarning() << what << "failed:" << error.what();
  }
}
}  // namespace

AppController::AppController(QWidget* context, AppHomeServices& services, AppTelemetry& telemetry,
                             std::shared_ptr<ViewUtil> view)
    : _context(context), _services(services), _telemetry(telemetry), _view(std::move(view)) {}

AppController::~AppController() = default;

void AppController::onInit() {
  // Read before the loads start: a refresh that fails at once would otherwise find no account and
  // sign the user out.
  _photog = _services.storedPhotog();
  // A load that finishes at once may sign out, which deletes this controller.
  QPointer<AppController> self = this;
  runLogged(loadSystemConfig(), "loadSystemConfig");
  if (!self) return;
  runLogged(loadPhotog(), "loadPhotog");
  if (!self) return;
  runLogged(loadLatestAdvert(), "loadLatestAdvert");
  if (!self) return;
  runLogged(checkVersion(true), "checkVersion");
  if (!self) return;
  // With the starting index 0 this records "pick_photo_enter".
  recordPaneEnter(_paneIndex);
}

std::optional<SeedEnableConfig> AppController::parseSeedEnable(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return SeedEnableConfig::fromJson(document.object());
}

QCoro::Task<> AppController::loadSystemConfig() {
  QPointer<AppController> self = this;
  const HomeSystemConfig config = co_await _services.fetchSystemConfig();
  if (!self) co_return;
  // A missing key keeps the present value, which starts as true; a present key turns the switch on
  // only for exactly "1".
  if (const auto invite = config.constFind(QStringLiteral("invite_enable")); invite != config.cend())
    _inviteEnabled = *invite == QLatin1String("1");
  _aiInpaintEnabled = _services.applyInpaintConfig(config);
  // A failed fetch arrives here as an empty map, so the seed switch falls back to none.
  _seedEnableConfig = parseSeedEnable(config.value(QStringLiteral("seed_enable")));
  // The reference is taken before the wait, so the call does not depend on members of a controller
  // that may be deleted meanwhile.
  AppHomeServices& services = _services;
  co_await services.applyServerConfig(config);
  if (!self) co_return;
  notify();
}

QCoro::Task<> AppController::loadPhotog() {
  QPointer<AppController> self = this;
  std::optional<Photog> fresh = co_await _services.fetchPhotog();
  if (!self) co_return;
  if (fresh) {
    _photog = std::move(fresh);
    notify();
    co_return;
  }
  // A failed refresh keeps a held account; with none at all the user is not signed in.
  if (!_photog) co_await logout();
}

QCoro::Task<> AppController::loadLatestAdvert() {
  QPointer<AppController> self = this;
  std::optional<Advertisement> advert = co_await _services.fetchLatestAdvert();
  if (!self) co_return;
  // Replaces the held advert even with none, so a failed fetch clears it, unlike the account in
  // loadPhotog.
  _advertisement = std::move(advert);
  notify();
}

QCoro::Task<> AppController::checkVersion(bool silent) {
  AppHomeServices& services = _services;
  co_await services.checkVersion(silent);
}

void AppController::changePaneIndex(int index) {
  // Stored before notify, so views that rebuild on the signal read the new index.
  _paneIndex = index;
  notify();
  recordPaneEnter(index);
}

void AppController::recordPaneEnter(int index) {
  if (const auto name = paneEventName(index)) _telemetry.track(*name + QStringLiteral("_enter"), *name);
}

void AppController::expandSeedFloat() {
  _seedFloatCollapsed = false;
  notify();
}

void AppController::collapseSeedFloat() {
  _seedFloatCollapsed = true;
  notify();
}

QCoro::Task<> AppController::logout() {
  // Needs _view, so it runs before the waits below; after them no member may be touched.
  _view->releaseAllLoading();
  TrackEventFields fields;
  fields.eventProps = QJsonObject{{QStringLiteral("trigger"), QStringLiteral("manual")}};
  _telemetry.track(QStringLiteral("auth_logout"), QStringLiteral("auth"), fields);
  // The services outlive this controller, which leaveHome deletes.
  AppHomeServices& services = _services;
  co_await services.removeStoredPhotog();
  co_await services.leaveHome();
}
