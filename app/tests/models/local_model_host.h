// The local model host (tools/model_host/model_host.py) on a free port, for tests: started by the
// constructor, stopped with the object.
#pragma once

#include <QString>
#include <QStringList>

#include "python_stand_in.h"

namespace model_test {

class LocalModelHost : public PythonStandIn {
 public:
  // roots: folders of model files by relative path, the first holding a file winning.
  LocalModelHost(const QString& script, const QStringList& roots, const QStringList& extraArguments = {})
      : PythonStandIn(script, rootArguments(roots) + extraArguments) {}

 private:
  static QStringList rootArguments(const QStringList& roots) {
    QStringList arguments;
    for (const QString& root : roots) arguments << QStringLiteral("--root") << root;
    return arguments;
  }
};

}  // namespace model_test
