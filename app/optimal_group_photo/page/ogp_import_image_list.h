// The scrolling list of the import dialog: one tile per photo, in order. It is as tall as its rows up to a
// maximum, then scrolls with a scroll bar of its own whose thumb stays visible.
#pragma once

#include <QScrollArea>

#include <vector>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_import_progress_controller.h"

class OgpImportProgressItemTile;
class QVBoxLayout;

class APP_EXPORT OgpImportImageList : public QScrollArea {
  Q_OBJECT

 public:
  explicit OgpImportImageList(int maximumListHeight, QWidget* parent = nullptr);

  // Rows are made once per photo; a changed item only updates its row. Progress events arrive for one photo
  // at a time, many a second.
  void setItems(const std::vector<OgpImportImageItem>& items);
  int rowCount() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr int kRowGap = 18;
  static constexpr int kMinimumThumbLength = 18;

 private:
  QWidget* _content = nullptr;
  QVBoxLayout* _rows = nullptr;
  std::vector<OgpImportImageItem> _shown;
  std::vector<OgpImportProgressItemTile*> _tiles;
  int _maximumListHeight;
};
