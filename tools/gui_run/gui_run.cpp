/*
 * Runs the app in this process through a whole first start, from the helper servers to a signed-in
 * home window, and reports what was seen on the way. run() takes the steps in a fixed order and
 * stops at the first error, because later steps use members and environment variables set by
 * earlier ones. The waiting steps poll the live widgets and mostly share startupFailure() as their
 * reason to give up early. Alongside them, hooks on the event dispatcher collect the splash's
 * texts into the same report. At the splash, sign-in and home stages the caller's callback gets
 * the window, to take screens or drive it further.
 */
#include "gui_run.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTest>
#include <QThreadPool>

#include "app_menu_channel.h"
#include "controller/login_controller.h"
#include "controller/splash_startup.h"
#include "event_loop_wait.h"
#include "main/app_launcher.h"
#include "main_app_window.h"
#include "page/component/common/app_language.h"
#include "page/component/common/app_theme.h"
#include "page/home/app_home_frame.h"
#include "page/component/window/title_bar.h"
#include "page/component/window/window_button.h"
#include "page/component/window/window_buttons.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/login/login_form.h"
#include "page/login/login_page.h"
#include "page/splash/splash_page.h"
#include "painter_warnings.h"
#include "service/ai_model/models.h"
#include "stand_in_process.h"
#include "server/listener_port_override.h"
#include "user_input.h"
#include "utils/app_paths.h"
#include "utils/method_channel.h"
#include "vexilo_application.h"
#include "window_layout_channel.h"

namespace {

constexpr int kMaxReportedTexts = 12;
// Whatever failed to start says so with these words, on the splash or anywhere else.
constexpr char16_t kFailureMark[] = u"初始化失败";

QString splashText(const char16_t* text) { return QString::fromUtf16(text); }

// Two ports free on [::1] now, for the app's pick servers: a run never meets another on the public ports.
std::expected<ListenerPorts, QString> freeLoopbackPorts() {
  // Both sockets listen at the same time, so the system cannot hand out one port twice. They close
  // on return, which frees the two numbers for the app to bind.
  QTcpServer http;
  QTcpServer ws;
  if (!http.listen(QHostAddress::LocalHostIPv6) || !ws.listen(QHostAddress::LocalHostIPv6))
    return std::unexpected(QStringLiteral("no free port on [::1] for the pick servers: ") + http.errorString() +
                           ws.errorString());
  // The numbers have to be read while the sockets still listen, since a closed QTcpServer reports
  // port 0.
  return ListenerPorts{http.serverPort(), ws.serverPort()};
}

// What the window shows in words, for messages about a stage that went wrong.
QString visibleTexts(const QWidget& window) {
  QStringList texts;
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (label->isVisible() && !label->text().trimmed().isEmpty()) texts.append(label->text().trimmed());
    // The count is checked after each label, so the message ends at twelve texts and later labels
    // are dropped.
    if (texts.size() == kMaxReportedTexts) break;
  }
  return texts.join(QStringLiteral(" | "));
}

// Tries the roots in the order given and returns the first regular file at that path, or nothing
// when no root has it. The order must match the one the model host is started with, or sizes would
// be compared against a different copy.
std::optional<QString> servedModelFile(const QStringList& roots, const QString& relativePath) {
  for (const QString& root : roots) {
    const QFileInfo file(QDir(root).filePath(relativePath));
    if (file.isFile()) return file.filePath();
  }
  return std::nullopt;
}

// The folders the model host serves, the first holding a file winning.
QStringList modelRoots(const QString& sourceDir, bool publicModels) {
  const QDir source(sourceDir);
  QStringList roots{source.filePath(QStringLiteral(".deps/models")), source.filePath(QStringLiteral(".deps/contract_models"))};
  // Put in front, so that a model present in both places is taken from the public folder; the
  // other folders still supply the rest.
  if (publicModels) roots.prepend(source.filePath(QStringLiteral(".deps/public_models")));
  return roots;
}

}  // namespace

GuiRun::GuiRun(GuiRunOptions options) : _options(std::move(options)) {}

GuiRun::~GuiRun() {
  // This object is the context of the dispatcher connections, so deleting it first disconnects
  // them. Otherwise recordSplashStatus() could still run while the launcher and window are being
  // taken down.
  _watch.reset();
  // The app layer first (it holds the window's channels and widgets), then the window, then the stand-ins.
  _launcher.reset();
  _window.reset();
  _channels.reset();
  // Objects released with deleteLater() only have an event posted, and no event loop runs here to
  // deliver it. A null receiver covers the objects of this thread that are still waiting.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The global pool's threads (image decodes of the last screens) end before the program does: one still
  // ending while the process exits leaves its thread data unreachable, and the leak check reports it.
  QThreadPool::globalInstance()->waitForDone();
}

std::expected<GuiRunReport, QString> GuiRun::run() {
  // Installed before the first step, so that warnings from building the window and the splash are
  // collected too.
  _painterWarnings = std::make_unique<PainterWarnings>();
  for (const auto& step : {&GuiRun::startStandIns, &GuiRun::startApp, &GuiRun::passSplash, &GuiRun::signIn,
                           &GuiRun::reachHome, &GuiRun::awaitBasicModels, &GuiRun::checkDownloadedModels}) {
    // What the earlier steps started stays in the members and is taken down by the destructor. The
    // caller gets only the error, not the partly filled report.
    if (auto done = (this->*step)(); !done) return std::unexpected(done.error());
  }
  _report.painterWarnings = _painterWarnings->seen();
  return _report;
}

std::expected<void, QString> GuiRun::startStandIns() {
  const QDir source(_options.sourceDir);
  const QStringList roots = modelRoots(_options.sourceDir, _options.publicModels);
  // Checked up front, so an incomplete setup ends here with the command to run instead of showing
  // up later as a failed download.
  for (const QString& root : roots) {
    if (!QFileInfo(root).isDir())
      return std::unexpected(QStringLiteral("the model folder %1 is missing: run scripts/setup.sh first").arg(root));
  }
  QStringList hostArguments;
  // Each folder gets its own --root, in the order of modelRoots(), which decides the copy that
  // wins.
  for (const QString& root : roots) hostArguments << QStringLiteral("--root") << root;
  hostArguments << QStringLiteral("--port") << QStringLiteral("0") << _options.modelHostArguments;
  _modelHost = std::make_unique<StandInProcess>(QStringLiteral("model host"));
  const auto modelHost = _modelHost->start(source.filePath(QStringLiteral("tools/model_host/model_host.py")),
                                           hostArguments, _options.safety);
  if (!modelHost) return std::unexpected(modelHost.error());
  _cloud = std::make_unique<StandInProcess>(QStringLiteral("cloud stand-in"));
  QStringList cloudArguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--model-host"), *modelHost};
  if (_options.remotePicking) {
    // The ports are picked here because two sides must agree on them: the cloud is told the HTTP
    // port to ping, and the app reads both from the environment. With ports 40001 and 40002 the
    // variable holds "40001,40002".
    const auto ports = freeLoopbackPorts();
    if (!ports) return std::unexpected(ports.error());
    cloudArguments << QStringLiteral("--ipv6-enable") << QStringLiteral("--ping-port") << QString::number(ports->http);
    qputenv("VEXILO_PICK_ADDRESS", "::1");
    qputenv(kPickPortsVariable, QStringLiteral("%1,%2").arg(ports->http).arg(ports->ws).toLatin1());
  }
  const auto cloud =
      _cloud->start(source.filePath(QStringLiteral("tools/cloud_stand_in.py")), cloudArguments, _options.safety);
  if (!cloud) return std::unexpected(cloud.error());
  // Set in this process's own environment, since the app runs here and not as a child.
  qputenv("VEXILO_MODEL_HOST", modelHost->toUtf8());
  qputenv("VEXILO_API_HOST", cloud->toUtf8());
  return {};
}

std::expected<void, QString> GuiRun::startApp() {
  // As the host executable does: its style, its window with the method channels, then the app layer.
  QElapsedTimer sinceStart;
  // Started before the theme, the language and the window are set up, so the time handed to the
  // launcher includes them.
  sinceStart.start();
  // The host's name, which the user's data folders are named after.
  QCoreApplication::setApplicationName(QString::fromLatin1(kVexiloApplicationName));
  applyAppTheme(*qApp);
  applyAppLanguage(*qApp);
  _window = std::make_unique<MainAppWindow>();
  _channels = std::make_unique<MethodChannels>();
  _channels->setHandler(QString::fromLatin1(host_channels::kWindowLayout), windowLayoutHandler(_window.get()));
  _channels->setHandler(QString::fromLatin1(host_channels::kAppMenu), appMenuHandler());
  // Only the first argument, the program's own name, is passed on. The screenshot folder that
  // follows it belongs to the test and is kept from the app.
  _launcher = std::make_unique<AppLauncher>(
      AppHostContext{_window.get(), _channels.get(), QApplication::arguments().mid(0, 1), sinceStart});
  _launcher->setCredentialStore(_options.credentials);
  // A value means that the app wants to exit already, with that status; for a run this is an error
  // even when the status is 0.
  if (const std::optional<int> exitStatus = _launcher->prepare())
    return std::unexpected(QStringLiteral("the app ended while preparing, with status %1").arg(*exitStatus));
  _watch = std::make_unique<QObject>();
  // These signals come just before the event loop sleeps and just after it wakes, so the splash is
  // read on the loop's turns and not only when a wait polls. They are connected before start(), so
  // the first texts are not missed.
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, _watch.get(), [this] { recordSplashStatus(); });
  QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, _watch.get(), [this] { recordSplashStatus(); });
  _launcher->start();
  return {};
}

// Null until startApp() has made the launcher; callers cast the result with qobject_cast, which
// passes null through.
QWidget* GuiRun::currentPage() const { return _launcher ? _launcher->rootView().currentWidget() : nullptr; }

void GuiRun::recordSplashStatus() {
  const auto* splash = qobject_cast<const SplashPage*>(currentPage());
  if (splash == nullptr) return;
  const QString status = splash->statusText();
  // Only changes are kept: texts read as A, A, B, A are stored as A, B, A. The list therefore
  // shows the order of the states without one entry for each turn of the loop.
  if (_report.splashStatuses.isEmpty() || _report.splashStatuses.last() != status) _report.splashStatuses.append(status);
  recordClippedTexts(*splash);
}

// A one-line label narrower or lower than its text cuts it ("11%" read as "11°").
void GuiRun::recordClippedTexts(const QWidget& page) {
  for (const QLabel* label : page.findChildren<QLabel*>()) {
    // Labels that wrap have no single-line width to compare with, and hidden, empty or picture
    // labels show no text that could be cut.
    if (!label->isVisible() || label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull()) continue;
    const QSize shown = label->contentsRect().size();
    const QSize needed(label->fontMetrics().horizontalAdvance(label->text()), label->fontMetrics().height());
    // Both directions must fit. A text needing 34×15 in a label of 30×16 is reported for its
    // width, although its height is enough.
    if (shown.width() >= needed.width() && shown.height() >= needed.height()) continue;
    const QString clipped = QStringLiteral("\"%1\" shown in %2×%3, needs %4×%5")
                                .arg(label->text()).arg(shown.width()).arg(shown.height()).arg(needed.width()).arg(needed.height());
    // This runs again on many turns of the loop, so the same finding is stored once. The text and
    // sizes are part of it, so a percentage that changes in a narrow label gives one entry for
    // each value.
    if (!_report.clippedTexts.contains(clipped)) _report.clippedTexts.append(clipped);
  }
}

// Looks through the recorded splash texts first, so a failure that was shown briefly and then
// replaced still counts. After that it searches the visible labels of the whole window, which also
// covers the pages after the splash.
std::optional<QString> GuiRun::startupFailure() const {
  const QString failed = QString::fromUtf16(kFailureMark);
  for (const QString& status : _report.splashStatuses) {
    if (status.contains(failed)) return QStringLiteral("the start-up failed on the splash: %1").arg(status);
  }
  if (!_window) return std::nullopt;
  for (const QLabel* label : _window->findChildren<QLabel*>()) {
    if (label->isVisible() && label->text().contains(failed))
      return QStringLiteral("the window shows a failed start: %1").arg(label->text());
  }
  return std::nullopt;
}

// The callback is optional. It is called directly, so the next step begins only after it returns.
void GuiRun::announce(GuiRunStage stage) {
  if (_options.onStage) _options.onStage(stage, *_window);
}

std::expected<void, QString> GuiRun::passSplash() {
  const QString downloading = splashText(splash_texts::kDownloading);
  const auto downloadShown = waitUntil(
      [&] {
        const auto* splash = qobject_cast<const SplashPage*>(currentPage());
        return splash != nullptr && splash->windowReady() && splash->statusText() == downloading;
      },
      _options.safety, QStringLiteral("the splash downloading the models"),
      [&]() -> std::optional<QString> {
        if (auto failed = startupFailure()) return failed;
        // An empty list means that no splash has been seen yet, so the wait goes on. Once a text
        // is recorded, a different page means that the splash ended before the download was
        // caught.
        if (qobject_cast<SplashPage*>(currentPage()) == nullptr && !_report.splashStatuses.isEmpty())
          return QStringLiteral("the splash ended without downloading models: %1").arg(_report.splashStatuses.join(u'/'));
        return std::nullopt;
      });
  if (!downloadShown) return downloadShown;
  announce(GuiRunStage::Splash);

  const auto loginShown = waitUntil(
      [this] {
        const auto* login = qobject_cast<const LoginPage*>(currentPage());
        return login != nullptr && login->ready();
      },
      _options.safety, QStringLiteral("the sign-in page after the splash"), [this] { return startupFailure(); });
  return loginShown;
}

std::expected<void, QString> GuiRun::signIn() {
  auto* page = qobject_cast<LoginPage*>(currentPage());
  if (page == nullptr || page->form() == nullptr || page->controller() == nullptr)
    return std::unexpected(QStringLiteral("the sign-in page has no form"));
  LoginForm& form = *page->form();
  // The page and its controller can be deleted while events are processed, for instance when the
  // app moves on after the login click. The guarded pointer then turns null and can be tested.
  QPointer<LoginController> controller = page->controller();

  QCheckBox& agreement = *form.agreementBox();
  // Ticked already when an earlier sign-in of this profile accepted it.
  if (!agreement.isChecked()) QTest::mouseClick(&agreement, Qt::LeftButton, {}, checkBoxIndicatorCentre(agreement));
  // The box and the controller are both asked, which shows that the click reached the logic behind
  // the box and did not just change its look.
  if (!agreement.isChecked() || !controller->agreed())
    return std::unexpected(QStringLiteral("ticking the agreement box did not agree"));
  QTest::keyClicks(form.mobileField(), _options.mobileNumber);
  QTest::mouseClick(form.codeButton(), Qt::LeftButton);
  // Either state proves that a request went out: it may still be under way, or already answered
  // with the countdown running.
  if (!controller->codeSending() && !controller->countingDown())
    return std::unexpected(QStringLiteral("the code button sent no request: %1").arg(visibleTexts(*_window)));
  const auto codeSent = waitUntil(
      [&] { return controller && controller->countingDown(); }, _options.safety, QStringLiteral("the code countdown"),
      [&]() -> std::optional<QString> {
        if (auto failed = startupFailure()) return failed;
        if (!controller) return QStringLiteral("the sign-in page went away while the code was requested");
        // Neither sending nor counting down means that the request came back without success, so
        // the wait ends with the window's texts instead of running to the time limit.
        if (controller->codeSending() || controller->countingDown()) return std::nullopt;
        return QStringLiteral("the code request failed: %1").arg(visibleTexts(*_window));
      });
  if (!codeSent) return codeSent;
  QTest::keyClicks(form.codeField(), _options.code);
  // Read back from the controller before the login click, so that input lost on the way is
  // reported as such and not as a refused sign-in.
  if (controller->mobileNumber() != _options.mobileNumber || controller->code() != _options.code)
    return std::unexpected(QStringLiteral("the form did not take the typed number and code"));
  // Announced with the form filled in but not yet sent, because the click below may replace the
  // page.
  announce(GuiRunStage::Login);
  QTest::mouseClick(form.loginButton(), Qt::LeftButton);
  // A vanished controller or a changed page counts as a sign-in that has begun. Only an idle
  // controller on the same page is an error; the page pointer is compared here and not
  // dereferenced.
  if (controller && !controller->loggingIn() && currentPage() == page)
    return std::unexpected(QStringLiteral("the login button started no sign-in: %1").arg(visibleTexts(*_window)));
  return {};
}

std::expected<void, QString> GuiRun::reachHome() {
  // Guarded, because the sign-in page may be deleted during the wait while the failure check below
  // still asks for it.
  QPointer<QWidget> loginPage = qobject_cast<LoginPage*>(currentPage());
  const auto homeShown = waitUntil(
      [this] {
        const auto* home = qobject_cast<const AppHomeFrame*>(currentPage());
        if (home == nullptr || !home->windowReady() || home->navPane() == nullptr) return false;
        const CustomAppNavPane& nav = *home->navPane();
        // The rail must be visible and hold at least one button, so that a callback at the home
        // stage finds something to click.
        return nav.rail() != nullptr && nav.rail()->isVisible() && !nav.railButtons().empty();
      },
      _options.safety, QStringLiteral("the home frame with its rail"),
      [&]() -> std::optional<QString> {
        if (auto failed = startupFailure()) return failed;
        auto* login = qobject_cast<LoginPage*>(loginPage.data());
        if (login == nullptr || currentPage() != login || login->controller() == nullptr) return std::nullopt;
        // Still signing in, so the wait goes on. The sign-in has failed only when its page is
        // still shown and its controller has gone idle.
        if (login->controller()->loggingIn()) return std::nullopt;
        return QStringLiteral("the sign-in failed: %1").arg(visibleTexts(*_window));
      });
  if (!homeShown) return homeShown;
  if (auto frame = checkHomeWindowFrame(); !frame) return frame;
  // This comes before awaitBasicModels(), so a callback at this stage cannot assume that the basic
  // models are loaded.
  announce(GuiRunStage::Home);
  return {};
}

// The basic models load behind the home frame; the screens after it use them once they are there.
std::expected<void, QString> GuiRun::awaitBasicModels() {
  return waitUntil([this] { return _launcher->basicModelsReady(); }, _options.safety,
                   QStringLiteral("the basic models loaded behind the home frame"), [this] { return startupFailure(); });
}

// The home window is maximised where the window manager maximised it and otherwise lies whole on its screen;
// the title bar's maximise button shows what the window is in fact (there is no window manager in the tests'
// desktop session, so a maximise is asked for and not carried out).
std::expected<void, QString> GuiRun::checkHomeWindowFrame() {
  const auto* home = qobject_cast<const AppHomeFrame*>(currentPage());
  const QScreen* screen = _window->screen();
  if (home == nullptr || home->titleBar() == nullptr || home->titleBar()->windowButtons() == nullptr || screen == nullptr)
    return std::unexpected(QStringLiteral("the home frame has no title bar buttons to check"));
  const WindowButton* maximise = home->titleBar()->windowButtons()->maximiseButton();
  if (maximise == nullptr) return std::unexpected(QStringLiteral("the home title bar has no maximise button"));
  const QRect frame = _window->frameGeometry();
  const QRect area = screen->availableGeometry();
  // QRect::contains() accepts equal edges, so a window exactly as large as the available area
  // counts as filling it. On an area of 1920×1080 at 0,0, a window of 1280×800 at 320,140 lies
  // inside and must offer to maximise. Moved to x 800 it would reach 2080 and be refused below.
  const bool fills = frame.contains(area);
  if (!fills && !area.contains(frame))
    return std::unexpected(QStringLiteral("the home window (%1,%2 %3×%4) is not whole on its screen (%5×%6)")
                               .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                               .arg(area.width()).arg(area.height()));
  const WindowSymbol expected = fills ? WindowSymbol::Restore : WindowSymbol::Maximise;
  if (maximise->symbol() != expected)
    return std::unexpected(fills ? QStringLiteral("the maximised home window offers to maximise")
                                 : QStringLiteral("the home window, not maximised, offers to restore"));
  return {};
}

std::expected<void, QString> GuiRun::checkDownloadedModels() {
  std::optional<QString> folder;
  // The lambda needs a name: the coroutine reaches its captures through the closure object, which
  // must still exist when it resumes. A temporary would be gone by then.
  const auto readFolder = [&]() -> QCoro::Task<> { folder = co_await AppPaths::getDownloadedModelsDir(); };
  QCoro::Task<> reading = readFolder();
  // The path arrives asynchronously, so events have to be processed until the coroutine has filled
  // in the folder.
  if (auto read = waitUntil([&] { return folder.has_value(); }, _options.safety, QStringLiteral("the model folder")); !read)
    return read;
  const QStringList roots = modelRoots(_options.sourceDir, _options.publicModels);
  for (const ModelFolderUrls& models : Models::startupFolders()) {
    for (const QString& url : models.urls) {
      const QString relativePath = Models::relativePathOfUrl(url);
      // Listed whether or not it arrived, so the report shows what was expected next to what is
      // missing.
      _report.startupModelFiles.append(relativePath);
      const std::optional<QString> served = servedModelFile(roots, relativePath);
      const QFileInfo downloaded(QDir(*folder).filePath(relativePath));
      // Files are compared by size alone: 400 bytes on disk against 1000 served counts as missing.
      // Testing served first keeps the later dereference valid. A mismatch is only recorded, so
      // the step still succeeds and the caller has to look at missingModelFiles.
      if (!served || !downloaded.isFile() || downloaded.size() != QFileInfo(*served).size())
        _report.missingModelFiles.append(relativePath);
    }
  }
  return {};
}
