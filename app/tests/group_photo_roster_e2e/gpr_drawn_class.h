// A class photo drawn for the contract face models: each person is a patch of his own colour with a small
// bright spot for a face. The contract detector scores a face by the red of its cell, so the patches keep their
// red low and the spots raise it; the recogniser's embedding follows the colour of the face crop, so each
// person's patch colour gives him an embedding of his own, and a single photo that repeats the patch around
// the same spot embeds as his face does on the class photo.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

namespace gpr_e2e {

enum class GprDrawnRole { seated, filler, dim, outlier };

struct GprDrawnPerson {
  QString name;
  QPoint centre;  // of the spot, in photo pixels
  QColor patch;
  GprDrawnRole role = GprDrawnRole::seated;
};

inline constexpr int kGprDrawnPhotoSide = 1280;
inline constexpr int kGprDrawnRows = 3;

// Three rows of six: nine people who get single photos (one of them dimmer than the detector's usual threshold
// lets through) among nine classmates who do not, and one more far off in the corner below them.
const std::vector<GprDrawnPerson>& gprDrawnClass();
const GprDrawnPerson& gprDrawnPerson(const QString& name);
// The seat row the layout gives a seated person: 1 for the front (lowest) row.
int gprDrawnSeatRow(const GprDrawnPerson& person);
// Its position in that row from the left, from 1.
int gprDrawnSeatPosition(const GprDrawnPerson& person);

// The selection a user drags around the dim face: its spot and no other in the middle.
QRectF gprDrawnDimSelection();

QImage drawGprClassPhoto();
// The person's patch and spot where they are on the class photo, the others' patches without their spots, and
// with a text a printed card below the rows.
QImage drawGprSinglePhoto(const GprDrawnPerson& person, const QString& cardText = {});

}  // namespace gpr_e2e
