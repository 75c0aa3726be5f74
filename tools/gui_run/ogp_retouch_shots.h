// The retouch brushes of the best group photo page used as a user uses them on a photo nobody has edited
// yet: the clone stamp chosen on the tool strip, its source set with an Alt-click on one person and a stroke painted over the other, then the
// blur brush dragged across the line between the two. After each stroke the preview shows it where it was
// painted.
#pragma once

#include <QRectF>
#include <QString>

#include <chrono>
#include <expected>

#include "ogp_shots.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"

class OgpCloneStampOverlay;
class OgpProjectDetailPage;

// Where the strokes were painted, as fractions of the photo (0..1 both ways), for reading the exports.
struct OgpRetouchAreas {
  QString photo;  // the retouched photo's file name
  QRectF clone;
  QRectF blur;
};

// The tool chosen with a click on its button in the tool strip; a brush tool's stroke layer once it lies
// over the photo (none for the select tool).
std::expected<OgpCloneStampOverlay*, QString> chooseRetouchTool(OgpProjectDetailPage& page, OgpRetouchTool tool,
                                                                std::chrono::milliseconds safety);

// Shoots "ogp_clone_stamp" and "ogp_blur"; leaves the page on the select tool.
std::expected<OgpRetouchAreas, QString> paintRetouchStrokes(QWidget& window, OgpProjectDetailPage& page,
                                                           std::chrono::milliseconds safety, const OgpShoot& shoot);
