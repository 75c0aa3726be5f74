#include "gpr_drawn_class.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

namespace gpr_e2e {
namespace {

constexpr int kSpotSide = 32;  // at least one stride-8 cell of the detector at the photo's scale of 1/2
constexpr QSize kPatch(200, 250);
const QColor kBackground(40, 40, 40);
// Rows 2.2 face heights apart (a face box is an eighth of the photo's side), so that the layout's automatic count
// finds three of them; the far face below the front row is further still, so it is a row of its own at first.
constexpr int kRowY[kGprDrawnRows] = {840, 485, 130};  // front, middle, back
constexpr int kColumnX[6] = {140, 340, 540, 740, 940, 1140};
// Red on a spot: its detector score (0.84) lets a face of middling quality through on the import; the stride-16
// cells it covers stay below the region search's threshold. The dim face's red scores one third, between the
// region search's threshold and the import's.
constexpr int kSpotRed = 235;
constexpr int kDimSpotRed = 170;
// The region search sees the dim spot enlarged; this small, it covers few enough detector cells there for their
// boxes to overlap into one face.
constexpr int kDimSpotSide = 20;
// Below half, so that the detector sees nothing on a patch.
constexpr int kPatchRed = 120;

// The aligned face crop is about 50 pixels wide here, two fifths of it the spot: its mean stays above the quality
// gate of single photos for every blue from 165 up, and the blue orders the people's embeddings.
QColor patchOf(int blue) { return QColor(kPatchRed, 255, blue); }

// A classmate who never gets a single photo: darker, so his embedding lies far from everyone else's; his face
// passes the import's quality gate through its detector score.
QColor fillerOf(int green) { return QColor(kPatchRed, green, 100); }

std::vector<GprDrawnPerson> makeClass() {
  const auto seat = [](int row, int column) { return QPoint(kColumnX[column], kRowY[row]); };
  std::vector<GprDrawnPerson> people{
      {QStringLiteral("张伟"), seat(2, 1), patchOf(165), GprDrawnRole::seated},
      {QStringLiteral("王芳"), seat(2, 2), patchOf(175), GprDrawnRole::seated},
      {QStringLiteral("李娜"), seat(2, 4), patchOf(185), GprDrawnRole::seated},
      {QStringLiteral("刘洋"), seat(1, 1), patchOf(195), GprDrawnRole::seated},
      {QStringLiteral("陈静"), seat(1, 2), patchOf(255), GprDrawnRole::dim},
      {QStringLiteral("杨帆"), seat(1, 4), patchOf(205), GprDrawnRole::seated},
      {QStringLiteral("赵磊"), seat(0, 1), patchOf(215), GprDrawnRole::seated},
      {QStringLiteral("黄敏"), seat(0, 2), patchOf(245), GprDrawnRole::seated},
      {QStringLiteral("周杰"), seat(0, 4), patchOf(225), GprDrawnRole::seated},
      {QStringLiteral("远客"), QPoint(1180, 1200), patchOf(200), GprDrawnRole::outlier},
  };
  // Columns 0, 3 and 5 of each row.
  int filler = 0;
  for (int row = 0; row < kGprDrawnRows; ++row) {
    for (const int column : {0, 3, 5}) {
      people.push_back({QStringLiteral("同学%1").arg(++filler), seat(row, column), fillerOf(190 + 5 * filler),
                        GprDrawnRole::filler});
    }
  }
  return people;
}

QRect around(QPoint centre, QSize size) {
  QRect rect(QPoint(), size);
  rect.moveCenter(centre);
  return rect;
}

void paintPatches(QPainter& painter) {
  for (const GprDrawnPerson& person : gprDrawnClass()) painter.fillRect(around(person.centre, kPatch), person.patch);
}

void paintSpot(QPainter& painter, const GprDrawnPerson& person, int red, int side) {
  painter.fillRect(around(person.centre, QSize(side, side)),
                   QColor(red, person.patch.green(), person.patch.blue()));
}

QImage blankPhoto() {
  QImage image(kGprDrawnPhotoSide, kGprDrawnPhotoSide, QImage::Format_RGB888);
  image.fill(kBackground);
  return image;
}

}  // namespace

const std::vector<GprDrawnPerson>& gprDrawnClass() {
  static const std::vector<GprDrawnPerson> people = makeClass();
  return people;
}

const GprDrawnPerson& gprDrawnPerson(const QString& name) {
  const auto found = std::ranges::find(gprDrawnClass(), name, &GprDrawnPerson::name);
  if (found == gprDrawnClass().end()) throw std::invalid_argument("no drawn person " + name.toStdString());
  return *found;
}

int gprDrawnSeatRow(const GprDrawnPerson& person) {
  const auto row = std::ranges::find(kRowY, person.centre.y());
  return row == std::end(kRowY) ? 0 : static_cast<int>(row - std::begin(kRowY)) + 1;
}

int gprDrawnSeatPosition(const GprDrawnPerson& person) {
  const auto column = std::ranges::find(kColumnX, person.centre.x());
  return column == std::end(kColumnX) ? 0 : static_cast<int>(column - std::begin(kColumnX)) + 1;
}

QRectF gprDrawnDimSelection() {
  const auto dim = std::ranges::find(gprDrawnClass(), GprDrawnRole::dim, &GprDrawnPerson::role);
  return QRectF(around(dim->centre, QSize(360, 360)));
}

QImage drawGprClassPhoto() {
  QImage image = blankPhoto();
  QPainter painter(&image);
  paintPatches(painter);
  for (const GprDrawnPerson& person : gprDrawnClass()) {
    const bool dim = person.role == GprDrawnRole::dim;
    paintSpot(painter, person, dim ? kDimSpotRed : kSpotRed, dim ? kDimSpotSide : kSpotSide);
  }
  return image;
}

QImage drawGprSinglePhoto(const GprDrawnPerson& person, const QString& cardText) {
  QImage image = blankPhoto();
  QPainter painter(&image);
  paintPatches(painter);
  paintSpot(painter, person, kSpotRed, kSpotSide);
  if (!cardText.isEmpty()) {
    // A card with no red, so the detector sees no face on it; black print.
    const QRect card(120, 1010, 900, 200);
    painter.fillRect(card, QColor(0, 225, 225));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(96);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(card, Qt::AlignCenter, cardText);
  }
  return image;
}

}  // namespace gpr_e2e
