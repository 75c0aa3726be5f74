// The best group photo project's page of a running app, driven as a user does: the page once its import has
// ended; the question it asks after an import answered yes, which on the photo it opens with (the one with the
// fewest defects) finds nothing to mark; the photo with closed eyes chosen in the strip and the defect
// highlight switched on there.
#pragma once

#include <QString>

#include <chrono>
#include <expected>

#include "ogp_shots.h"

// The eye check's button and the notice of a photo without defects.
inline constexpr char16_t kOgpCheckEyes[] = u"检测";
inline constexpr char16_t kOgpNoDefect[] = u"该照片未检测到明显瑕疵";

class OgpProjectDetailPage;

// The page shown in the window, if any.
OgpProjectDetailPage* shownOgpPage(QWidget& window);

// Waits for the shown page to list `photos` photos, sorted into persons, with the current one's preview.
std::expected<OgpProjectDetailPage*, QString> waitForImportedPage(QWidget& window, int photos,
                                                                  std::chrono::milliseconds safety);
// The photo of that file name chosen in the strip with a click on its thumbnail, then shown with its faces
// and its own picture (not the one before it, kept while the new one decodes).
std::expected<void, QString> showStripPhoto(OgpProjectDetailPage& page, const QString& name,
                                            std::chrono::milliseconds safety);
// Shoots "ogp_detail_no_defect", "ogp_detail_photo" (the closed eyes unmarked) and "ogp_detail_highlight".
std::expected<OgpHighlightFrames, QString> shootIssueHighlight(QWidget& window, OgpProjectDetailPage& page,
                                                 std::chrono::milliseconds safety, const OgpShoot& shoot);
