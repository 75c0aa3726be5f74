/*
 * Drives a running window through the group photo roster from a dropped folder to the exported
 * files, stopping at the first step that fails with a text saying which one. Photos are drawn to
 * disk and dropped on the pane, then three steps run in a fixed order: check the import, answer
 * the row question, name one face by hand. Each step waits for the state it needs before it
 * touches a widget, and looks page and controller up afresh instead of keeping pointers. The drawn
 * class supplies the expected values throughout: names, face centres, seat rows and patch colours.
 */
#include "gpr_shots.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLineF>
#include <QPushButton>

#include <optional>

#include "event_loop_wait.h"
#include "gpr_drawn_class.h"
#include "gpr_export_shots.h"
#include "group_photo_roster/page/detail/gpr_group_face_edit_dialog.h"
#include "group_photo_roster/page/detail/gpr_project_detail_page.h"
#include "group_photo_roster/page/gpr_row_count_dialog.h"
#include "group_photo_roster/page/pane/gpr_home_pane.h"
#include "group_photo_roster/page/preview/gpr_group_photo_image_layer.h"
#include "screen_shot.h"
#include "still_screen.h"
#include "shot_colours.h"
#include "shown_widgets.h"
#include "tool_pane_shots.h"
#include "user_input.h"

namespace {

using gpr_e2e::GprDrawnPerson;
using gpr_e2e::GprDrawnRole;
using GprShoot = std::function<void(const QString& name, QWidget& window)>;

// Named by file: dropped with the class photo, which sorts first by its name.
const QStringList kDroppedSingles{QStringLiteral("王芳"), QStringLiteral("李娜"), QStringLiteral("刘洋")};
// Must stay out of kDroppedSingles: with no photo of its own, this face can get its name only from
// the typing in nameAFaceByHand. Its patch colour also serves as proof that the preview paints the
// class photo.
const QString kNamedByHand = QStringLiteral("黄敏");
constexpr std::size_t kSeatedAtImport = 17;  // the dim face waits for a region search
// In class photo pixels, between the centre of a found face and the centre it was drawn at;
// exactly 60 still matches.
constexpr double kSameFaceDistance = 60;
constexpr int kPatchTolerance = 6;

// Returns the folder itself on success, so the caller can drop it as it is. The first photo that
// can't be written ends the work and leaves the earlier ones on disk.
std::expected<QString, QString> writePhotos(const QString& folder) {
  if (!QDir().mkpath(folder)) return std::unexpected(QStringLiteral("cannot create %1").arg(folder));
  const QString classPhoto = QDir(folder).filePath(QStringLiteral("00_毕业合影.png"));
  if (!gpr_e2e::drawGprClassPhoto().save(classPhoto, "PNG"))
    return std::unexpected(QStringLiteral("cannot write %1").arg(classPhoto));
  for (const QString& name : kDroppedSingles) {
    // The base name of the file is the name that seatTheDroppedClass later expects as the face's
    // matchedName.
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!gpr_e2e::drawGprSinglePhoto(gpr_e2e::gprDrawnPerson(name)).save(path, "PNG"))
      return std::unexpected(QStringLiteral("cannot write %1").arg(path));
  }
  return folder;
}

// One pass over the window. The lookups are static, so the wait conditions can call them without
// capturing anything, and each evaluation sees the page as it is at that moment.
class GprRun {
 public:
  GprRun(QWidget& window, std::chrono::milliseconds safety, const GprShoot& shoot)
      : _window(window), _safety(safety), _shoot(shoot) {}

  std::expected<void, QString> run(const QString& folder);

 private:
  static GprProjectDetailPage* page() { return shownWidget<GprProjectDetailPage>(); }
  // Null as long as no roster page is shown; faceOf and the import wait both allow for that.
  static GprProjectDetailController* controller() { return page() != nullptr ? page()->controller() : nullptr; }
  static std::optional<GprGroupFace> faceOf(const QString& name);

  std::expected<void, QString> seatTheDroppedClass();
  std::expected<void, QString> answerTheRowCount();
  std::expected<void, QString> nameAFaceByHand();

  QWidget& _window;
  std::chrono::milliseconds _safety;
  // A reference to the caller's function, which must outlive the run. Passing a lambda straight to
  // the constructor would bind a temporary std::function and leave this dangling.
  const GprShoot& _shoot;
};

// Finds a face by where the person was drawn, not by matchedName, so it works before and after the
// naming. With equal y, a face at x 100 and 80 wide has its centre at 140: a person drawn at x 170
// is 30 away and matches, one at 201 is 61 away and doesn't. The first face in range wins; nullopt
// means none is, or no page is shown.
std::optional<GprGroupFace> GprRun::faceOf(const QString& name) {
  if (controller() == nullptr) return std::nullopt;
  const QPointF spot(gpr_e2e::gprDrawnPerson(name).centre);
  for (const GprGroupFace& face : controller()->groupFaces()) {
    const QPointF centre(face.x + face.width / 2, face.y + face.height / 2);
    if (QLineF(centre, spot).length() <= kSameFaceDistance) return face;
  }
  return std::nullopt;
}

std::expected<void, QString> GprRun::seatTheDroppedClass() {
  // All conditions must hold in the same evaluation: controller idle, exact face count, the three
  // names bound and one face recycled. A half-finished import therefore just keeps the wait going
  // until `_safety` runs out.
  const auto seated = waitUntil(
      [] {
        const GprProjectDetailController* shown = controller();
        if (shown == nullptr || shown->busy() || shown->groupFaces().size() != kSeatedAtImport) return false;
        for (const QString& name : kDroppedSingles) {
          const std::optional<GprGroupFace> face = faceOf(name);
          if (!face || face->matchedName != name) return false;
        }
        return shown->recycledFaces().size() == 1;
      },
      _safety, QStringLiteral("the class photo seated, its far face recycled and the dropped photos bound"));
  if (!seated) return seated;
  // The count alone would accept faces in the wrong rows, so each person drawn as seated or filler
  // is checked against the row drawn for them. Other roles are passed over, as they need not have
  // a face here.
  for (const GprDrawnPerson& person : gpr_e2e::gprDrawnClass()) {
    const std::optional<GprGroupFace> face = faceOf(person.name);
    const bool seated = person.role == GprDrawnRole::seated || person.role == GprDrawnRole::filler;
    if (seated && (!face || face->gridRow != gpr_e2e::gprDrawnSeatRow(person)))
      return std::unexpected(QStringLiteral("%1 is not seated in row %2").arg(person.name).arg(gpr_e2e::gprDrawnSeatRow(person)));
  }
  return {};
}

std::expected<void, QString> GprRun::answerTheRowCount() {
  const auto asked = waitUntil([] { return shownWidget<GprRowCountDialog>() != nullptr; }, _safety,
                               QStringLiteral("the row-count question after the import"));
  if (!asked) return asked;
  GprRowCountDialog* dialog = shownWidget<GprRowCountDialog>();
  if (!dialog->countLabel()->text().contains(QString::number(gpr_e2e::kGprDrawnRows)))
    return std::unexpected(QStringLiteral("the question offers %1 rows").arg(dialog->countLabel()->text()));
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("gpr_row_count")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("gpr_row_count"), _window);
  if (auto pressed = clickAsUserWhenFree(*dialog->okButton(), _safety); !pressed) return pressed;
  // Looked up anew rather than through `dialog`, which may no longer exist once the button has
  // been pressed.
  const auto closed = waitUntil([] { return shownWidget<GprRowCountDialog>() == nullptr; }, _safety,
                                QStringLiteral("the row-count question closing"));
  if (!closed) return closed;
  // "好的" with the question's check box left on turns the row lines on; the hint under the photo says Space
  // takes them away again.
  const auto linesOn = waitUntil([] { return page()->imageLayer()->rowConnectUiActive(); }, _safety,
                                 QStringLiteral("the row lines switched on by the row-count question"));
  if (!linesOn) return linesOn;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("gpr_row_lines")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("gpr_row_lines"), _window);
  // Pressed only after the lines were seen on; otherwise the wait for them to be off could succeed
  // at once and prove nothing about the key.
  pressKeyAsUser(*page(), Qt::Key_Space);
  const auto off = waitUntil([] { return !page()->imageLayer()->rowConnectUiActive(); }, _safety,
                             QStringLiteral("the row lines switched off with Space"));
  if (!off) return off;
  const auto faded = waitUntil(
      [] { return page()->imageLayer()->photo() != nullptr && photosFadedIn(*page()->imageLayer()); }, _safety,
      QStringLiteral("the class photo faded in on the preview"));
  if (!faded) return faded;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the class photo on the preview")); !still)
    return std::unexpected(still.error());
  // The class photo is painted where the preview shows it: a person's patch colour fills part of the layer.
  const QRect layer = frameInShot(_window, *page()->imageLayer());
  const QColor patch = gpr_e2e::gprDrawnPerson(kNamedByHand).patch;
  // At least 100 pixels inside the layer's frame must lie within the tolerance of the patch
  // colour; the search is kept to that frame so that the rest of the window can't supply them.
  if (pixelsNear(screenShotOf(_window), layer, patch, kPatchTolerance) < 100)
    return std::unexpected(QStringLiteral("the preview shows none of the class photo's %1").arg(patch.name()));
  _shoot(QStringLiteral("gpr_seated"), _window);
  return {};
}

std::expected<void, QString> GprRun::nameAFaceByHand() {
  const std::optional<GprGroupFace> face = faceOf(kNamedByHand);
  if (!face) return std::unexpected(QStringLiteral("no face of %1 to name").arg(kNamedByHand));
  GprGroupPhotoImageLayer& layer = *page()->imageLayer();
  const GprImageLayerInputs& shown = layer.inputs();
  const QPointF centre(face->x + face->width / 2, face->y + face->height / 2);
  // Scales photo pixels to layer coordinates on each axis separately, which relies on the photo
  // filling the whole layer. In a layer 1200 wide showing a photo 4800 wide, a centre at x 2400 is
  // clicked at 600.
  const QPoint at(static_cast<int>(centre.x() * layer.width() / shown.imageWidth),
                  static_cast<int>(centre.y() * layer.height() / shown.imageHeight));
  if (auto clicked = clickAsUserWhenFree(layer, _safety, at); !clicked) return clicked;
  const auto asked = waitUntil([] { return shownWidget<GprGroupFaceEditDialog>() != nullptr; }, _safety,
                               QStringLiteral("the face's edit dialog"));
  if (!asked) return asked;
  GprGroupFaceEditDialog* dialog = shownWidget<GprGroupFaceEditDialog>();
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("gpr_face_dialog")); !still)
    return std::unexpected(still.error());
  if (auto typed = typeAsUser(*dialog->field(), kNamedByHand); !typed) return typed;
  _shoot(QStringLiteral("gpr_face_dialog"), _window);
  if (auto confirmed = clickAsUserWhenFree(*dialog->confirmButton(), _safety); !confirmed) return confirmed;
  // Needs both the dialog gone and the name on the face, since either alone could be seen while
  // the confirmation is still being carried out.
  const auto named = waitUntil(
      [&] {
        const std::optional<GprGroupFace> now = faceOf(kNamedByHand);
        return shownWidget<GprGroupFaceEditDialog>() == nullptr && now && now->matchedName == kNamedByHand;
      },
      _safety, QStringLiteral("the face named %1").arg(kNamedByHand));
  if (!named) return named;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("gpr_face_named")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("gpr_face_named"), _window);
  return {};
}

std::expected<void, QString> GprRun::run(const QString& folder) {
  // The photos get a subfolder of their own because the whole of it is dropped, while the exports
  // are written to `folder`.
  const auto photos = writePhotos(QDir(folder).filePath(QStringLiteral("三年二班")));
  if (!photos) return std::unexpected(photos.error());
  const auto created = createProjectFromPaneDrop(_window, kGprPaneIndex, *photos, _safety, QStringLiteral("gpr"), _shoot);
  if (!created) return created;
  // The order matters: the import check only reads the controller, the row question is then
  // answered and the preview brought up, and only after that is a face clicked on it. Together the
  // steps bind the four names that the export expects.
  for (auto step : {&GprRun::seatTheDroppedClass, &GprRun::answerTheRowCount, &GprRun::nameAFaceByHand}) {
    if (auto done = (this->*step)(); !done) return done;
  }
  return exportGprRosterFiles(_window, folder, _safety, _shoot);
}

}  // namespace

std::expected<void, QString> captureGprScreens(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                               const std::function<void(const QString& name, QWidget& window)>& shoot) {
  GprRun run(window, safety, shoot);
  return run.run(folder);
}
