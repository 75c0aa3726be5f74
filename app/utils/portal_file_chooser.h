// The desktop's own file chooser through the XDG desktop portal over D-Bus: asks the bus once whether the
// portal offers it (and in which version), then puts each question as OpenFile or SaveFile and waits for
// the answer on the Request the portal hands back.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <optional>

#include "app_export.h"
#include "utils/file_chooser_request.h"

class APP_EXPORT PortalFileChooser {
 public:
  // Long enough for a portal that is started on demand, short enough that a stuck bus only delays the
  // widget dialog.
  static constexpr int kProbeTimeoutMs = 3000;

  // The chosen local paths (empty: nothing chosen), or why the portal could not ask.
  using Answer = std::expected<QStringList, QString>;

  // `bus` is called once, on the first question: a chooser that is never used never touches D-Bus.
  explicit PortalFileChooser(std::function<QDBusConnection()> bus);

  // Whether the portal can put this kind of question; asks the bus on the first call only. No bus, no
  // portal, or a portal without the file chooser: false.
  QCoro::Task<bool> offers(FileChooserRequest::Kind kind);
  // Puts the question over the window with the portal handle `parentWindow` (may be empty). A portal that
  // failed is not offered again.
  QCoro::Task<Answer> ask(FileChooserRequest request, QString parentWindow);

 private:
  QDBusConnection& _connection();

  std::function<QDBusConnection()> _connect;
  std::optional<QDBusConnection> _bus;
  std::optional<uint> _version;  // 0: no portal
};
