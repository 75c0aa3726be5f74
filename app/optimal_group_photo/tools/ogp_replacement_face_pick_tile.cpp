/*
 * Shows one donor face as an avatar that can be picked by mouse or keyboard, with a hover preview
 * and a context menu. The tile paints nothing itself: an overlay sibling of the avatar asks it for
 * border colour and focus on each paint, so whatever changes hover, focus or selection must update
 * that overlay. Entering the tile opens the preview as a separate window; leaving or destroying
 * the tile closes it. A pick only calls onTap, and the chosen id comes back through
 * setSelectedDonorFaceId.
 */
#include "optimal_group_photo/tools/ogp_replacement_face_pick_tile.h"

#include <QFocusEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/view_util_system.h"
#include "page/component/face/face_box_avatar_widget.h"
#include "page/component/window/window_frame_fit.h"

namespace {

constexpr int kFileNameGap = 4;
constexpr int kPreviewGap = 8;
constexpr double kRadius = 3;

// The tile's border, a sibling laid over the avatar: as the avatar's child it would lie under the photo the
// avatar adds once decoded.
class TileSquare final : public QWidget {
 public:
  // Keeps a reference to the tile instead of a copy of its state, so each paint reads the current
  // state. This works because the overlay is the tile's child and goes with it.
  TileSquare(const OgpReplacementFacePickTile& tile, QWidget* parent) : QWidget(parent), _tile(tile) {
    // The overlay covers the avatar, so without this it would take the clicks meant for the tile.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const std::optional<QColor> border = _tile.borderColor();
    if (!border && !_tile.showsFocusRing()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    if (border) {
      painter.setPen(QPen(*border, 2));
      // A 2-pixel pen is centred on its path, so the inset of 1 puts the stroke on pixels 0 to 2;
      // without it the outer half would be clipped.
      painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
    }
    // Inside the border, so that the choice stays visible on the focused tile.
    if (_tile.showsFocusRing()) {
      painter.setPen(QPen(OgpReplacementFacePickTile::kFocusBorder, 2));
      // With an inset of 4 the ring covers pixels 3 to 5, which leaves one pixel free between it
      // and the border.
      painter.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), kRadius, kRadius);
    }
  }

 private:
  const OgpReplacementFacePickTile& _tile;
};

// Split at either separator, so that names of both kinds of path read the same.
QString lastPathComponent(const QString& path) {
  // Empty parts are skipped, so a trailing separator does not give an empty name: both "a/b.jpg"
  // and "a\b.jpg/" give "b.jpg". A path without any part is returned unchanged.
  const QStringList parts = path.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
  return parts.isEmpty() ? path : parts.last();
}

}  // namespace

QPoint ogpDonorPreviewPosition(const QRect& panel, int tileTop, QSize size, const QRect& screen, int gap) {
  // QRect::right() is the last column inside the rectangle, hence the + 1. A panel at x 100 that
  // is 300 wide has right() 399, so with a gap of 8 the preview starts at 408.
  const int right = panel.right() + 1 + gap;
  const int left = panel.left() - gap - size.width();
  const int roomRight = screen.right() + 1 - right;
  const int roomLeft = panel.left() - gap - screen.left();
  int x = left;
  // Example with a 292-wide preview, a gap of 8 and a screen from 0 to 1919: a panel covering 1500
  // to 1799 leaves 112 pixels on the right and 1492 on the left, so the preview goes left. When
  // neither side fits, equal room goes to the right.
  if (roomRight >= size.width() || (roomLeft < size.width() && roomRight >= roomLeft)) x = right;
  // Only the top-left corner is used; the preview keeps its own size.
  return fitFrameInto(QRect(QPoint(x, tileTop), size), screen).topLeft();
}

const QColor OgpReplacementFacePickTile::kSelectedBorder = QColor(0x00, 0xE6, 0x4B);
const QColor OgpReplacementFacePickTile::kFocusBorder = QColor(0x5A, 0xA9, 0xFF);

OgpReplacementFacePickTile::OgpReplacementFacePickTile(OgpReplacementFacePickTileInputs inputs, QWidget* parent)
    : QWidget(parent), _inputs(std::move(inputs)), _menu(std::make_unique<AppFlyoutController>()) {
  setCursor(Qt::PointingHandCursor);
  // Reached with Tab only: a click picks the tile without drawing the focus ring over the choice.
  setFocusPolicy(Qt::TabFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kFileNameGap);
  auto* avatar = new FaceBoxAvatarWidget(ogpFaceToFcFace(_inputs.face),
                                         FaceBoxAvatarOptions{kSide, 2 * kSide, kRadius});
  avatar->setFixedSize(kSide, kSide);
  avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The avatar was made without a parent; adding it to the column makes it a child of the tile,
  // which then owns it.
  column->addWidget(avatar);
  // Must be created after the avatar has joined the tile, because later siblings stack on top of
  // earlier ones.
  _square = new TileSquare(*this, this);
  _square->setGeometry(0, 0, kSide, kSide);  // the avatar's place: the column has no margins
  const bool hasPath = _inputs.face.image && !_inputs.face.image->path.isEmpty();
  if (_inputs.showFileName && hasPath) {
    auto* name = new QLabel(lastPathComponent(_inputs.face.image->path));
    name->setObjectName(QStringLiteral("donorFileName"));
    name->setFixedWidth(kSide);
    name->setWordWrap(true);
    // A long name is cut at 26 pixels instead of making its tile ever taller.
    name->setMaximumHeight(2 * 13);
    name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    name->setStyleSheet(QStringLiteral("color: rgba(255,255,255,140); font-size: 9pt; background: transparent;"));
    column->addWidget(name);
  }
  // Only the width is fixed; the height follows the column, so tiles with a file name are taller
  // than those without.
  setFixedWidth(kSide);
}

// The preview window has no parent that would delete it, so it would stay on screen if the tile
// went away while hovered.
OgpReplacementFacePickTile::~OgpReplacementFacePickTile() { _hidePreview(); }

void OgpReplacementFacePickTile::setSelectedDonorFaceId(std::optional<std::int64_t> id) {
  _inputs.selectedDonorFaceId = id;
  _square->update();
}

std::optional<QColor> OgpReplacementFacePickTile::borderColor() const {
  // Hover is tested first, so the chosen donor also turns white under the pointer and gets its
  // green border back on leaving.
  if (_hovered) return QColor(Qt::white);
  if (_inputs.selectedDonorFaceId && *_inputs.selectedDonorFaceId == _inputs.face.id) return kSelectedBorder;
  return std::nullopt;
}

QString OgpReplacementFacePickTile::revealPath() const {
  if (!_inputs.face.image) return {};
  // A missing source path and an empty one are treated alike: both fall back to the photo's own
  // path.
  const QString source = _inputs.face.image->sourcePath.value_or(QString());
  return source.isEmpty() ? _inputs.face.image->path : source;
}

void OgpReplacementFacePickTile::enterEvent(QEnterEvent* event) {
  _hovered = true;
  _square->update();
  _showPreview();
  QWidget::enterEvent(event);
}

void OgpReplacementFacePickTile::leaveEvent(QEvent* event) {
  _hovered = false;
  _square->update();
  _hidePreview();
  QWidget::leaveEvent(event);
}

// Taken, so that the press stays with the tile instead of reaching the flyout's parents.
void OgpReplacementFacePickTile::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void OgpReplacementFacePickTile::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // The menu opens on release, at the pointer's position.
    _showMenu(event->globalPosition().toPoint());
    return;
  }
  // The release must fall inside the tile, so dragging off it before letting go cancels the pick.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _inputs.onTap) {
    _inputs.onTap();
  }
}

void OgpReplacementFacePickTile::keyPressEvent(QKeyEvent* event) {
  // Key_Return is the main key and Key_Enter the one on the keypad. Other keys, or a tile without
  // onTap, go on to the base class.
  const bool pick = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (pick && _inputs.onTap) {
    _inputs.onTap();
    return;
  }
  QWidget::keyPressEvent(event);
}

void OgpReplacementFacePickTile::focusInEvent(QFocusEvent* event) {
  // The ring is drawn by the overlay, so the overlay is what has to be repainted when focus
  // changes.
  _square->update();
  QWidget::focusInEvent(event);
}

void OgpReplacementFacePickTile::focusOutEvent(QFocusEvent* event) {
  _square->update();
  QWidget::focusOutEvent(event);
}

void OgpReplacementFacePickTile::paintEvent(QPaintEvent*) {}

void OgpReplacementFacePickTile::_showMenu(QPoint globalPos) {
  const QString path = revealPath();
  if (path.isEmpty()) return;
  const std::function<void(const QString&)> reveal = _inputs.revealFile;
  // The action holds copies of the callback and the path and does not refer to the tile, so later
  // changes to the inputs do not alter an open menu.
  MenuItem open{QStringLiteral("打开文件所在位置"), {}, {}, false, [reveal, path] {
                  if (reveal) {
                    reveal(path);
                  } else {
                    ViewUtilSystem::revealFile(path);
                  }
                }};
  _menu->showMenu(this, globalPos, {open}, FlyoutOptions{.barrierColor = QColor(0, 0, 0, 26), .dismissWithEsc = true});
}

// The large preview of the face, on a dark rounded panel beside the flyout (or the tile); only for a face with its photo.
void OgpReplacementFacePickTile::_showPreview() {
  // An open preview is kept, so a second enter event does not stack another window on it.
  if (_preview || !_inputs.face.image || _inputs.face.image->path.isEmpty()) return;
  // A window of its own rather than a child, so that it can extend past the flyout's edges.
  auto* panel = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
  panel->setObjectName(QStringLiteral("donorPreviewPopup"));
  // Closing is what frees the panel; nothing else owns it.
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setStyleSheet(QStringLiteral(
      "#donorPreviewPopup { background: #1E1E20; border: 1px solid rgba(255,255,255,26); border-radius: 8px; }"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(6, 6, 6, 8);
  auto* avatar = new FaceBoxAvatarWidget(ogpFaceToFcFace(_inputs.face),
                                         FaceBoxAvatarOptions{kPreviewSide, 2 * kPreviewSide, 6}, {}, panel);
  avatar->setFixedSize(kPreviewSide, kPreviewSide);
  auto* shadow = new QGraphicsDropShadowEffect(avatar);
  shadow->setColor(QColor(0, 0, 0, 89));
  shadow->setBlurRadius(8);
  shadow->setOffset(0, 2);
  avatar->setGraphicsEffect(shadow);
  column->addWidget(avatar);
  // The size must be settled before the move below, which needs it to choose a side.
  panel->adjustSize();
  // The QPointer reads as null once the flyout is gone, and the tile itself then serves as the
  // anchor.
  const QWidget* beside = _inputs.previewBeside ? _inputs.previewBeside.data() : this;
  const QRect besideRect(beside->mapToGlobal(QPoint(0, 0)), beside->size());
  const QScreen* shownOn = screen();
  const QRect screenRect = shownOn ? shownOn->availableGeometry() : besideRect;
  // The horizontal place comes from the flyout, the vertical one from the tile, so the preview
  // lines up with the hovered donor.
  panel->move(ogpDonorPreviewPosition(besideRect, mapToGlobal(QPoint(0, 0)).y(), panel->size(), screenRect, kPreviewGap));
  panel->show();
  _preview = panel;
}

void OgpReplacementFacePickTile::_hidePreview() {
  if (_preview) _preview->close();
  // Deletion on close is deferred, so the pointer is cleared at once; otherwise a quick re-entry
  // would find the old panel and show no new one.
  _preview = nullptr;
}
