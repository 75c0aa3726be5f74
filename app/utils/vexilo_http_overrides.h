// The process-wide HTTP client setting that start-up installs before any request: every connection goes
// straight to its server, whatever the system or environment proxy settings say. Certificates are verified
// by the platform's normal rules.
#pragma once

#include <QNetworkAccessManager>

#include <memory>

#include "app_export.h"

class APP_EXPORT VexiloHttpOverrides {
 public:
  // Makes "DIRECT" the answer for every URL of every HTTP client of the process (QNetworkProxy::NoProxy).
  static void install();
  // An HTTP client with its proxy resolution set to "DIRECT".
  static std::unique_ptr<QNetworkAccessManager> createHttpClient();
};
