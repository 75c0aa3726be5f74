// The floating panel of the eraser's protection regions: the title, the two shape toggles, a hint and,
// when regions exist, their numbered list (scrolling beyond 132 pixels) with delete buttons.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"

class OgpRegionListTile;
class OgpShapeToggleButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

struct OgpEraserProtectionPanelInputs {
  std::optional<OgpEraserProtectionShape> shape;
  std::vector<OgpEraserProtectionRegion> regions;
  std::function<void(std::optional<OgpEraserProtectionShape>)> onShape;
  std::function<void(std::int64_t regionId)> onRemove;
};

// "拖动标记保护区域，右键取消" while a shape is chosen, "涂抹时保护区内无效" with regions, else
// "选择形状后拖动添加保护区域".
APP_EXPORT QString ogpProtectionHint(bool shapeChosen, bool hasRegions);

class APP_EXPORT OgpEraserProtectionPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 232;
  static constexpr int kListMaxHeight = 132;

  explicit OgpEraserProtectionPanel(QWidget* parent = nullptr);

  void setInputs(OgpEraserProtectionPanelInputs inputs);
  OgpShapeToggleButton* rectButton() const { return _rectButton; }
  OgpShapeToggleButton* ellipseButton() const { return _ellipseButton; }
  QLabel* hint() const { return _hint; }
  QLabel* countLabel() const { return _count; }
  QScrollArea* list() const { return _list; }
  const std::vector<OgpRegionListTile*>& tiles() const { return _tiles; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _toggleShape(OgpEraserProtectionShape shape);
  void _rebuildList();

  OgpEraserProtectionPanelInputs _in;
  OgpShapeToggleButton* _rectButton = nullptr;
  OgpShapeToggleButton* _ellipseButton = nullptr;
  QLabel* _hint = nullptr;
  QWidget* _listDivider = nullptr;
  QLabel* _count = nullptr;
  QScrollArea* _list = nullptr;
  QVBoxLayout* _listColumn = nullptr;
  std::vector<OgpRegionListTile*> _tiles;
};
