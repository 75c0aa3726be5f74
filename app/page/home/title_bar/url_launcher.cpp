/*
 * Passes addresses to the desktop's handler and returns whether that succeeded.
 */
#include "page/home/title_bar/url_launcher.h"

#include <QDesktopServices>

UrlLauncher::~UrlLauncher() = default;

bool DesktopUrlLauncher::canLaunch(const QUrl& url) const { return url.isValid() && !url.scheme().isEmpty(); }

bool DesktopUrlLauncher::launch(const QUrl& url) { return QDesktopServices::openUrl(url); }
