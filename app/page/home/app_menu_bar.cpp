/*
 * Builds the application's menu bar from the current route and the registered controller. Route
 * changes, registry changes and controller changes all lead to scheduleRebuild(), which gathers
 * them into one full rebuild on the next turn of the event loop. The feature and account menus
 * exist only while a controller is registered. Actions look up the controller and the page when
 * they are triggered instead of keeping those seen at build time, so a menu built earlier never
 * calls a controller that has since gone.
 */
#include "page/home/app_menu_bar.h"

#include <QDebug>
#include <QTimer>

#include "controller/app_controller.h"
#include "page/component/window/main_window_control.h"
#include "page/home/home_panes.h"
#include "routes/app_router.h"
#include "routes/service_registry.h"
#include "utils/method_channel.h"

namespace {
const QString kBrand = QStringLiteral("DErez");

// Ties a pane index to its key sequence. The label is not stored here but asked from
// homePaneLabel() when the menu is built.
struct PaneItem {
  int pane;
  const char* shortcut;
};
constexpr PaneItem kPaneGroupOne[] = {{0, "Ctrl+1"}, {1, "Ctrl+2"}, {2, "Ctrl+3"}, {3, "Ctrl+4"}};
// The shortcut digit is the pane index plus one, so the other tools pane (6) carries 7 although it is
// listed last.
constexpr PaneItem kPaneGroupTwo[] = {{4, "Ctrl+5"}, {5, "Ctrl+6"}, {7, "Ctrl+8"}, {8, "Ctrl+9"}, {6, "Ctrl+7"}};

struct HelpDoc {
  const char16_t* label;
  const char* docId;
};
constexpr HelpDoc kFeatureDocs[] = {
    {u"选片交付", "0005"}, {u"人脸分片", "0003"}, {u"合影名单", "0007"}, {u"最佳合照", "0006"}, {u"穿帮修复", "0004"},
};
constexpr HelpDoc kLegalDocs[] = {{u"用户协议", "0001"}, {u"隐私政策", "0002"}};
}  // namespace

AppMenuBar::AppMenuBar(AppMenuBarDeps deps, QWidget* parent) : QMenuBar(parent), _deps(std::move(deps)) {
  // Keeps the bar inside the window instead of handing it to a menu bar of the desktop.
  setNativeMenuBar(false);
  if (_deps.router) connect(_deps.router, &AppRouter::locationChanged, this, &AppMenuBar::scheduleRebuild);
  if (_deps.registry)
    connect(_deps.registry, &ServiceRegistry::registrationsChanged, this, &AppMenuBar::scheduleRebuild);
  // Built directly the first time, so the bar has its menus as soon as the constructor returns.
  rebuild();
}

AppController* AppMenuBar::appController() const {
  return _deps.registry ? _deps.registry->find<AppController>() : nullptr;
}

QWidget* AppMenuBar::context() const { return _deps.router ? _deps.router->currentPage() : nullptr; }

// Does nothing when there is no router or no current page, so the dialog hooks are given a page
// that exists.
void AppMenuBar::withContext(const std::function<void(QWidget*)>& action) const {
  if (QWidget* page = context()) action(page);
}

void AppMenuBar::scheduleRebuild() {
  // An action of this bar may be running (sign-out); the bar is rebuilt once it has returned.
  if (_rebuildScheduled) return;
  // Several signals in one turn of the event loop, such as a sign-out that changes both registry
  // and route, cost a single rebuild. The flag is cleared before rebuild(), so a change raised
  // during it can schedule the next one.
  _rebuildScheduled = true;
  QTimer::singleShot(0, this, [this] {
    _rebuildScheduled = false;
    rebuild();
  });
}

// The old connection is cut first; otherwise each rebuild would add another to the same
// controller. With no controller the bar is left without a listener until the registry announces
// one.
void AppMenuBar::syncControllerListener() {
  disconnect(_controllerListener);
  if (AppController* app = appController())
    _controllerListener = connect(app, &AppController::changed, this, &AppMenuBar::scheduleRebuild);
}

// Starts from nothing each time: five menus with a controller, three (application, window, help)
// without. The listener is renewed first, so it follows the controller the menus are built for.
void AppMenuBar::rebuild() {
  syncControllerListener();
  clear();
  // clear() leaves the menus alive; they belong to this bar.
  for (const QPointer<QMenu>& menu : _menus)
    if (menu) menu->deleteLater();
  _menus.clear();
  AppController* app = appController();
  addApplicationMenu(app);
  if (app) {
    addFeatureMenu();
    addAccountMenu();
  }
  addWindowMenu();
  addHelpMenu();
}

// Top-level menus must be created through here, because rebuild() deletes only what is recorded in
// _menus.
QMenu* AppMenuBar::addOwnedMenu(const QString& title) {
  QMenu* menu = addMenu(title);
  _menus.emplace_back(menu);
  return menu;
}

// Window commands are carried out by the host behind the method channel. Without channels the call
// is skipped, and a failed reply is only logged.
void AppMenuBar::invokeNativeMenu(const char* method) const {
  if (!_deps.channels) return;
  const MethodReply reply = _deps.channels->call(QString::fromLatin1(host_channels::kAppMenu), QString::fromLatin1(method));
  if (!reply.isSuccess()) qWarning() << "app menu" << method << "failed:" << reply.errorMessage;
}

void AppMenuBar::switchPane(int index) const {
  if (AppController* app = appController()) app->changePaneIndex(index);
}

void AppMenuBar::addApplicationMenu(AppController* app) {
  QMenu* menu = addOwnedMenu(QStringLiteral("墨岚册-DErez"));
  menu->addAction(QStringLiteral("关于%1…").arg(kBrand), this, [this] {
    withContext([this](QWidget* page) {
      if (_deps.dialogs.showAbout) _deps.dialogs.showAbout(page);
    });
  });
  // The entry exists only if invitations were enabled at build time; a later change reaches the
  // bar through the controller's signal and a rebuild.
  if (app && app->inviteEnabled()) {
    menu->addAction(QStringLiteral("邀请码…"), this, [this] {
      // Checked again at the click: the switch may have turned off since the bar was built.
      if (AppController* current = appController(); current && !current->inviteEnabled()) return;
      withContext([this](QWidget* page) {
        if (_deps.dialogs.showInvite) _deps.dialogs.showInvite(page);
      });
    });
  }
  if (app) {
    menu->addAction(QStringLiteral("检查更新…"), this, [this] {
      if (AppController* current = appController()) current->checkVersion(false);
    });
  }
  // No hiding of the application or of others' windows: a Linux desktop has no such commands.
  menu->addSeparator();
  // Closes the window instead of quitting the application, which would pass over the close guard.
  menu->addAction(QStringLiteral("退出%1").arg(kBrand), QKeySequence(QStringLiteral("Ctrl+Q")), this, [this] {
    // The window's close guard asks for confirmation on the home frame.
    if (_deps.window && _deps.window->window()) _deps.window->window()->close();
  });
}

void AppMenuBar::addFeatureMenu() {
  QMenu* menu = addOwnedMenu(QStringLiteral("功能"));
  // Takes a span so that the groups, with four and five entries, share one loop. The pane index is
  // captured by value because the action outlives the loop.
  const auto addPanes = [&](std::span<const PaneItem> items) {
    for (const PaneItem& item : items)
      menu->addAction(homePaneLabel(item.pane), QKeySequence(QString::fromLatin1(item.shortcut)), this,
                      [this, pane = item.pane] { switchPane(pane); });
  };
  addPanes(kPaneGroupOne);
  menu->addSeparator();
  addPanes(kPaneGroupTwo);
  menu->addSeparator();
  // The telemetry is tested at the click; without it the entry stays visible but opens nothing.
  const auto addTool = [&](const QString& label, HomeTool tool) {
    menu->addAction(label, this, [this, tool] {
      if (_deps.telemetry) openHomeTool(tool, *_deps.telemetry, _deps.tools);
    });
  };
  addTool(QStringLiteral("闭眼检测…"), HomeTool::EyeDetection);
  addTool(QStringLiteral("人脸超清…"), HomeTool::FaceRestoration);
  addTool(QStringLiteral("图像超分…"), HomeTool::SuperResolution);
}

void AppMenuBar::addAccountMenu() {
  QMenu* menu = addOwnedMenu(QStringLiteral("账户"));
  menu->addAction(QStringLiteral("前往官网…"), this, [this] {
    if (_deps.dialogs.openOfficialSite) _deps.dialogs.openOfficialSite();
  });
  menu->addAction(QStringLiteral("退出登录"), this, [this] {
    if (AppController* app = appController()) app->logout();
  });
}

void AppMenuBar::addWindowMenu() {
  QMenu* menu = addOwnedMenu(QStringLiteral("窗口"));
  menu->addAction(QStringLiteral("最小化"), QKeySequence(QStringLiteral("Ctrl+M")), this,
                  [this] { invokeNativeMenu("minimizeWindow"); });
  menu->addAction(QStringLiteral("缩放"), this, [this] { invokeNativeMenu("zoomWindow"); });
  menu->addAction(QStringLiteral("全部置于前台"), this, [this] { invokeNativeMenu("bringAllToFront"); });
}

void AppMenuBar::addHelpMenu() {
  QMenu* menu = addOwnedMenu(QStringLiteral("帮助"));
  QMenu* docs = menu->addMenu(QStringLiteral("使用文档"));
  // Each action keeps its own copy of the document id. The inner lambda may refer to it because
  // withContext() runs the lambda before returning.
  const auto addDocs = [&](std::span<const HelpDoc> items) {
    for (const HelpDoc& doc : items)
      docs->addAction(QString::fromUtf16(doc.label), this, [this, id = QString::fromLatin1(doc.docId)] {
        withContext([this, &id](QWidget* page) {
          if (_deps.dialogs.openHelpDoc) _deps.dialogs.openHelpDoc(page, id);
        });
      });
  };
  addDocs(kFeatureDocs);
  docs->addSeparator();
  addDocs(kLegalDocs);
  menu->addSeparator();
  menu->addAction(QStringLiteral("前往官网…"), this, [this] {
    if (_deps.dialogs.openOfficialSite) _deps.dialogs.openOfficialSite();
  });
}

// Searches depth first for an exact text, including any ellipsis, and returns null if nothing
// matches. A menu's title is compared before its entries: "用户协议" is found by way of "帮助" and
// "使用文档". For a text that occurs twice the earlier menu wins, so with a controller "前往官网…" gives
// the account menu's entry, not the one under help.
QAction* AppMenuBar::findAction(const QString& text) const {
  // A lambda cannot name itself, so it receives itself as the first argument in order to recurse.
  const auto search = [&text](const auto& self, const QList<QAction*>& actions) -> QAction* {
    for (QAction* action : actions) {
      if (action->text() == text) return action;
      if (QMenu* sub = action->menu())
        if (QAction* found = self(self, sub->actions())) return found;
    }
    return nullptr;
  };
  return search(search, actions());
}
