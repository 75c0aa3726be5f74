// The local model host (tools/model_host/model_host.py) run as a child process on a free port, serving the
// public models and the contract stand-ins that set-up placed under .deps.
#pragma once

#include <QProcess>
#include <QString>

#include <expected>

namespace model_init_test {

class ModelHostProcess {
 public:
  ModelHostProcess() = default;
  ~ModelHostProcess();
  ModelHostProcess(const ModelHostProcess&) = delete;
  ModelHostProcess& operator=(const ModelHostProcess&) = delete;

  // Starts the host over the roots and waits for its address line; the error says what went wrong.
  std::expected<QString, QString> start(const QStringList& roots);

 private:
  QProcess _process;
};

}  // namespace model_init_test
