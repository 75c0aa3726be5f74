// The photo grid of an open smart pick project, square cells or a masonry of columns: a virtual list of the photos the controller's
// filter lets through, n columns of the width that the window and the target cell width give, 10 px free
// around and between the cells. Only the cells on screen are painted and ask for their thumbnail (decoded
// at 1200 px wide through the image cache; a camera RAW file shows the JPEG preview embedded in it). A right click on a cell opens its mark menu at the pointer, the
// "more" button the same menu under the button. In the masonry each tile is as high as the stored
// dimensions make it (square without them) and goes into the shortest column, the leftmost of equals; a primary click elsewhere does nothing. Resting the pointer
// on a cell for 500 ms shows the whole photo on a white card, or for a photo the analysis could not read a
// tooltip with the reason. At each of the controller's notices it takes
// the changed photos in place, and rebuilds when other photos are shown or a tile's size changes.
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "page/component/common/fc_photo_hover_preview.h"
#include "page/component/common/photo_grid_base.h"
#include "smart_pick/page/grid/sp_cell_faces.h"
#include "smart_pick/page/grid/sp_cell_pictures.h"
#include "smart_pick/page/grid/sp_cell_texts.h"
#include "smart_pick/data/sp_project.h"
#include "utils/detached_tasks.h"

class DecodedImageCache;
class QScrollBar;
class SpProjectDetailController;

class APP_EXPORT SpPhotoGridView : public PhotoGridBase {
  Q_OBJECT

 public:
  static constexpr int kGap = 10;
  static constexpr int kMoreSide = 18;
  static constexpr int kThumbnailDecodeWidth = 1200;
  static constexpr qint64 kPreviewDelayMs = 500;

  // The JPEG preview embedded in a camera RAW file; throws when there is none.
  using ExtractRawPreview = std::function<QCoro::Task<QByteArray>(QString path)>;

  // Without `extractRawPreview` camera RAW cells show the unreadable-photo placeholder.
  SpPhotoGridView(SpProjectDetailController& controller, DecodedImageCache& images, std::shared_ptr<AppClock> clock,
                  ExtractRawPreview extractRawPreview = {}, QWidget* parent = nullptr);
  ~SpPhotoGridView() override;

  const std::vector<SpImage>& photos() const { return _photos; }
  int columnCount() const { return _columns; }
  // The "more" button of a row's cell, in viewport coordinates.
  QRect moreButtonRect(int row) const;
  FcPhotoHoverPreview& hoverPreview() { return _preview; }
  bool masonry() const { return _masonry; }
  // The cells' pictures asked for and not made yet.
  int cellPicturesInFlight() const { return _pictures.inFlight(); }
  // The cells' pictures kept dressed in their faces.
  int dressedCellPictures() const { return _faces.count(); }
  void doItemsLayout() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The pointer leaving the cells' area for the margin around it ends the hover as well.
  bool viewportEvent(QEvent* event) override;
  // The masonry scrolls as far as its longest column, not as far as the list's own row layout would.
  void updateGeometries() override;

  // The viewport starts one pixel short of the left gap: a row that fills the width exactly would wrap.
  QRect tileOfCell(const QRect& cell) const override { return cell.adjusted(1, 0, 1 - kGap, -kGap); }
  bool hasPreview(int row) const override { return row >= 0 && row < static_cast<int>(_photos.size()); }
  void openPreview(int row) override;
  void closePreview() override;
  void clickRow(const RowClick& click) override;
  bool isRowSelected(int) const override { return false; }
  int selectedRowCount() const override { return 0; }
  void clearSelectedRows() override {}
  void selectAllRows() override {}
  bool hasRowMenu(int row) const override { return row >= 0 && row < static_cast<int>(_photos.size()); }
  void selectRowForMenu(const RowClick&) override {}
  std::vector<MenuEntry> rowMenu(int row) override;

 private:
  class Model;
  class Delegate;

  void _reload();
  // With the same photos in the same places (the same ids, and in the masonry the same dimensions), takes the
  // changed rows in place of a reset and relayout; false otherwise.
  bool _updateRowsInPlace(const std::vector<SpImage>& shown);
  void _relayout();
  // The tile of a row: square, or in the masonry as high as its stored dimensions make it.
  QSize _cellSize(int row) const;
  // The thumbnail of a photo as far as it is known: none while it is still read; `unreadable` when it
  // cannot be.
  std::optional<QImage> _thumbnail(const QString& path, bool& unreadable);
  QCoro::Task<> _readRawPreview(QString path);

  QPointer<SpProjectDetailController> _controller;
  DecodedImageCache& _images;
  SpCellPictures _pictures;  // the thumbnails at their cells' size
  SpCellFaces _faces;        // the pictures dressed in their cells' faces
  SpCellTexts _texts;        // the cells' lines laid out
  std::vector<SpImage> _photos;
  std::unique_ptr<Model> _model;
  std::unique_ptr<Delegate> _delegate;
  DetachedTasks _writes;
  FcPhotoHoverPreview _preview;
  QString _previewedPath;
  bool _reasonShown = false;  // the rest on a cell showed an unreadable photo's reason
  ExtractRawPreview _extractRawPreview;
  QHash<QString, QImage> _rawPreviews;  // a null image: no preview could be read
  QSet<QString> _rawPending;
  QScrollBar* _overlayBar = nullptr;
  int _columns = 1;
  int _cellWidth = 1;
  bool _masonry = false;
  int _masonryHeight = 0;  // the longest column with its gaps
};
