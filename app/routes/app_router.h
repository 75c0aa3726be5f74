// Named routes over the root stacked view of the main window. Every navigation runs through one redirect
// rule; pages appear without transition. `go` replaces every page with the route's page, `replace` swaps
// only the top one, `pushPage` lays a full page (a tool or a detail page) over the current one.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"

class QStackedWidget;

struct AppRoute {
  QString path;  // "/login"
  QString name;  // "login"
  std::function<std::unique_ptr<QWidget>()> build;
};

// Given the target path, the path to go to instead, or nothing to stay on the target.
using AppRedirect = std::function<std::optional<QString>(const QString& path)>;

class APP_EXPORT AppRouter : public QObject {
  Q_OBJECT

 public:
  explicit AppRouter(QStackedWidget& root, QObject* parent = nullptr);
  ~AppRouter() override;
  AppRouter(const AppRouter&) = delete;
  AppRouter& operator=(const AppRouter&) = delete;

  // Fails when the path or the name is already taken or the route cannot build a page.
  std::expected<void, QString> addRoute(AppRoute route);
  void setRedirect(AppRedirect redirect) { _redirect = std::move(redirect); }

  std::expected<void, QString> go(const QString& path);
  std::expected<void, QString> goNamed(const QString& name);
  std::expected<void, QString> replaceNamed(const QString& name);
  // `location` is what location() reports while the page is on top (for route observers).
  void pushPage(std::unique_ptr<QWidget> page, const QString& location);
  // Takes a page already shown in the root (the launcher's splash) as the bottom of the stack.
  void adoptPage(QWidget* page, const QString& location);
  bool canPop() const { return _stack.size() > 1; }
  // Removes the top page; false when only one page is left.
  bool pop();

  // The path of the top page; empty before the first navigation.
  QString location() const;
  QWidget* currentPage() const;
  std::optional<QString> pathOfName(const QString& name) const;

 Q_SIGNALS:
  // After every navigation, pop included: the new top location and page.
  void locationChanged(const QString& location);

 private:
  struct Entry {
    QString location;
    QPointer<QWidget> page;
  };
  const AppRoute* findByPath(const QString& path) const;
  const AppRoute* findByName(const QString& name) const;
  std::expected<Entry, QString> build(const QString& path) const;
  void removeTop();
  void show(Entry entry);
  void announce();

  QStackedWidget& _root;
  std::vector<AppRoute> _routes;
  std::vector<Entry> _stack;
  AppRedirect _redirect;
};
