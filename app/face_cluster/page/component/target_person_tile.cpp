/*
 * Builds one list tile as a column, with the avatar area on top and at most one line of text or
 * name editing below it. What it shows is fixed at construction from the person and the mode. It
 * changes no data itself: the delete button and a click on a matched tile only emit signals for
 * the owner to act on. Enter and leave keep a hover flag, which paintEvent turns into a frame.
 */
#include "face_cluster/page/component/target_person_tile.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "face_cluster/page/component/fc_dialog_widgets.h"
#include "face_cluster/page/component/target_person_avatar_widget.h"

namespace {
constexpr int kFrameRadius = 10;
}  // namespace

// _person and _mode have to be set before the body runs, because _buildAvatarArea and isClickable
// read them.
FcTargetPersonTile::FcTargetPersonTile(const TargetPersonModel& person, Mode mode, std::unique_ptr<QWidget> nameLine,
                                       FaceBoxAvatarWidget::DimensionsReader readDimensions, QWidget* parent)
    : QFrame(parent), _person(person), _mode(mode) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(6);
  column->addWidget(_buildAvatarArea(std::move(readDimensions)), 0, Qt::AlignHCenter);
  if (_mode.clustered && _person.clusterId) {
    // A clustered, matched person needs a non-null name line, as it is used at once. Ownership
    // passes from the unique_ptr to the Qt parent; in the other cases an unused widget is
    // destroyed with the unique_ptr.
    _nameLine = nameLine.release();
    _nameLine->setParent(this);
    column->addWidget(_nameLine);
  } else if (_mode.clustered) {
    _unmatched = fc_dialog_widgets::secondaryLabel(QStringLiteral("未匹配"), this, 11);
    _unmatched->setAlignment(Qt::AlignCenter);
    column->addWidget(_unmatched);
  }
  column->addStretch(1);
  if (isClickable()) setCursor(Qt::PointingHandCursor);
}

QWidget* FcTargetPersonTile::_buildAvatarArea(FaceBoxAvatarWidget::DimensionsReader readDimensions) {
  auto* area = new QWidget(this);
  auto* stack = new QGridLayout(area);
  stack->setContentsMargins(0, 0, 0, 0);
  // Avatar, button and badge share grid cell 0,0. The avatar is created first, so the later ones
  // lie above it.
  stack->addWidget(new TargetPersonAvatarWidget(_person, kAvatarSize, kMinDecodeWidth, std::move(readDimensions), area),
                   0, 0);
  if (_mode.editable) {
    _delete = new QToolButton(area);
    _delete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    _delete->setAccessibleName(QStringLiteral("删除"));
    _delete->setCursor(Qt::PointingHandCursor);
    _delete->setFixedSize(24, 24);
    _delete->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,140); color: white; border: none; "
                                          "border-radius: 12px; }"));
    connect(_delete, &QToolButton::clicked, this, &FcTargetPersonTile::deleteRequested);
    stack->addWidget(_delete, 0, 0, Qt::AlignTop | Qt::AlignRight);
  }
  if (_mode.clustered) {
    _badge = new QLabel(QStringLiteral("%1 张照片").arg(_person.matchedImageCount), area);
    _badge->setStyleSheet(QStringLiteral("background: rgba(0,0,0,160); color: white; font-size: 10px; "
                                         "border-radius: 8px; padding: 2px 6px; margin: 4px;"));
    stack->addWidget(_badge, 0, 0, Qt::AlignTop | Qt::AlignRight);
  }
  return area;
}

bool FcTargetPersonTile::isClickable() const { return _mode.clustered && _person.clusterId.has_value(); }

void FcTargetPersonTile::enterEvent(QEnterEvent* event) {
  _hovered = true;
  update();
  QFrame::enterEvent(event);
}

void FcTargetPersonTile::leaveEvent(QEvent* event) {
  _hovered = false;
  update();
  QFrame::leaveEvent(event);
}

void FcTargetPersonTile::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the tile does not count, so a press can be dragged off to drop it.
  if (isClickable() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Q_EMIT clicked();
    return;
  }
  QFrame::mouseReleaseEvent(event);
}

void FcTargetPersonTile::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (!_hovered || !isClickable()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor frame = QColor::fromRgba(app_style::kAccentGreen);
  frame.setAlphaF(0.5);
  painter.setPen(QPen(frame, 2));
  // A pen of width 2 reaches 1 beyond its path on each side, hence the inset: in a tile 148 wide
  // the path runs from 1 to 147 and the stroke fills 0 to 148.
  painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kFrameRadius, kFrameRadius);
}
