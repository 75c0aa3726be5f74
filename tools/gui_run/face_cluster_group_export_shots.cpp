/*
 * Composes group shots from single portraits, so it is known beforehand which person is on which
 * photo, and checks the app's clustering and export against that record. The map built while
 * writing the photos serves twice: its set sizes are the expected photo counts per person, and its
 * sets are the expected content of the export folders. Clustering is checked before the export
 * starts, so an error tells which of the two went wrong. The helpers report errors as text, and
 * the first failing step ends the run.
 */
#include "face_cluster_group_export_shots.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "event_loop_wait.h"
#include "face_cluster/page/fc_project_detail_page.h"
#include "face_cluster/page/view/clustered_view.h"
#include "face_cluster_real_photo_shots.h"
#include "folder_chooser_input.h"
#include "still_screen.h"
#include "user_input.h"

namespace {

constexpr int kFcPortraitHeight = 600;  // faces of about 150-250 pixels, 75-125 on the half-size copies
// Used between portraits and as the margin on all four sides.
constexpr int kFcShotGap = 40;

// `people` holds keys of the map from readGroupPortraits; a name without a portrait there makes
// `at` throw while the shot is composed. `name` is the stem from which the names of the copies are
// made.
struct FcGroupShot {
  QString name;
  QStringList people;
};

// Who stands in which shot: every person in two shots, so nobody is only on near-identical copies of one. The
// cameraman is left out: the detector misses his face on some of the copies.
const std::vector<FcGroupShot> kFcGroupShots{
    {QStringLiteral("合影一"), {QStringLiteral("astronaut"), QStringLiteral("hopper"), QStringLiteral("bearded")}},
    {QStringLiteral("合影二"), {QStringLiteral("hopper"), QStringLiteral("smiling")}},
    {QStringLiteral("合影三"), {QStringLiteral("smiling"), QStringLiteral("astronaut"), QStringLiteral("bearded")}}};

// Brings the portraits to one pixel format and one height, so a shot can draw them all at the same
// y; their widths still differ with their proportions.
std::map<QString, QImage> readGroupPortraits(const QString& sourceDir) {
  const QString skimage = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/");
  const QDir photos(QDir(sourceDir).filePath(QStringLiteral(".deps/photos")));
  const std::map<QString, QString> paths{{QStringLiteral("astronaut"), skimage + QStringLiteral("astronaut.png")},
                                         {QStringLiteral("hopper"), photos.filePath(QStringLiteral("grace_hopper_512x512.jpg"))},
                                         {QStringLiteral("smiling"), photos.filePath(QStringLiteral("227943776_1.jpg"))},
                                         {QStringLiteral("bearded"), photos.filePath(QStringLiteral("230501201_1.jpg"))}};
  std::map<QString, QImage> portraits;
  for (const auto& [who, path] : paths) {
    portraits.emplace(who, QImage(path).convertToFormat(QImage::Format_RGB888).scaledToHeight(kFcPortraitHeight, Qt::SmoothTransformation));
  }
  return portraits;
}

// The portraits side by side on a grey backdrop.
QImage composedGroupShot(const FcGroupShot& shot, const std::map<QString, QImage>& portraits) {
  // One gap on the left, then one after each portrait: two portraits 600 wide give 40 + 640 + 640
  // = 1320, and the height is 600 + 2 * 40 = 680.
  int width = kFcShotGap;
  for (const QString& who : shot.people) width += portraits.at(who).width() + kFcShotGap;
  QImage image(width, kFcPortraitHeight + 2 * kFcShotGap, QImage::Format_RGB888);
  image.fill(QColor(120, 128, 136));
  QPainter painter(&image);
  int x = kFcShotGap;
  for (const QString& who : shot.people) {
    painter.drawImage(x, kFcShotGap, portraits.at(who));
    x += portraits.at(who).width() + kFcShotGap;
  }
  return image;
}

// The photo names each person is on, as the export must give them back.
std::map<QString, std::set<QString>> writeGroupPhotos(const QDir& folder, const std::map<QString, QImage>& portraits,
                                                      QString& failure) {
  std::map<QString, std::set<QString>> photosOf;
  for (const FcGroupShot& shot : kFcGroupShots) {
    // A failed write does not stop the loop; the caller gets the last message and has to test it
    // before using the map.
    if (auto written = writePhotoCopies(folder, shot.name, composedGroupShot(shot, portraits)); !written) failure = written.error();
    for (const QString& who : shot.people) {
      // The copies of a shot count for everyone on it: hopper stands in two shots of four copies
      // each and so gets 8 names.
      for (const QString& name : photoCopyNames(shot.name)) photosOf[who].insert(name);
    }
  }
  return photosOf;
}

// Each folder of the export with the photo names below it (other files, such as avatars, left out).
std::vector<std::set<QString>> exportedFolders(const QString& root, const std::set<QString>& photoNames) {
  std::vector<std::set<QString>> folders;
  // Each direct subfolder gives one entry, even an empty set, so a surplus folder also breaks the
  // comparison. While the root does not exist yet the list is empty.
  for (const QFileInfo& person : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    std::set<QString> names;
    QDirIterator files(person.filePath(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString name = QFileInfo(files.next()).fileName();
      // `photoNames` covers the photos of all people, so a photo filed under the wrong person is
      // kept and shows up as a difference. A name found twice below one folder counts once.
      if (photoNames.contains(name)) names.insert(name);
    }
    folders.push_back(std::move(names));
  }
  return folders;
}

// One line per folder with its photo names, for the error message; a folder without photos gives a
// blank line.
QString describedFolders(const std::vector<std::set<QString>>& folders) {
  QStringList lines;
  for (const auto& names : folders) lines << QStringList(names.begin(), names.end()).join(QStringLiteral(" "));
  return lines.join(QStringLiteral("\n"));
}

// Ends with the confirming click and does not wait for the export itself; the caller watches the
// disk for its result.
std::expected<void, QString> exportThroughDialog(QWidget& window, const QString& exportDir,
                                                 std::chrono::milliseconds safety, const FaceClusterShoot& shoot) {
  if (auto pressed = clickShownButton(window, QStringLiteral("导出分片结果"), safety); !pressed) return pressed;
  if (auto choose = clickShownButton(window, QStringLiteral("选择位置"), safety); !choose) return choose;
  if (auto chose = chooseFolderInOpenChooser(exportDir, safety); !chose) return chose;
  // The picture is taken only once the dialog has come to rest after the folder was chosen.
  if (const auto still = waitForStillScreen(window, safety, QStringLiteral("the export dialog")); !still)
    return std::unexpected(still.error());
  shoot(QStringLiteral("face_cluster_group_photos_export_dialog"), window);
  return clickShownButton(window, QStringLiteral("确定"), safety);
}

}  // namespace

std::expected<void, QString> captureRealGroupPhotoExport(QWidget& window, const QString& folder, const QString& sourceDir,
                                                         std::chrono::milliseconds safety, const FaceClusterShoot& shoot) {
  const QDir photos(QDir(folder).filePath(QStringLiteral("合影")));
  const QString exportDir = QDir(folder).filePath(QStringLiteral("导出"));
  // Both folders have to be there first: the photos are written into one, and the chooser is given
  // the path of the other.
  if (!QDir().mkpath(photos.path()) || !QDir().mkpath(exportDir))
    return std::unexpected(QStringLiteral("cannot create the folders under %1").arg(folder));
  QString failure;
  const std::map<QString, std::set<QString>> photosOf = writeGroupPhotos(photos, readGroupPortraits(sourceDir), failure);
  if (!failure.isEmpty()) return std::unexpected(failure);
  // Three shots of four copies each make 12 photos; the factor has to follow the number of copies
  // writePhotoCopies makes.
  const qsizetype count = static_cast<qsizetype>(kFcGroupShots.size()) * 4;
  const auto view = clusterPhotoFolder(window, QStringLiteral("合影"), photos.path(), count, safety,
                                       QStringLiteral("face_cluster_group_photos"), shoot);
  if (!view) return std::unexpected(view.error());
  std::vector<std::int64_t> personPhotos;
  // Each of the four people is in two shots, so this becomes 8, 8, 8, 8.
  for (const auto& [who, names] : photosOf) personPhotos.push_back(static_cast<std::int64_t>(names.size()));
  if (auto counted = expectPersonPhotoCounts(**view, std::move(personPhotos)); !counted) return counted;
  if (auto exported = exportThroughDialog(window, exportDir, safety, shoot); !exported) return exported;
  // Two people may stand in the same shots: the folders are compared as a list, not as a set.
  std::vector<std::set<QString>> expected;
  std::set<QString> photoNames;
  for (const auto& [who, names] : photosOf) {
    expected.push_back(names);
    photoNames.insert(names.begin(), names.end());
  }
  // The folders are not matched to people by name, so both lists are sorted and compared whatever
  // their order. Astronaut and bearded share the same two shots, so two equal sets are expected
  // here.
  std::ranges::sort(expected);
  // The name begins with the same 合影 that was handed to clusterPhotoFolder above.
  const QString root = QDir(exportDir).filePath(QStringLiteral("合影_人脸分片"));
  std::vector<std::set<QString>> folders;
  // The disk is read anew at each check, so a half-written export merely keeps the wait going.
  // `folders` lives outside the lambda so that the last reading can go into the error message.
  const auto written = waitUntil(
      [&] {
        folders = exportedFolders(root, photoNames);
        std::ranges::sort(folders);
        return folders == expected;
      },
      safety, QStringLiteral("one folder per person holding exactly their photos"));
  if (!written) return std::unexpected(written.error() + QStringLiteral("; the export holds:\n") + describedFolders(folders));
  shoot(QStringLiteral("face_cluster_group_photos_exported"), window);
  return closeProjectPage(window, safety);
}
