// Opening web addresses in the external browser, behind an interface so the title bar's clicks can be
// checked without a browser.
#pragma once

#include <QUrl>

#include "app_export.h"

class APP_EXPORT UrlLauncher {
 public:
  virtual ~UrlLauncher();
  virtual bool canLaunch(const QUrl& url) const = 0;
  // False when no handler took the address.
  virtual bool launch(const QUrl& url) = 0;
};

// The desktop's handler through QDesktopServices; an address is launchable when it is valid and has a
// scheme.
class APP_EXPORT DesktopUrlLauncher final : public UrlLauncher {
 public:
  bool canLaunch(const QUrl& url) const override;
  bool launch(const QUrl& url) override;
};
