// The servers of remote picking over a fresh data folder, for the browser tests: makes a pick project of
// generated JPEGs and a delivery folder, serves them on [::1] (HTTP 9876 and WebSocket 9875, or the ports
// --ports gives, which the browser tests map those to), prints the links as one JSON line, then answers
// one JSON command per line of standard input with one JSON line:
//
//   {"cmd":"mark","id":N,"column":"status"|"stars"|"flag","value":V}   the desktop marks a photo
//   {"cmd":"settings","values":{column: value}}                        the settings dialog saves
//   {"cmd":"packages","list":[...]}                                    the project's packages change
//   {"cmd":"revoke"}                                                   the pick link is revoked
//   {"cmd":"deliveryRoot","path":P}                                    the delivery folder chosen ("": none)
//   {"cmd":"stop"} / {"cmd":"start"}                                   the servers stop or start
//   {"cmd":"state"}                                                    the rows the browser changed
//   {"cmd":"quit"}
//
//   pp_web_harness --web FOLDER [--photos N] [--ports HTTP,WS] [--ws-quiet-ms MS] [--ws-pong-wait-ms MS]
//
// The links always name the public HTTP port, as guests get them.
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTimer>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <deque>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "bridge_client/engine_lib.h"
#include "data/app_database.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/service/pick_server_service.h"
#include "pick_photo/service/pp_app_route_seams.h"
#include "pick_photo/service/pp_http_hooks.h"
#include "pick_photo/service/pp_remote_token_validity.h"
#include "pick_photo/service/pp_work_gate.h"
#include "pp_web_project.h"
#include "server/listener_port_override.h"
#include "server/listener_server_runner.h"
#include "utils/app_clock.h"
#include "utils/app_documents_path.h"
#include "utils/app_key_value_store.h"

namespace {

using json = nlohmann::ordered_json;

struct Options {
  QString webFolder;
  int photos = 30;
  // Where the servers listen; the public ports unless --ports names others.
  std::optional<ListenerPorts> ports;
  // The pick connections' keep-alive: a page's scenario shortens it to see several pings answered.
  WsKeepAlive keepAlive;
};

std::optional<Options> parseOptions(const QStringList& arguments) {
  Options options;
  for (qsizetype at = 1; at + 1 < arguments.size(); at += 2) {
    if (arguments[at] == u"--web") options.webFolder = arguments[at + 1];
    else if (arguments[at] == u"--photos") options.photos = arguments[at + 1].toInt();
    else if (arguments[at] == u"--ports") {
      options.ports = parseListenerPorts(arguments[at + 1]);
      if (!options.ports) return std::nullopt;
    } else if (arguments[at] == u"--ws-quiet-ms") options.keepAlive.quietBeforePingMs = arguments[at + 1].toLongLong();
    else if (arguments[at] == u"--ws-pong-wait-ms") options.keepAlive.pongWaitMs = arguments[at + 1].toLongLong();
    else return std::nullopt;
  }
  if (options.webFolder.isEmpty() || options.photos < 1) return std::nullopt;
  return options;
}

void printLine(const json& line) {
  std::cout << line.dump() << std::endl;
}

class Harness {
 public:
  explicit Harness(Options options) : _options(std::move(options)) {}

  QCoro::Task<> start() {
    registerAppDocumentsRoot(_dir.path());
    const QString dataFolder = _dir.path() + QStringLiteral("/vexilo_ai");
    QDir().mkpath(dataFolder + QStringLiteral("/db"));
    _database = std::make_unique<AppDatabase>(AppDatabaseConfig::inFolder(dataFolder + QStringLiteral("/db"), QStringLiteral("1.0.0")));
    _store = co_await AppKeyValueStore::open(dataFolder, QStringLiteral("kv"));
    _service = std::make_unique<PickServerService>(*_database, [this]() -> AppKeyValueStore& { return *_store; }, _clock);
    _hooks = std::make_unique<PpHttpHooks>(*_database, ppAppThumbSeams(*_service), ppAppDeliverySeams(*_service),
                                           PpWorkGate::forEngineCalls(), _clock);
    _project = co_await pp_web::makeWebProject(*_database, dataFolder, _options.photos);
    ListenerServerConfig config;
    config.address = QHostAddress(QStringLiteral("::1"));
    if (_options.ports) {
      config.httpPort = _options.ports->http;
      config.wsPort = _options.ports->ws;
    }
    config.webFolder = _options.webFolder;
    config.hooks.pickThumb = _hooks->pickThumb();
    config.hooks.deliverApi = _hooks->deliverApi();
    config.ws = _service->buildWsHandler();
    config.releaseConnections = [this] { _service->dispose(); };
    config.wsKeepAlive = _options.keepAlive;
    _runner = std::make_unique<ListenerServerRunner>(std::move(config));
    const auto bound = co_await _runner->start();
    if (!bound) throw std::runtime_error("the servers did not start: " + bound.error().toStdString());
    printLine(co_await links());
  }

  // Runs one command line; the reply is printed when it is done.
  QCoro::Task<> handle(std::string line) {
    json reply;
    try {
      reply = co_await run(nlohmann::json::parse(line));
      reply["ok"] = true;
    } catch (const std::exception& error) {
      reply = {{"ok", false}, {"error", error.what()}};
    }
    printLine(reply);
  }

 private:
  QCoro::Task<json> links() {
    const std::int64_t id = _project.projectId;
    const QString pick = co_await _service->ensureProjectToken(id);
    const QString deliver = co_await _service->ensureDeliveryToken(id);
    json photos = json::array();
    for (const auto& photo : _project.photos) photos.push_back({{"id", photo.id}, {"name", photo.name.toStdString()}});
    co_return json{{"projectId", id},
                   {"pick", QStringLiteral("http://[::1]:9876/pick/%1?t=%2").arg(id).arg(pick).toStdString()},
                   {"deliver", QStringLiteral("http://[::1]:9876/deliver/%1?t=%2").arg(id).arg(deliver).toStdString()},
                   {"deliveryRoot", _project.deliveryRoot.toStdString()},
                   {"photos", photos}};
  }

  QCoro::Task<json> run(nlohmann::json command) {
    const std::string name = command.value("cmd", std::string());
    if (_quitting) co_return json::object();
    const std::int64_t project = _project.projectId;
    if (name == "mark") {
      const std::int64_t photo = command.at("id").get<std::int64_t>();
      co_await pp_web::setPhotoMark(*_database, photo, QString::fromStdString(command.at("column").get<std::string>()),
                                    command.at("value").get<std::int64_t>());
      _service->broadcastImageRow(project, photo);
    } else if (name == "settings") {
      co_await pp_web::setSettingsColumns(*_database, project, command.at("values"));
      _service->broadcastSnapshot(project);
    } else if (name == "packages") {
      co_await pp_web::replacePackages(*_database, project, command.at("list"));
      _service->broadcastSnapshot(project);
    } else if (name == "revoke") {
      PpProjectRepository projects(*_database);
      co_await projects.setRemotePickTokenValidity(project, PickRemoteTokenValidity::kRevoked);
      _service->closeInvalidTokenConnections(project);
    } else if (name == "deliveryRoot") {
      PpProjectRepository projects(*_database);
      co_await projects.setRemoteDeliveryRootPath(project, QString::fromStdString(command.at("path").get<std::string>()));
    } else if (name == "stop") {
      co_await _runner->stop();
    } else if (name == "start") {
      const auto bound = co_await _runner->start();
      if (!bound) throw std::runtime_error(bound.error().toStdString());
    } else if (name == "state") {
      co_return co_await pp_web::projectState(*_database, project);
    } else if (name == "quit") {
      _quitting = true;
      co_await _runner->stop();
      co_await settle();
      QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    } else {
      throw std::runtime_error("unknown command: " + name);
    }
    co_return json::object();
  }

  // Answers and broadcasts still running hold the servers' parts: they end before the harness goes, as the
  // app's own shutdown lets them.
  QCoro::Task<> settle() {
    for (int round = 0; round < kSettleRounds && (_hooks->running() > 0 || _service->busy()); ++round) {
      co_await _clock->sleepFor(kSettleStepMs);
    }
  }

  static constexpr int kSettleRounds = 500;
  static constexpr int kSettleStepMs = 10;

  Options _options;
  QTemporaryDir _dir;
  std::shared_ptr<AppClock> _clock = systemAppClock();
  std::unique_ptr<AppDatabase> _database;
  std::unique_ptr<AppKeyValueStore> _store;
  std::unique_ptr<PickServerService> _service;
  std::unique_ptr<PpHttpHooks> _hooks;
  std::unique_ptr<ListenerServerRunner> _runner;
  pp_web::PpWebProject _project;
  bool _quitting = false;
};

// Commands run one after another, in the order they came.
class CommandQueue {
 public:
  explicit CommandQueue(Harness& harness) : _harness(harness) {}

  void push(std::string line) {
    _lines.push_back(std::move(line));
    if (!_running) drain();
  }

 private:
  QCoro::Task<> drain() {
    _running = true;
    while (!_lines.empty()) {
      std::string line = std::move(_lines.front());
      _lines.pop_front();
      co_await _harness.handle(std::move(line));
    }
    _running = false;
  }

  Harness& _harness;
  std::deque<std::string> _lines;
  bool _running = false;
};

QCoro::Task<> startAndListen(Harness& harness, CommandQueue& queue) {
  try {
    co_await harness.start();
  } catch (const std::exception& error) {
    std::cerr << "pp_web_harness: " << error.what() << std::endl;
    QCoreApplication::exit(1);
    co_return;
  }
  // Standard input is read on a thread of its own; each line is handed to the UI thread. The end of the
  // input counts as a last "quit", so that the work still running settles first.
  std::thread([&queue] {
    std::string line;
    while (std::getline(std::cin, line)) {
      QMetaObject::invokeMethod(qApp, [&queue, line] { queue.push(line); }, Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(qApp, [&queue] { queue.push(R"({"cmd":"quit"})"); }, Qt::QueuedConnection);
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::optional<Options> options = parseOptions(app.arguments());
  if (!options) {
    std::cerr << "usage: pp_web_harness --web FOLDER [--photos N]" << std::endl;
    return 2;
  }
  initEngineLib();
  Harness harness(*options);
  CommandQueue queue(harness);
  QTimer::singleShot(0, &app, [&] { startAndListen(harness, queue); });
  return app.exec();
}
