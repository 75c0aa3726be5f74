/*
 * Turns a list of photos into a grid of tiles and routes releases on their avatars to the caller's
 * handlers. Each setPhotos call either switches the stack to the no-match label or builds a new
 * set of tiles and keeps a copy of the photos. An avatar carries its photo's index as a property,
 * so a single event filter on the grid can find the record behind a release. From there the left
 * button leads to the rename handler and the right button to a menu whose items pick their handler
 * when pressed.
 */
#include "group_photo_roster/page/detail/gpr_roster_id_grid.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "group_photo_roster/page/detail/editable_gpr_id_name_widget.h"
#include "group_photo_roster/page/detail/gpr_roster_id_avatar.h"
#include "group_photo_roster/service/gpr_roster_id_list.h"
#include "page/component/common/app_flyout_controller.h"

namespace {

constexpr int kColumns = 3;
// Fits the 80-pixel avatar, the spacing of 2 and a 22-pixel name: 104 in all, with 4 left over at
// the tile's foot.
constexpr int kCellHeight = 108;
constexpr int kNameWidth = 72;
constexpr int kNameFontPixels = 11;
constexpr int kNameHeight = 22;

QWidget* makeTile(const GprIdImage& image, const std::vector<GprGroupFace>& faces,
                  const std::optional<GprGroupImage>& groupImage, const GprRosterIdGrid::Actions& actions,
                  QWidget* parent) {
  auto* tile = new QWidget(parent);
  tile->setObjectName(QStringLiteral("gprRosterIdTile"));
  tile->setFixedHeight(kCellHeight);
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* avatar = new GprRosterIdAvatar(gprRosterIdAvatarFace(image, faces, groupImage), tile);
  column->addWidget(avatar, 0, Qt::AlignHCenter);
  // The badge sits on the avatar's top-right corner.
  auto* badge = new QLabel(avatar);
  badge->setObjectName(QStringLiteral("seatBadge"));
  // The unmatched mark is tested first and so wins over a seat; a photo with neither keeps the
  // label, but hidden.
  if (gprIdImageIsUnmatched(faces, image.id)) {
    badge->setText(QStringLiteral("!"));
    badge->setStyleSheet(QStringLiteral("background: #E74C3C; color: white; border-radius: 8px; padding: 0 5px;"));
  } else if (const std::optional<QString> seat = gprRosterIdSeatBadgeText(faces, image.id)) {
    badge->setText(*seat);
    badge->setStyleSheet(QStringLiteral("background: #333; color: white; border-radius: 8px; padding: 0 5px;"));
  } else {
    badge->hide();
  }
  // Measured only after text and padding are set, as both decide the width: a badge 20 pixels wide
  // lands at x = 60, its right edge on the area's 80.
  badge->adjustSize();
  badge->move(GprRosterIdAvatar::kSide - badge->width(), 0);
  badge->raise();
  auto* name = new EditableGprIdNameWidget(image.id, image.displayName, actions.onNameSubmitted, kNameFontPixels,
                                           kNameHeight, tile);
  name->setObjectName(QStringLiteral("name"));
  name->setFixedWidth(kNameWidth);
  column->addWidget(name, 0, Qt::AlignHCenter);
  column->addStretch();
  return tile;
}

}  // namespace

GprRosterIdGrid::GprRosterIdGrid(Actions actions, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)), _tileMenu(std::make_unique<AppFlyoutController>()) {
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

// A query of blanks does not count as a search, so an empty list then gives an empty grid and not
// the message.
void GprRosterIdGrid::setPhotos(const std::vector<GprIdImage>& shown, const std::vector<GprGroupFace>& faces,
                                const std::optional<GprGroupImage>& groupImage, const QString& query) {
  const QString keyword = query.trimmed();
  if (shown.empty() && !keyword.isEmpty()) {
    _noMatch->setText(QStringLiteral("没有姓名包含「%1」的人物").arg(keyword));
    _states->setCurrentWidget(_noMatch);
    return;
  }
  _states->setCurrentWidget(_scroll);
  // Rebuilt whole: the list is at most a class's photos.
  _tiles.clear();
  // The avatars made below store indexes into this copy, so it has to be replaced together with
  // the tiles.
  _shown = shown;
  _cells = new QWidget;
  _grid = new QGridLayout(_cells);
  _grid->setContentsMargins(0, 8, 0, 0);
  _grid->setSpacing(0);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    QWidget* tile = makeTile(shown[i], faces, groupImage, _actions, _cells);
    avatarOf(tile)->installEventFilter(this);
    avatarOf(tile)->setProperty("gprTileIndex", static_cast<int>(i));
    // Filled row by row: index 4 goes to row 1, column 1.
    _grid->addWidget(tile, static_cast<int>(i) / kColumns, static_cast<int>(i) % kColumns, Qt::AlignTop | Qt::AlignHCenter);
    _tiles.push_back(tile);
  }
  for (int c = 0; c < kColumns; ++c) _grid->setColumnStretch(c, 1);
  // The row after the last tile takes the spare height and keeps the tiles at the top: seven
  // photos fill rows 0 to 2, and row 3 stretches.
  _grid->setRowStretch(_grid->rowCount(), 1);
  _scroll->setWidget(_cells);  // the former cells go with the scroll area's old widget
}

// Closes an open menu while the controller still exists. The body belongs here because the header
// only forward-declares the controller that the unique_ptr deletes.
GprRosterIdGrid::~GprRosterIdGrid() { _tileMenu->dismissIfOpen(); }

QWidget* GprRosterIdGrid::avatarOf(QWidget* tile) { return tile->findChild<GprRosterIdAvatar*>(QStringLiteral("avatar")); }

bool GprRosterIdGrid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonRelease) return QWidget::eventFilter(watched, event);
  const QVariant index = watched->property("gprTileIndex");
  // A widget without the property, or an index beyond the present list, is left to its ordinary
  // handling.
  if (!index.isValid() || index.toInt() >= static_cast<int>(_shown.size())) return false;
  if (_actions.busy && _actions.busy()) return true;  // withheld while the roster is busy
  const GprIdImage image = _shown[static_cast<std::size_t>(index.toInt())];  // the handlers may rebuild the grid
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() == Qt::LeftButton) {
    if (_actions.onRename) _actions.onRename(image);
  } else if (mouse->button() == Qt::RightButton) {
    _openTileMenu(image, mouse->globalPosition().toPoint());
  }
  return true;
}

// The items hold a guarded pointer and their own copy of the photo, so a press after the grid is
// gone does nothing, and a rebuild while the menu is open does not change which photo is meant.
void GprRosterIdGrid::_openTileMenu(const GprIdImage& image, QPoint globalPos) {
  const QPointer<GprRosterIdGrid> self(this);
  const auto item = [self, image](const QString& text, std::function<void(const GprIdImage&)> Actions::*action) {
    return MenuItem{.text = text, .leading = {}, .trailing = {}, .selected = false, .onPressed = [self, image, action] {
                      if (!self) return;
                      self->_tileMenu->dismissIfOpen();
                      if (const auto& handler = self->_actions.*action) handler(image);
                    }};
  };
  _tileMenu->showMenu(this, globalPos,
                      {item(QStringLiteral("重命名"), &Actions::onRename), item(QStringLiteral("删除"), &Actions::onDelete)},
                      FlyoutOptions{.barrierColor = std::nullopt, .dismissWithEsc = true});
}
