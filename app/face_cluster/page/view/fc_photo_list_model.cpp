/*
 * Feeds the photo grids from one vector that is replaced whole, with row numbers shifted by the
 * leading cells, and gives list views their shared settings.
 */
#include "face_cluster/page/view/fc_photo_list_model.h"

FcPhotoListModel::FcPhotoListModel(int leadingRows, QObject* parent)
    : QAbstractListModel(parent), _leadingRows(leadingRows) {}

// The reset makes attached views drop their old indexes. Pointers handed out earlier by photoAt
// point into the old vector and must not be used afterwards.
void FcPhotoListModel::setImages(std::vector<ImageModel> images) {
  beginResetModel();
  _images = std::move(images);
  endResetModel();
}

const ImageModel* FcPhotoListModel::photoAt(int row) const {
  // With one leading row, row 0 gives position -1 and no photo, and row 1 gives the first photo.
  const int position = row - _leadingRows;
  if (position < 0 || position >= static_cast<int>(_images.size())) return nullptr;
  return &_images[static_cast<std::size_t>(position)];
}

// A list has no children, so a valid parent has zero rows.
int FcPhotoListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(_images.size()) + _leadingRows;
}

QVariant FcPhotoListModel::data(const QModelIndex& index, int role) const {
  const ImageModel* photo = photoAt(index.row());
  if (photo == nullptr || role != Qt::DisplayRole) return {};
  return photo->path;
}

void fcSetUpPhotoGridView(QListView& view, QAbstractItemModel& model, QAbstractItemDelegate& delegate) {
  view.setModel(&model);
  view.setItemDelegate(&delegate);
  view.setFlow(QListView::LeftToRight);
  view.setWrapping(true);
  view.setResizeMode(QListView::Adjust);
  view.setUniformItemSizes(true);
  view.setSelectionMode(QAbstractItemView::NoSelection);
  view.setEditTriggers(QAbstractItemView::NoEditTriggers);
  view.setFrameShape(QFrame::NoFrame);
  view.setFocusPolicy(Qt::StrongFocus);
  view.setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}
