// What the face-clustering photo grids share: the list model over the shown photos (optionally after a
// number of leading cells that hold no photo), the list-view settings every grid starts from, and the
// mapping of the keys held during a click or a key press.
#pragma once

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QListView>

#include <cstdint>
#include <functional>
#include <vector>

#include "app_export.h"
#include "data/face/image_model.h"

class APP_EXPORT FcPhotoListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // `leadingRows` cells come before the first photo and hold none.
  explicit FcPhotoListModel(int leadingRows = 0, QObject* parent = nullptr);

  void setImages(std::vector<ImageModel> images);
  const std::vector<ImageModel>& images() const { return _images; }
  // The photo of a cell; none for a leading cell or a row outside the grid.
  const ImageModel* photoAt(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  int _leadingRows;
  std::vector<ImageModel> _images;
};

// What a grid's cell painter asks of its grid.
struct FcPhotoCellProbes {
  std::function<bool(std::int64_t imageId)> isSelected;
  std::function<int()> hoveredRow;  // -1: none
  std::function<double(const QString& path)> imageOpacity;  // none: fully shown
};

// Ctrl, or Cmd, toggles a photo in or out of the selection.
inline bool fcIsMultiSelectKey(Qt::KeyboardModifiers modifiers) {
  return (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
}

// Ctrl+A, or Cmd+A, selects every shown photo.
inline bool fcIsSelectAllKey(const QKeyEvent& event) {
  return event.key() == Qt::Key_A && fcIsMultiSelectKey(event.modifiers());
}

// A wrapping left-to-right list of equal cells with no selection or editing of its own, a transparent
// background and per-pixel scrolling.
void fcSetUpPhotoGridView(QListView& view, QAbstractItemModel& model, QAbstractItemDelegate& delegate);
