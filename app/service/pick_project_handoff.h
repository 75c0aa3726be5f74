// What the client-selection tool offers the other tools: a new project on a folder of photos, and the
// page of a project. Start-up hands the tool's implementation to the tools that use it; a tool given none
// offers nothing that needs it.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

class PickProjectHandoff {
 public:
  virtual ~PickProjectHandoff() = default;

  // Creates the project on the folder with the default pick preset's settings and tells the project list.
  // The new project's id; none when the project cannot be read back. Fails with the error's text.
  virtual QCoro::Task<std::optional<std::int64_t>> createProjectOnFolder(QString name, QString folder) = 0;
  // Opens the project's page over the current one; leaving it returns there.
  virtual void openProjectPage(std::int64_t projectId) = 0;
};
