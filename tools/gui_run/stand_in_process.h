// One local stand-in (the cloud service or the model host) run as a child process on a free port. Both
// print "... listening on http://HOST:PORT" as their first line; the process ends with this object.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>

class StandInProcess {
 public:
  explicit StandInProcess(QString name) : _name(std::move(name)) {}
  ~StandInProcess();
  StandInProcess(const StandInProcess&) = delete;
  StandInProcess& operator=(const StandInProcess&) = delete;

  // Starts `script` with Debian's python and waits for the address line; the address, or what went wrong.
  std::expected<QString, QString> start(const QString& script, const QStringList& arguments,
                                        std::chrono::milliseconds safety);

 private:
  QString _name;
  QProcess _process;
};
