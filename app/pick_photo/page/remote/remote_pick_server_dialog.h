// The remote pick dialog "远程选片": the switch of the built-in servers with the machine's public IPv6
// address and whether clients can reach it ("本机直连"), and the cloud tab that sends the photographer on to
// the maker's service ("上传至云端"), shown alone while the system configuration forbids direct connections.
// Switching on keeps remote picking on only when the cloud finds the address reachable.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "utils/app_clock.h"

class QLabel;
class QPushButton;
class Server;
class ViewUtil;

// The persisted switch of the server; off while it cannot be read.
APP_EXPORT bool ppServerSwitchedOn(const Server* server);

struct PpRemotePickServerDialogDeps {
  QPointer<Server> server;                // required
  std::shared_ptr<ViewUtil> feedback;     // none: no bars
  std::function<QCoro::Task<>()> openMainApp;  // the cloud tab's button
  std::function<void(const QString&)> copyText;  // none: the clipboard
  std::shared_ptr<AppClock> clock = systemAppClock();  // the cloud tab's looping picture
};

class APP_EXPORT RemotePickServerBody : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDirectWidth = 600;
  static constexpr int kCloudWidth = 800;
  static constexpr int kMaxHeight = 720;

  explicit RemotePickServerBody(PpRemotePickServerDialogDeps deps, QWidget* parent = nullptr);

  int tab() const { return _tab; }
  bool allowed() const { return _allowed; }
  bool switchedOn() const { return _enabled; }
  std::optional<bool> reachable() const { return _reachable; }
  // The width the dialog takes on the shown tab.
  int dialogWidth() const { return _tab == 0 ? kDirectWidth : kCloudWidth; }

 private:
  void _rebuild();
  void _fitFrame();
  QWidget* _buildTabs();
  QWidget* _buildDirectTab();
  QWidget* _buildBadge();
  void _selectTab(int tab);
  void _lookUpAddress();
  QCoro::Task<> _checkReachability();
  QCoro::Task<> _enable();
  QCoro::Task<> _disable();
  // Switches off again after a failed enable and says why.
  QCoro::Task<> _refuse(QString warning);
  void _bar(int severity, const QString& text) const;

  PpRemotePickServerDialogDeps _deps;
  bool _enabled = false;
  bool _allowed = true;
  bool _loadingAddress = true;
  bool _toggling = false;
  bool _checking = false;
  std::optional<bool> _reachable;
  std::optional<QString> _address;
  int _tab = 0;
  QWidget* _content = nullptr;
};

// Shows the dialog over the context's window; a click outside closes it. Completes when it has closed.
APP_EXPORT QCoro::Task<> showRemotePickServerDialog(QWidget* context, PpRemotePickServerDialogDeps deps);
