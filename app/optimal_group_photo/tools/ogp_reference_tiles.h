// The reference images of the AI repaint panel: a 56 × 56 thumbnail cropped to fill with a round delete
// button over its top-right corner, and the dashed add tile with a plus sign.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

#include <functional>

#include "app_export.h"
#include "optimal_group_photo/tools/ogp_hover_button.h"

class APP_EXPORT OgpReferenceThumb : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 56;

  OgpReferenceThumb(const QString& path, bool enabled, std::function<void()> onDelete, QWidget* parent = nullptr);

  QAbstractButton* deleteButton() const { return _delete; }
  const QString& path() const { return _path; }
  bool hasPicture() const { return !_picture.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _path;
  QPixmap _picture;
  QAbstractButton* _delete = nullptr;
};

class APP_EXPORT OgpReferenceAddTile : public OgpHoverButton {
  Q_OBJECT

 public:
  explicit OgpReferenceAddTile(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {OgpReferenceThumb::kSide, OgpReferenceThumb::kSide}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};
