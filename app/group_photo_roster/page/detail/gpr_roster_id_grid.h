// The single photos of a roster in three columns of 108-pixel cells, each a name under its avatar with the
// seat badge ("row-position") or the red mark of a photo no group face took; a search nobody passes shows
// "没有姓名包含「keyword」的人物" instead. The avatar shows the person's face with a light ring under the
// pointer; a click on it asks to rename its photo, a secondary click opens the menu "重命名" / "删除" (both
// withheld while the roster is busy); the name under it edits in place.
#pragma once

#include <QScrollArea>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/data/gpr_group_face.h"
#include "group_photo_roster/data/gpr_photo_records.h"

class AppFlyoutController;
class QLabel;
class QStackedWidget;
class QGridLayout;

class APP_EXPORT GprRosterIdGrid : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<bool()> busy;
    std::function<void(const GprIdImage&)> onRename;
    std::function<void(const GprIdImage&)> onDelete;
    std::function<void(std::int64_t photoId, std::optional<QString> name)> onNameSubmitted;
  };

  explicit GprRosterIdGrid(Actions actions, QWidget* parent = nullptr);
  ~GprRosterIdGrid() override;

  // `shown` in grid order; `faces` give the badges and, with the group photo, the avatars of photos cut from it.
  void setPhotos(const std::vector<GprIdImage>& shown, const std::vector<GprGroupFace>& faces,
                 const std::optional<GprGroupImage>& groupImage, const QString& query);

  // The tile of each listed photo, in grid order.
  std::vector<QWidget*> tiles() const { return _tiles; }
  QLabel* noMatchText() const { return _noMatch; }
  // The tile's avatar, where clicks land, and the menu a secondary click opens.
  static QWidget* avatarOf(QWidget* tile);
  AppFlyoutController& tileMenu() const { return *_tileMenu; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _openTileMenu(const GprIdImage& image, QPoint globalPos);

  Actions _actions;
  std::unique_ptr<AppFlyoutController> _tileMenu;
  std::vector<GprIdImage> _shown;
  QStackedWidget* _states = nullptr;
  QScrollArea* _scroll = nullptr;
  QWidget* _cells = nullptr;
  QGridLayout* _grid = nullptr;
  QLabel* _noMatch = nullptr;
  std::vector<QWidget*> _tiles;
};
