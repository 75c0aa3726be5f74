// The narrow tool strip at the edge of the detail page's photo: face work, clone stamp, eraser, blur and,
// when the service configuration offers it, AI repaint. It shows the active tool and reports every click;
// the controller ignores a click on the active tool or on a tool that is not allowed.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "page/component/icon_font/icon_names.h"

class OgpRetouchToolButton;
class QVBoxLayout;

struct OgpRetouchToolPanelInputs {
  OgpRetouchTool tool = OgpRetouchTool::select;
  std::function<void(OgpRetouchTool)> onSelect;
  bool aiInpaintOffered = false;
};

class APP_EXPORT OgpRetouchToolPanel : public QWidget {
  Q_OBJECT

 public:
  explicit OgpRetouchToolPanel(QWidget* parent = nullptr);

  void setInputs(OgpRetouchToolPanelInputs inputs);
  const OgpRetouchToolPanelInputs& inputs() const { return _in; }

  // The tools in strip order with their buttons, for the page's tests and screenshots.
  const std::vector<std::pair<OgpRetouchTool, OgpRetouchToolButton*>>& buttons() const { return _buttons; }
  OgpRetouchToolButton* buttonFor(OgpRetouchTool tool) const;
  int dividerCount() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _rebuild();
  void _addButton(OgpRetouchTool tool, std::optional<IconNames> icon, const QString& tooltip);
  void _addDivider();

  OgpRetouchToolPanelInputs _in;
  bool _builtWithAi = false;
  bool _built = false;
  QVBoxLayout* _column = nullptr;
  std::vector<std::pair<OgpRetouchTool, OgpRetouchToolButton*>> _buttons;
  std::vector<QWidget*> _dividers;
};
