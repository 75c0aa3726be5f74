#include "group_photo_roster/page/detail/gpr_roster_id_grid.h"

#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "group_photo_roster/service/gpr_roster_id_list.h"

namespace {

constexpr int kColumns = 3;
constexpr int kCellHeight = 108;
constexpr int kAvatarSide = 80;
constexpr int kNameWidth = 72;

QWidget* makeTile(const GprIdImage& image, const std::vector<GprGroupFace>& faces, QWidget* parent) {
  auto* tile = new QWidget(parent);
  tile->setObjectName(QStringLiteral("gprRosterIdTile"));
  tile->setFixedHeight(kCellHeight);
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* avatar = new QLabel(tile);
  avatar->setFixedSize(kAvatarSide, kAvatarSide);
  avatar->setStyleSheet(QStringLiteral("background: rgba(128,128,128,40); border-radius: 40px;"));
  column->addWidget(avatar, 0, Qt::AlignHCenter);
  // The badge sits on the avatar's top-right corner.
  auto* badge = new QLabel(avatar);
  badge->setObjectName(QStringLiteral("seatBadge"));
  if (gprIdImageIsUnmatched(faces, image.id)) {
    badge->setText(QStringLiteral("!"));
    badge->setStyleSheet(QStringLiteral("background: #E74C3C; color: white; border-radius: 8px; padding: 0 5px;"));
  } else if (const std::optional<QString> seat = gprRosterIdSeatBadgeText(faces, image.id)) {
    badge->setText(*seat);
    badge->setStyleSheet(QStringLiteral("background: #333; color: white; border-radius: 8px; padding: 0 5px;"));
  } else {
    badge->hide();
  }
  badge->adjustSize();
  badge->move(kAvatarSide - badge->width(), 0);
  auto* name = new QLabel(tile);
  name->setObjectName(QStringLiteral("name"));
  name->setFixedWidth(kNameWidth);
  name->setAlignment(Qt::AlignCenter);
  QFont font = name->font();
  font.setPixelSize(11);
  name->setFont(font);
  name->setText(name->fontMetrics().elidedText(image.displayName, Qt::ElideRight, kNameWidth));
  column->addWidget(name, 0, Qt::AlignHCenter);
  column->addStretch();
  return tile;
}

}  // namespace

GprRosterIdGrid::GprRosterIdGrid(QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _states = new QStackedWidget(this);
  outer->addWidget(_states);
  _scroll = new QScrollArea(_states);
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _states->addWidget(_scroll);
  _noMatch = new QLabel(_states);
  _noMatch->setAlignment(Qt::AlignCenter);
  _noMatch->setWordWrap(true);
  _states->addWidget(_noMatch);
}

void GprRosterIdGrid::setPhotos(const std::vector<GprIdImage>& shown, const std::vector<GprGroupFace>& faces,
                           const QString& query) {
  const QString keyword = query.trimmed();
  if (shown.empty() && !keyword.isEmpty()) {
    _noMatch->setText(QStringLiteral("没有姓名包含「%1」的人物").arg(keyword));
    _states->setCurrentWidget(_noMatch);
    return;
  }
  _states->setCurrentWidget(_scroll);
  // Rebuilt whole: the list is at most a class's photos.
  _tiles.clear();
  _cells = new QWidget;
  _grid = new QGridLayout(_cells);
  _grid->setContentsMargins(0, 8, 0, 0);
  _grid->setSpacing(0);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    QWidget* tile = makeTile(shown[i], faces, _cells);
    _grid->addWidget(tile, static_cast<int>(i) / kColumns, static_cast<int>(i) % kColumns, Qt::AlignTop | Qt::AlignHCenter);
    _tiles.push_back(tile);
  }
  for (int c = 0; c < kColumns; ++c) _grid->setColumnStretch(c, 1);
  _grid->setRowStretch(_grid->rowCount(), 1);
  _scroll->setWidget(_cells);  // the former cells go with the scroll area's old widget
}
