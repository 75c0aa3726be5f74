#include "fc_e2e_design.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <numeric>
#include <set>

namespace fc_e2e {
namespace {

// The detector's own input size, so the photo is not scaled for it: scaled up, the contract detector's
// fixed 80-pixel boxes would shrink under the smallest face the engine keeps (48 pixels).
constexpr int kPhotoWidth = 640;
constexpr int kPhotoHeight = 480;
// The detector's stride-8 cells: a spot on the grid fills exactly one cell.
constexpr int kSpotSide = 8;
// Spots keep this far from the photo's border and from the seam of a group photo.
constexpr int kMargin = 80;
const QColor kSpotColour(255, 0, 0);
constexpr char16_t kGroupFolder[] = u"合照";
constexpr char kCoverFile[] = "cluster_cover.jpg";

enum : int { kBlack = 0, kTeal = 1, kCyan = 2 };

// A spot on the grid inside [left, left + width), placed differently for every photo number.
QRect spotIn(int left, int width, int photoNumber) {
  const int columns = (width - 2 * kMargin) / kSpotSide;
  const int rows = (kPhotoHeight - 2 * kMargin) / kSpotSide;
  const int x = left + kMargin + kSpotSide * ((photoNumber * 7) % columns);
  const int y = kMargin + kSpotSide * ((photoNumber * 3) % rows);
  return QRect(x, y, kSpotSide, kSpotSide);
}

QImage drawPhoto(const PhotoSetDesign& design, const PhotoDesign& photo, int photoNumber) {
  QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB888);
  QPainter painter(&image);
  const int part = kPhotoWidth / static_cast<int>(photo.identities.size());
  for (std::size_t i = 0; i < photo.identities.size(); ++i) {
    const int left = part * static_cast<int>(i);
    painter.fillRect(QRect(left, 0, part, kPhotoHeight), design.identities.at(photo.identities[i]).background);
    painter.fillRect(spotIn(left, part, photoNumber), kSpotColour);
  }
  return image;
}

// The source's file name, or its base name with ".jpg" when photos are scaled.
QString targetName(const QString& relativePath, std::int64_t maxSize) {
  const QFileInfo source(relativePath);
  return maxSize > 0 ? source.completeBaseName() + QStringLiteral(".jpg") : source.fileName();
}

// The name itself, or once taken, the name stamped with the export's time.
QString freeName(std::set<QString>& taken, const QString& name, std::int64_t nowMs) {
  if (taken.insert(name).second) return name;
  const QFileInfo file(name);
  const QString stamped = file.completeBaseName() + u'_' + QString::number(nowMs) + u'.' + file.suffix();
  taken.insert(stamped);
  return stamped;
}

}  // namespace

std::vector<int> PhotoSetDesign::faceCounts() const {
  std::vector<int> counts(identities.size(), 0);
  for (const PhotoDesign& photo : photos) {
    for (int identity : photo.identities) ++counts.at(static_cast<std::size_t>(identity));
  }
  return counts;
}

int PhotoSetDesign::faceCount() const {
  const std::vector<int> counts = faceCounts();
  return std::accumulate(counts.begin(), counts.end(), 0);
}

QStringList PhotoSetDesign::photosOf(int identity) const {
  QStringList paths;
  for (const PhotoDesign& photo : photos) {
    if (std::ranges::find(photo.identities, identity) != photo.identities.end()) paths.append(photo.relativePath);
  }
  paths.sort();
  return paths;
}

QString PhotoSetDesign::defaultNameOf(int identity) const {
  const std::vector<int> counts = faceCounts();
  const int own = counts.at(static_cast<std::size_t>(identity));
  const auto fewer = std::ranges::count_if(counts, [own](int count) { return count < own; });
  return QStringLiteral("人物%1").arg(fewer + 1);
}

QString PhotoSetDesign::finalNameOf(int identity) const {
  const IdentityDesign& design = identities.at(static_cast<std::size_t>(identity));
  return design.renamedTo ? design.renamedFolder : defaultNameOf(identity);
}

PhotoSetDesign designedPhotoSet() {
  PhotoSetDesign design;
  design.identities = {
      {QStringLiteral("black"), QColor(0, 0, 0), QStringLiteral("张三"), QStringLiteral("张三")},
      {QStringLiteral("teal"), QColor(0, 163, 163), std::nullopt, QString()},
      // The slash is not allowed in a folder name and becomes "_".
      {QStringLiteral("cyan"), QColor(0, 255, 255), QStringLiteral("Li/Si"), QStringLiteral("Li_Si")},
  };
  for (int n = 1; n <= 8; ++n) design.photos.push_back({QStringLiteral("day1/black_%1.png").arg(n), {kBlack}});
  for (int n = 1; n <= 7; ++n) design.photos.push_back({QStringLiteral("day1/teal_%1.png").arg(n), {kTeal}});
  // The same file name in another folder: the export stamps the second one it writes.
  design.photos.push_back({QStringLiteral("day2/teal_7.png"), {kTeal}});
  for (int n = 1; n <= 8; ++n) design.photos.push_back({QStringLiteral("day2/cyan_%1.png").arg(n), {kCyan}});
  const std::vector<std::vector<int>> groups{{kBlack, kTeal}, {kTeal, kBlack}, {kBlack, kTeal},
                                             {kBlack, kCyan}, {kCyan, kBlack}, {kTeal, kCyan}};
  for (std::size_t n = 0; n < groups.size(); ++n) {
    design.photos.push_back({QStringLiteral("group/together_%1.png").arg(n + 1), groups[n]});
  }
  return design;
}

bool writePhotos(const PhotoSetDesign& design, const QString& folder) {
  const QDir root(folder);
  for (std::size_t n = 0; n < design.photos.size(); ++n) {
    const PhotoDesign& photo = design.photos[n];
    const QString path = root.filePath(photo.relativePath);
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    if (!drawPhoto(design, photo, static_cast<int>(n)).save(path, "PNG")) return false;
  }
  return true;
}

QStringList expectedExportTree(const PhotoSetDesign& design, const ExportChoice& choice) {
  QStringList files;
  for (const PhotoDesign& photo : design.photos) {
    if (photo.identities.size() < 2) continue;
    files.append(QString::fromUtf16(kGroupFolder) + u'/' + targetName(photo.relativePath, choice.maxSize));
  }
  for (std::size_t identity = 0; identity < design.identities.size(); ++identity) {
    const QString folder = design.finalNameOf(static_cast<int>(identity)) + u'/';
    files.append(folder + QString::fromLatin1(kCoverFile));
    std::set<QString> taken;
    for (const PhotoDesign& photo : design.photos) {
      if (photo.identities != std::vector<int>{static_cast<int>(identity)}) continue;
      files.append(folder + freeName(taken, targetName(photo.relativePath, choice.maxSize), choice.nowMs));
    }
  }
  files.sort();
  return files;
}

}  // namespace fc_e2e
