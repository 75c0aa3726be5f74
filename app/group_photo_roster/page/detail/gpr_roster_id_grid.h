// The single photos of a roster in three columns of 108-pixel cells, each a name under its avatar with the
// seat badge ("row-position") or the red mark of a photo no group face took; a search nobody passes shows
// "没有姓名包含「keyword」的人物" instead.
#pragma once

#include <QScrollArea>
#include <QString>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/data/gpr_group_face.h"
#include "group_photo_roster/data/gpr_photo_records.h"

class QLabel;
class QStackedWidget;
class QGridLayout;

class APP_EXPORT GprRosterIdGrid : public QWidget {
  Q_OBJECT

 public:
  explicit GprRosterIdGrid(QWidget* parent = nullptr);

  // `shown` in grid order; `faces` give the badges.
  void setPhotos(const std::vector<GprIdImage>& shown, const std::vector<GprGroupFace>& faces, const QString& query);

  // The tile of each listed photo, in grid order.
  std::vector<QWidget*> tiles() const { return _tiles; }
  QLabel* noMatchText() const { return _noMatch; }

 private:
  QStackedWidget* _states = nullptr;
  QScrollArea* _scroll = nullptr;
  QWidget* _cells = nullptr;
  QGridLayout* _grid = nullptr;
  QLabel* _noMatch = nullptr;
  std::vector<QWidget*> _tiles;
};
