// The photos of the enlargement dialog: eight square cells a row, 10 apart, each the photo centre-cropped
// (decoded 400 pixels wide), growing to 103 % while hovered; while removal is allowed a hovered cell shows a
// remove button at its top right. A click on a cell does nothing.
#pragma once

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "app_export.h"

class SingleModelPhotoCell;

class APP_EXPORT SuperResolutionPhotoGrid final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kColumns = 8;
  static constexpr int kSpacing = 10;
  static constexpr int kDecodeWidth = 400;
  static constexpr double kHoverScale = 1.03;

  explicit SuperResolutionPhotoGrid(std::function<void(const QString& path)> onRemove, QWidget* parent = nullptr);

  // Keeps the cells of photos still listed (their decoded image too).
  void setPhotos(const QStringList& photos, bool removable);
  QList<SingleModelPhotoCell*> cells() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int cellSide(int width) const;
  void placeCells();

  std::function<void(const QString&)> _onRemove;
  QStringList _order;
  QHash<QString, QPointer<SingleModelPhotoCell>> _cells;
};
