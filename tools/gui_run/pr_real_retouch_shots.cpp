#include "pr_real_retouch_shots.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <span>

#include "event_loop_wait.h"
#include "page/component/common/custom_slider.h"
#include "portrait_retouch/data/pr_adjust_state.h"
#include "portrait_retouch/page/pane/pr_home_pane.h"
#include "portrait_retouch/page/pr_adjust_side_toolbar.h"
#include "portrait_retouch/page/pr_adjust_view.h"
#include "portrait_retouch/page/pr_project_detail_page.h"
#include "portrait_retouch/page/pr_project_detail_route.h"
#include "portrait_retouch/page/preview/pr_preview_pane.h"
#include "portrait_retouch/page/preview/pr_preview_pipeline.h"
#include "portrait_retouch/page/preview/pr_preview_widget.h"
#include "portrait_retouch/page/state/pr_page_state.h"
#include "pr_page_readers.h"
#include "screen_shot.h"
#include "still_screen.h"
#include "tool_pane_shots.h"
#include "user_input.h"

namespace {

using PrRealShoot = std::function<void(const QString& name, QWidget& window)>;

const QString kAstronaut = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png");
constexpr int kPhotoWidth = 512;

// A disc of the photo, in its own pixels.
struct PhotoDisc {
  QPointF centre;
  double radius;
};

// Where the astronaut's features lie, read off her photo by eye: the eyes at (202, 101) and (246, 103), 44
// pixels apart, the mouth's corners at (203, 141) and (244, 141). The skin away from the features: a cheek
// below each eye and a little outwards, and the chin below the mouth.
constexpr PhotoDisc kSkin[] = {{{195.4, 123}, 7.9}, {{252.6, 125}, 7.9}, {{223.5, 160.8}, 7}};
constexpr PhotoDisc kEyes[] = {{{202, 101}, 7}, {{246, 103}, 7}};

// The strong setting each skin row is given, as typed into its readout.
constexpr int kStrong = 90;
const QString kStrongText = QString::number(kStrong);

// How patches of the preview look in a shot: the mean squared 4-neighbour Laplacian of their luminance (their
// fine detail) and their mean luminance.
struct PatchLook {
  double detail = 0;
  double lightness = 0;
};

// The skin and the eyes as the preview shows them now, before this edit and before any edit.
struct Looks {
  PatchLook skin, eyes;
  PatchLook previousSkin, previousEyes;
  PatchLook originalSkin, originalEyes;
};

// What the user should see wrong after an edit; none when nothing is.
using LookFault = std::optional<QString> (*)(const Looks& looks);

// Smoothing at a strong setting takes more than this share of the skin's fine detail away...
constexpr double kSmoothedDetail = 0.6;
// ...and keeps its lightness and the eyes' look within these.
constexpr double kKeptLightness = 4;
constexpr double kKeptEyeDetail = 0.1;
// Whitening lightens the smoothed skin by at least this and leaves the eyes most of their detail.
constexpr double kWhitenedBy = 5;
constexpr double kWhitenedEyeDetail = 0.6;
// Removing flaws from skin with few of them keeps its look and the eyes' within these.
constexpr double kFlawFreeLightness = 8;
constexpr double kFlawFreeEyeDetail = 0.25;
// The refill gives back part of the skin's own texture, so a cheek without flaws may come out a hair finer or
// coarser; more detail than this is grain the removal added.
constexpr double kFlawFreeDetailRise = 1.03;

QString lookText(const PatchLook& look) { return QStringLiteral("detail %1, lightness %2").arg(look.detail, 0, 'f', 1).arg(look.lightness, 0, 'f', 1); }

std::optional<QString> eyesChanged(const Looks& l, double detailShare, double lightness) {
  if (std::abs(l.eyes.detail / l.originalEyes.detail - 1) > detailShare || std::abs(l.eyes.lightness - l.originalEyes.lightness) > lightness)
    return QStringLiteral("the eyes show %1, at first %2").arg(lookText(l.eyes), lookText(l.originalEyes));
  return std::nullopt;
}

std::optional<QString> smoothedFault(const Looks& l) {
  if (l.skin.detail > kSmoothedDetail * l.originalSkin.detail || std::abs(l.skin.lightness - l.originalSkin.lightness) > kKeptLightness)
    return QStringLiteral("the cheeks and chin show %1, at first %2").arg(lookText(l.skin), lookText(l.originalSkin));
  return eyesChanged(l, kKeptEyeDetail, kKeptLightness);
}

std::optional<QString> whitenedFault(const Looks& l) {
  if (l.skin.lightness < l.previousSkin.lightness + kWhitenedBy || l.skin.detail > kSmoothedDetail * l.originalSkin.detail)
    return QStringLiteral("the cheeks and chin show %1, smoothed %2").arg(lookText(l.skin), lookText(l.previousSkin));
  if (l.eyes.detail < kWhitenedEyeDetail * l.originalEyes.detail)
    return QStringLiteral("the eyes show %1, at first %2").arg(lookText(l.eyes), lookText(l.originalEyes));
  return std::nullopt;
}

std::optional<QString> flawFreeFault(const Looks& l) {
  if (std::abs(l.skin.lightness - l.originalSkin.lightness) > kFlawFreeLightness || l.skin.detail > l.originalSkin.detail * kFlawFreeDetailRise)
    return QStringLiteral("the cheeks and chin show %1, at first %2").arg(lookText(l.skin), lookText(l.originalSkin));
  return eyesChanged(l, kFlawFreeEyeDetail, kFlawFreeLightness);
}

struct SkinRow {
  const char* key;  // the slider's object name
  const char* label;
  double PrAdjustState::*field;
  const char* shot;
  LookFault fault;
};
constexpr SkinRow kFlawRemoval{"flawRemovalDegree", "祛除瑕疵", &PrAdjustState::flawRemovalDegree, "pr_real_flaws_removed",
                               flawFreeFault};
constexpr SkinRow kSmoothing{"retouchDegree", "磨皮匀肤", &PrAdjustState::retouchDegree, "pr_real_smoothed", smoothedFault};
constexpr SkinRow kWhitening{"skinWhiteningDegree", "肤色美白", &PrAdjustState::skinWhiteningDegree, "pr_real_whitened",
                             whitenedFault};

double luma(const QImage& shot, int x, int y) {
  const QRgb p = shot.pixel(x, y);
  return 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
}

// `picture`: where the preview draws the photo, in the shot's pixels.
PatchLook patchLook(const QImage& shot, const QRectF& picture, std::span<const PhotoDisc> discs) {
  const double scale = picture.width() / kPhotoWidth;
  double detail = 0, lightness = 0;
  int count = 0;
  for (const PhotoDisc& disc : discs) {
    const QPointF centre = picture.topLeft() + disc.centre * scale;
    const double radius = disc.radius * scale;
    const QRect box = QRectF(centre - QPointF(radius, radius), centre + QPointF(radius, radius)).toAlignedRect() &
                      shot.rect().adjusted(1, 1, -1, -1);
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x) {
        if (std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) > radius) continue;
        const double here = luma(shot, x, y);
        const double laplacian = luma(shot, x - 1, y) + luma(shot, x + 1, y) + luma(shot, x, y - 1) + luma(shot, x, y + 1) - 4 * here;
        detail += laplacian * laplacian;
        lightness += here;
        ++count;
      }
    }
  }
  if (count == 0) return {};
  return {detail / count, lightness / count};
}

class PrRealRetouchRun {
 public:
  PrRealRetouchRun(QWidget& window, std::chrono::milliseconds safety, const PrRealShoot& shoot)
      : _window(window), _safety(safety), _shoot(shoot) {}

  std::expected<void, QString> run(const QString& folder, std::initializer_list<const SkinRow*> rows);

 private:
  PrProjectDetailPage& page() const { return *_route->page(); }
  PrPreviewWidget& preview() const { return *page().previewPane()->preview(); }
  std::expected<QString, QString> writePhoto(const QString& folder);
  std::expected<void, QString> openPortraitPanel();
  // The row set to the strong value through its readout, its render waited for and the screen shot.
  std::expected<void, QString> setStrong(const SkinRow& row);
  // The settled screen shot as `name`, with how the skin and the eyes look in it.
  std::expected<void, QString> shoot(const QString& name);
  QRectF pictureInShot() const;

  QWidget& _window;
  std::chrono::milliseconds _safety;
  const PrRealShoot& _shoot;
  PrProjectDetailRoute* _route = nullptr;
  PrAdjustView* _panel = nullptr;
  PatchLook _skin, _eyes;                  // in the last shot
  PatchLook _originalSkin, _originalEyes;  // before any edit
};

std::expected<QString, QString> PrRealRetouchRun::writePhoto(const QString& folder) {
  const QString photos = QDir(folder).filePath(QStringLiteral("宇航员写真"));
  if (!QDir().mkpath(photos)) return std::unexpected(QStringLiteral("cannot create %1").arg(photos));
  const QString path = QDir(photos).filePath(QStringLiteral("宇航员.png"));
  if (!QFile::copy(kAstronaut, path)) return std::unexpected(QStringLiteral("cannot copy python3-skimage's %1").arg(kAstronaut));
  return photos;
}

QRectF PrRealRetouchRun::pictureInShot() const {
  const QRect frame = frameInShot(_window, preview());
  const double scale = double(frame.width()) / preview().width();
  const QRectF drawn = preview().pictureRect();
  return {QPointF(frame.topLeft()) + drawn.topLeft() * scale, drawn.size() * scale};
}

std::expected<void, QString> PrRealRetouchRun::shoot(const QString& name) {
  if (const auto still = waitForStillScreen(_window, _safety, name); !still) return std::unexpected(still.error());
  const QImage shot = screenShotOf(_window);
  _skin = patchLook(shot, pictureInShot(), kSkin);
  _eyes = patchLook(shot, pictureInShot(), kEyes);
  _shoot(name, _window);
  return {};
}

std::expected<void, QString> PrRealRetouchRun::openPortraitPanel() {
  const auto imported = waitUntil(
      [&] {
        _route = shownPrRoute(_window);
        return _route != nullptr && std::ssize(_route->state().photos()) == 1 && _route->state().xmpLoaded() &&
               prCurrentPreviewDrawn(*_route);
      },
      _safety, QStringLiteral("the new project's page with the astronaut imported and shown"));
  if (!imported) return imported;
  PrAdjustSideToolbar& toolbar = *page().sideToolbar();
  if (auto clicked = clickAsUser(toolbar, toolbar.buttonRect(1).center()); !clicked) return clicked;
  const auto shown = waitUntil([&] { return (_panel = qobject_cast<PrAdjustView*>(page().shownPanel())) != nullptr; }, _safety,
                               QStringLiteral("the portrait panel"));
  if (!shown) return shown;
  if (auto shot = shoot(QStringLiteral("pr_real_retouch_before")); !shot) return shot;
  _originalSkin = _skin;
  _originalEyes = _eyes;
  return {};
}

std::expected<void, QString> PrRealRetouchRun::setStrong(const SkinRow& row) {
  const QString label = QString::fromUtf8(row.label);
  auto* slider = _panel->findChild<CustomSlider*>(QString::fromLatin1(row.key));
  if (slider == nullptr) return std::unexpected(QStringLiteral("the portrait panel shows no %1 slider").arg(label));
  QLabel& readout = *slider->readout();
  // The row may lie below the panel's fold.
  if (auto reached = scrollPanelToClickable(*_panel, readout, readout.rect().center()); !reached) return reached;
  // Where the row's readout is on screen while the user types: Enter leaves it at that height.
  const QRect typedAt = frameInShot(_window, readout);
  if (auto clicked = clickAsUserWhenFree(readout, _safety); !clicked) return clicked;
  QLineEdit& field = *slider->valueField();
  const auto editing = waitUntil([&] { return field.isVisible() && field.hasFocus(); }, _safety,
                                 QStringLiteral("the %1 readout open for typing").arg(label));
  if (!editing) return editing;
  if (auto typed = typeAsUser(field, kStrongText); !typed) return typed;
  // Every picture the preview shows from here on: the first is the render of the typed value.
  int rendered = 0;
  QObject counting;
  QObject::connect(&_route->pipeline(), &PrPreviewPipeline::pictureChanged, &counting, [&] { ++rendered; });
  pressKeyAsUser(field, Qt::Key_Return);
  const auto set = waitUntil(
      [&] {
        return std::abs((*_route->state().adjustState()).*row.field - kStrong / 100.0) < 1e-9 && slider->readout()->isVisible() &&
               slider->readout()->text() == kStrongText;
      },
      _safety, QStringLiteral("%1 and its readout at %2 once it is typed and Enter pressed").arg(label, kStrongText));
  if (!set) return set;
  // Its width follows the text it shows; the panel scrolls it up or down.
  if (const QRect shown = frameInShot(_window, readout); shown.y() != typedAt.y())
    return std::unexpected(QStringLiteral("Enter in the %1 readout scrolled the panel: the readout's top was at %2, now at %3")
                               .arg(label).arg(typedAt.y()).arg(shown.y()));
  const auto drawn = waitUntil(
      [&] { return rendered > 0 && _route->pipeline().picture().has_value() && prCurrentPreviewDrawn(*_route); }, _safety,
      QStringLiteral("the preview rendered with %1 at %2").arg(label, kStrongText));
  if (!drawn) return drawn;
  const PatchLook previousSkin = _skin, previousEyes = _eyes;
  if (auto shot = shoot(QString::fromLatin1(row.shot)); !shot) return shot;
  if (const auto fault = row.fault({_skin, _eyes, previousSkin, previousEyes, _originalSkin, _originalEyes}))
    return std::unexpected(QStringLiteral("%1 at %2: %3").arg(label, kStrongText, *fault));
  return {};
}

std::expected<void, QString> PrRealRetouchRun::run(const QString& folder, std::initializer_list<const SkinRow*> rows) {
  const auto photos = writePhoto(folder);
  if (!photos) return std::unexpected(photos.error());
  const auto created = createProjectFromPaneDrop(_window, kPrPaneIndex, *photos, _safety, QStringLiteral("pr_real"), _shoot);
  if (!created) return created;
  if (auto opened = openPortraitPanel(); !opened) return opened;
  for (const SkinRow* row : rows)
    if (auto set = setStrong(*row); !set) return set;
  return {};
}

}  // namespace

std::expected<void, QString> capturePrRealRetouchScreens(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                                         const std::function<void(const QString& name, QWidget& window)>& shoot,
                                                         PrRealRetouch retouch) {
  PrRealRetouchRun run(window, safety, shoot);
  if (retouch == PrRealRetouch::RemoveFlaws) return run.run(folder, {&kFlawRemoval});
  return run.run(folder, {&kSmoothing, &kWhitening});
}
