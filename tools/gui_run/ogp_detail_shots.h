// The best group photo project's page of a running app, driven through its widgets: the page once its
// import has ended, the defect highlight switched on through the question the page asks after an import,
// and a face of the current photo replaced through its flyout.
#pragma once

#include <QString>

#include <chrono>
#include <expected>

#include "ogp_shots.h"

class OgpProjectDetailPage;

// The page shown in the window, if any.
OgpProjectDetailPage* shownOgpPage(QWidget& window);

// Waits for the shown page to list `photos` photos, sorted into persons, with the current one's preview.
std::expected<OgpProjectDetailPage*, QString> waitForImportedPage(QWidget& window, int photos,
                                                                  std::chrono::milliseconds safety);
std::expected<void, QString> shootIssueHighlight(QWidget& window, OgpProjectDetailPage& page,
                                                 std::chrono::milliseconds safety, const OgpShoot& shoot);
std::expected<void, QString> replaceFaceThroughFlyout(QWidget& window, OgpProjectDetailPage& page,
                                                      std::chrono::milliseconds safety, const OgpShoot& shoot);
