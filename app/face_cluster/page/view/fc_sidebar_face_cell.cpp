/*
 * Builds one face cell of the photo sidebar and paints the faint icon of its empty states. The
 * constructor stacks the avatar and the name line in a layout, while the badge is placed by hand
 * so that it can overlap the avatar. A click is split over two handlers: the press records that it
 * may become a tap, and the release decides and calls the callback.
 */
#include "face_cluster/page/view/fc_sidebar_face_cell.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int kBadgeOverlap = 5;
constexpr int kBadgeHeight = 16;

// The badge belongs to no layout, so adjustSize has to give it its final width here; the cell's
// constructor reads that width to centre it.
QLabel* makeBadge(const FcSidebarFaceBadge& badge, QWidget* parent) {
  QLabel* label = fcSidebarLabel(badge.text, 10, QStringLiteral("black"), QFont::Normal, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setFixedHeight(kBadgeHeight);
  label->setContentsMargins(6, 0, 6, 0);
  // This replaces the style sheet set by fcSidebarLabel, so the text colour is repeated. The
  // radius is half the height of 16, which gives round ends, and the HexArgb form keeps the
  // background's alpha.
  label->setStyleSheet(QStringLiteral("color: black; border-radius: 8px; background: %1;")
                           .arg(QColor::fromRgba(badge.background).name(QColor::HexArgb)));
  label->adjustSize();
  return label;
}

}  // namespace

QLabel* fcSidebarLabel(const QString& text, int pixelSize, const QString& colour, QFont::Weight weight,
                       QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
  return label;
}

FcSidebarFaceCell::FcSidebarFaceCell(FaceModel face, int avatarSize, std::unique_ptr<QWidget> nameLine,
                                     FaceBoxAvatarWidget::DimensionsReader readDimensions,
                                     std::optional<FcSidebarFaceBadge> badge, std::function<void()> onTap,
                                     QWidget* parent)
    : QWidget(parent), _face(std::move(face)), _onTap(std::move(onTap)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kNameGap);
  const FaceBoxAvatarOptions options{static_cast<double>(avatarSize), kMinDecodeWidth, std::nullopt};
  // The avatar is built from the member, since the constructor's `face` has already been moved
  // from.
  _avatar = new FaceBoxAvatarWidget(_face, options, std::move(readDimensions), this);
  _avatar->setFixedSize(avatarSize, avatarSize);
  layout->addWidget(_avatar, 0, Qt::AlignHCenter);
  // Ownership passes from the unique_ptr to the Qt parent on the next line. The name line must not
  // be null, as it is used without a check.
  _nameLine = nameLine.release();
  _nameLine->setParent(this);
  _nameLine->setFixedWidth(avatarSize);
  layout->addWidget(_nameLine, 0, Qt::AlignHCenter);
  if (badge) {
    // Over the avatar's lower edge, centred; placed once the avatar has its place.
    _badge = makeBadge(*badge, this);
    _badge->raise();
    // For an avatar of 60 and a badge 30 wide, left is 15 and top is 60 - 16 + 5 = 49. The badge
    // then ends 5 below the avatar, halfway into the name gap of 10. A badge wider than the avatar
    // starts at 0.
    const int left = (avatarSize - _badge->width()) / 2;
    _badge->move(std::max(0, left), avatarSize - kBadgeHeight + kBadgeOverlap);
  }
  if (_onTap) setCursor(Qt::PointingHandCursor);
}

QString FcSidebarFaceCell::badgeText() const { return _badge != nullptr ? _badge->text() : QString(); }

void FcSidebarFaceCell::mousePressEvent(QMouseEvent* event) {
  _pressed = _onTap && event->button() == Qt::LeftButton;
  QWidget::mousePressEvent(event);
}

void FcSidebarFaceCell::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the cell cancels the tap.
  const bool tapped = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  _pressed = false;
  QWidget::mouseReleaseEvent(event);
  // The callback comes last, after the press state is cleared and the base class has run, so this
  // handler touches no member once it returns.
  if (tapped) _onTap();
}

FcSidebarPhotoIcon::FcSidebarPhotoIcon(bool stacked, QWidget* parent) : QWidget(parent), _stacked(stacked) {
  setFixedSize(kSize, kSize);
}

void FcSidebarPhotoIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour(255, 255, 255, 77);
  painter.setPen(QPen(colour, 3));
  painter.setBrush(Qt::NoBrush);
  QRectF frame(6, 12, 44, 36);
  // The rear photo is drawn first from a shifted copy, then the front frame itself moves down by
  // 2. The hill and the sun are measured from the frame, so they follow it.
  if (_stacked) {
    painter.drawRoundedRect(frame.translated(8, -8), 4, 4);
    frame.translate(0, 2);
  }
  painter.drawRoundedRect(frame, 4, 4);
  // A hill and a sun inside the frame.
  QPainterPath hill;
  hill.moveTo(frame.left() + 4, frame.bottom() - 4);
  hill.lineTo(frame.left() + 17, frame.top() + 17);
  hill.lineTo(frame.left() + 27, frame.bottom() - 10);
  hill.lineTo(frame.left() + 32, frame.bottom() - 14);
  hill.lineTo(frame.right() - 4, frame.bottom() - 4);
  painter.drawPath(hill);
  painter.drawEllipse(QPointF(frame.right() - 10, frame.top() + 10), 3.5, 3.5);
}
