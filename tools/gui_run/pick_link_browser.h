// A client in headless Chromium on the photographer's pick link (pick_link_browser.mjs beside this file, run
// with the browser client's test tools): the desktop run waits for the lines the client prints as its page
// shows each outcome, and tells it with a line of its own when the desktop has done its part of a step.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <chrono>
#include <expected>
#include <optional>

class PickLinkBrowser {
 public:
  // Starts the client on `link`; its screenshots go to `shots`. The browser reaches the app's servers on the
  // ports VEXILO_PICK_PORTS names when it is set.
  PickLinkBrowser(const QString& link, const QString& shots, std::chrono::milliseconds safety);
  ~PickLinkBrowser();
  PickLinkBrowser(const PickLinkBrowser&) = delete;
  PickLinkBrowser& operator=(const PickLinkBrowser&) = delete;

  // The first line the client printed that starts with `prefix` (without the prefix), waited for; an error
  // when the client ends first or the safety time-out passes.
  std::expected<QString, QString> awaitLine(const QString& prefix);
  void tell(const QByteArray& line);
  // The client's end, waited for: an error unless it exited 0.
  std::expected<void, QString> finished();

 private:
  // The next line not yet handed out that starts with `prefix`, reading what the client printed so far;
  // the lines before it are passed over.
  std::optional<QString> _takeLine(const QString& prefix);
  QString _said() const { return QString::fromUtf8(_output); }

  QProcess _process;
  QByteArray _output;
  qsizetype _read = 0;  // the lines before this offset were handed out
  std::chrono::milliseconds _safety;
};
