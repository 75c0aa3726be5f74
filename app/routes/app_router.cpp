/*
 * Shows one page at a time in a stacked widget and keeps a stack of entries, each pairing a
 * location with its page. Named navigation resolves to a path, build() turns the path into a page,
 * and show() makes it current, pushes its entry and announces the location. Pages are built before
 * old ones are removed, so a failed navigation leaves the current page in place.
 */
#include "routes/app_router.h"

#include <QStackedWidget>

#include <algorithm>

AppRouter::AppRouter(QStackedWidget& root, QObject* parent) : QObject(parent), _root(root) {}

AppRouter::~AppRouter() {
  while (!_stack.empty()) removeTop();
}

std::expected<void, QString> AppRouter::addRoute(AppRoute route) {
  if (!route.build) return std::unexpected(QStringLiteral("路由 %1 没有页面").arg(route.path));
  if (findByPath(route.path)) return std::unexpected(QStringLiteral("路由路径重复：%1").arg(route.path));
  if (findByName(route.name)) return std::unexpected(QStringLiteral("路由名称重复：%1").arg(route.name));
  _routes.push_back(std::move(route));
  return {};
}

const AppRoute* AppRouter::findByPath(const QString& path) const {
  const auto found = std::ranges::find(_routes, path, &AppRoute::path);
  return found == _routes.end() ? nullptr : &*found;
}

const AppRoute* AppRouter::findByName(const QString& name) const {
  const auto found = std::ranges::find(_routes, name, &AppRoute::name);
  return found == _routes.end() ? nullptr : &*found;
}

std::optional<QString> AppRouter::pathOfName(const QString& name) const {
  const AppRoute* route = findByName(name);
  if (!route) return std::nullopt;
  return route->path;
}

std::expected<AppRouter::Entry, QString> AppRouter::build(const QString& target) const {
  QString path = target;
  if (_redirect) {
    // The redirect is asked once and its answer is not redirected again. The entry stores the
    // resulting path, so location() reports where the user ended up.
    if (auto redirected = _redirect(target)) path = *redirected;
  }
  const AppRoute* route = findByPath(path);
  if (!route) return std::unexpected(QStringLiteral("没有这个路由：%1").arg(path));
  std::unique_ptr<QWidget> page = route->build();
  if (!page) return std::unexpected(QStringLiteral("路由 %1 没有建出页面").arg(path));
  // The stacked view owns the page from here; the entry only watches it.
  QWidget* raw = page.release();
  _root.addWidget(raw);
  return Entry{path, raw};
}

std::expected<void, QString> AppRouter::go(const QString& path) {
  auto entry = build(path);
  // Returning here leaves the stack as it was. On success the old pages go without a signal, so
  // clearing three pages still announces just one new location.
  if (!entry) return std::unexpected(entry.error());
  while (!_stack.empty()) removeTop();
  show(std::move(*entry));
  return {};
}

std::expected<void, QString> AppRouter::goNamed(const QString& name) {
  const auto path = pathOfName(name);
  if (!path) return std::unexpected(QStringLiteral("没有这个路由名称：%1").arg(name));
  return go(*path);
}

std::expected<void, QString> AppRouter::replaceNamed(const QString& name) {
  const auto path = pathOfName(name);
  if (!path) return std::unexpected(QStringLiteral("没有这个路由名称：%1").arg(name));
  auto entry = build(*path);
  if (!entry) return std::unexpected(entry.error());
  // Only the top entry is replaced; pages below it stay available to pop().
  if (!_stack.empty()) removeTop();
  show(std::move(*entry));
  return {};
}

// Bypasses the route table and the redirect; the location is stored as given, without a check that
// such a route exists.
void AppRouter::pushPage(std::unique_ptr<QWidget> page, const QString& location) {
  if (!page) return;
  QWidget* raw = page.release();
  _root.addWidget(raw);
  show(Entry{location, raw});
}

void AppRouter::adoptPage(QWidget* page, const QString& location) {
  if (!page) return;
  // A page already in the stacked view is not added a second time.
  if (_root.indexOf(page) < 0) _root.addWidget(page);
  show(Entry{location, page});
}

bool AppRouter::pop() {
  if (!canPop()) return false;
  removeTop();
  // The page underneath may have been destroyed elsewhere, which leaves its entry with a null
  // pointer; the location is announced even then.
  if (QWidget* top = currentPage()) _root.setCurrentWidget(top);
  announce();
  return true;
}

QString AppRouter::location() const { return _stack.empty() ? QString() : _stack.back().location; }

QWidget* AppRouter::currentPage() const { return _stack.empty() ? nullptr : _stack.back().page.data(); }

void AppRouter::removeTop() {
  // The pointer is copied before the entry is popped. If the page is already gone, only the entry
  // is removed.
  QPointer<QWidget> page = _stack.back().page;
  _stack.pop_back();
  if (!page) return;
  // QStackedWidget::removeWidget does not delete the page, so it has to be scheduled for deletion
  // below.
  _root.removeWidget(page);
  // The page may be running the very handler that navigates (a menu entry inside it): delete it later.
  page->hide();
  page->deleteLater();
}

void AppRouter::show(Entry entry) {
  // The page is read before the entry is moved into the stack, and the announcement comes last
  // because location() reads the top entry.
  _root.setCurrentWidget(entry.page);
  _stack.push_back(std::move(entry));
  announce();
}

void AppRouter::announce() { Q_EMIT locationChanged(location()); }
