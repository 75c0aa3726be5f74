// The designed photo set of the end-to-end run and what the design implies for its export.
//
// The contract detector reports a face where red is bright, so each face is an 8 × 8 red spot on the
// detector's grid, on a background without red. The contract recogniser embeds the channel means m of the
// aligned face (values in [-1, 1]) as s·u + b with s = m_r + 2 m_g + 3 m_b and fixed vectors u and b, so an
// embedding's direction depends on s alone, and s on the background around the spot. With the spot a
// ninth of the aligned crop, black gives s ≈ -5.8, teal (0, 163, 163) s ≈ -0.1 and cyan s ≈ 3.1: cosines
// of about 0.33, 0.35 and -0.77 between the three, far under the clustering run's link threshold of 0.55
// (and still under it for a spot anywhere from a thirtieth to a sixth of the crop), while every face of
// one background embeds the same. A group photo puts two spots on two backgrounds, one per half, each spot far
// from the seam, so that each face's crop sees only its own background.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace fc_e2e {

struct IdentityDesign {
  QString key;  // for messages
  QColor background;
  // The name given by hand after clustering, and the export folder the name rule makes of it.
  std::optional<QString> renamedTo;
  QString renamedFolder;
};

struct PhotoDesign {
  QString relativePath;  // below the imported folder
  std::vector<int> identities;  // one face each, left half first; indices into the identities
};

struct PhotoSetDesign {
  std::vector<IdentityDesign> identities;
  std::vector<PhotoDesign> photos;

  // Faces of each identity over all photos.
  std::vector<int> faceCounts() const;
  int faceCount() const;
  // The relative paths of the photos showing the identity, sorted.
  QStringList photosOf(int identity) const;
  // The default name a clustering run gives: "人物" and the identity's rank when ordered by face count,
  // fewest first (the design keeps the counts apart, so the order is fixed).
  QString defaultNameOf(int identity) const;
  QString finalNameOf(int identity) const;
};

// Three identities with 13, 12 and 11 faces: eight single photos each (one name used in two folders) and
// six group photos of two faces.
PhotoSetDesign designedPhotoSet();

// Draws every photo of the design under `folder` (640 × 480 PNGs); false when one cannot be written.
bool writePhotos(const PhotoSetDesign& design, const QString& folder);

// The export the test asks for: person folders with covers, and group photos (two or more faces) in a
// folder of their own.
struct ExportChoice {
  std::int64_t maxSize = 320;  // above 0: photos scaled to JPEG, named "<base>.jpg"
  std::int64_t nowMs = 0;  // the clock's time, which stamps a second file of the same name
};

// Every file below the export root, as relative paths, sorted: "合照" with the group photos, and per
// identity a folder (its final name) with "cluster_cover.jpg" and its single photos.
QStringList expectedExportTree(const PhotoSetDesign& design, const ExportChoice& choice);

}  // namespace fc_e2e
