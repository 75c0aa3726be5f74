// A photo of a single-model page's list: the photo centre-cropped (decoded at a given width), optionally
// growing while hovered, a remove button at its top right while hovered and removal is allowed, a green
// outline while selected, and a click handed to the page.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "app_export.h"

class QPushButton;
class QVariantAnimation;

struct SingleModelPhotoCellOptions {
  int decodeWidth = 400;
  double hoverScale = 1.0;  // 1.03: grows to 103 % while hovered
  std::function<void(const QString& path)> onRemove;
  std::function<void(const QString& path)> onClick;  // none: a click does nothing
};

class APP_EXPORT SingleModelPhotoCell final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHoverMs = 100;
  static constexpr int kOutlineWidth = 2;

  SingleModelPhotoCell(QString path, SingleModelPhotoCellOptions options, QWidget* parent);

  const QString& path() const { return _path; }
  void setRemovable(bool removable);
  void setSelected(bool selected);
  bool isSelected() const { return _selected; }
  QPushButton* removeButton() const { return _remove; }
  QWidget* image() const { return _image; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void setHovered(bool hovered);
  void placeChildren();

  QString _path;
  SingleModelPhotoCellOptions _options;
  QWidget* _image = nullptr;
  QPushButton* _remove = nullptr;
  QVariantAnimation* _grow = nullptr;
  double _scale = 1.0;
  bool _hovered = false;
  bool _removable = true;
  bool _selected = false;
};
