// The system's file chooser: the desktop's own dialog through the portal where the session offers one,
// else (and whenever the portal fails) Qt's widget dialog. Questions go over the app's active window. A
// question that names no place of its own opens where the last answer left the user, as the memory keeps
// it; what the user types while the chooser opens reaches the widget dialog's name field (ChooserTypeAhead).
#pragma once

#include <QDBusConnection>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"
#include "utils/chooser_folder_memory.h"
#include "utils/file_chooser_request.h"
#include "utils/file_pickers.h"
#include "utils/portal_file_chooser.h"

class APP_EXPORT SystemFileChooser {
 public:
  // `bus`: the session bus the portal is looked up on, connected on the first question.
  explicit SystemFileChooser(std::function<QDBusConnection()> bus = &QDBusConnection::sessionBus,
                             ChooserFolderMemory memory = noChooserFolderMemory());

  // The chosen paths; empty when the user chose nothing. Holds the chooser while it asks.
  static QCoro::Task<QStringList> choose(std::shared_ptr<SystemFileChooser> chooser, FileChooserRequest request);

 private:
  PortalFileChooser _portal;
  ChooserFolderMemory _memory;
};

// The seam's four operations over one chooser (which looks the portal up once for all of them).
APP_EXPORT FilePickers fileChooserPickers(std::shared_ptr<SystemFileChooser> chooser);
