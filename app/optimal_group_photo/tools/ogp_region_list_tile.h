// One line of the protection panel's list: the region's shape in teal, "#" and its position, its size in
// preview pixels as width×height, and a delete button, red under the pointer.
#pragma once

#include <QWidget>

#include <functional>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"

class OgpHoverButton;
class QLabel;

// The rounded width and height joined by "×".
APP_EXPORT QString ogpRegionSizeText(const QRectF& rect);

class APP_EXPORT OgpRegionListTile : public QWidget {
  Q_OBJECT

 public:
  OgpRegionListTile(const OgpEraserProtectionRegion& region, int number, std::function<void()> onDelete,
                    QWidget* parent = nullptr);

  QLabel* numberLabel() const { return _number; }
  QLabel* sizeLabel() const { return _size; }
  OgpHoverButton* deleteButton() const { return _delete; }

 private:
  QLabel* _number = nullptr;
  QLabel* _size = nullptr;
  OgpHoverButton* _delete = nullptr;
};
