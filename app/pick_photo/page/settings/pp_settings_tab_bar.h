// The three-tab header of the project settings and the pick preset manager: "基础设置", "安全设置" and
// "套餐设置", 20 apart, each its label over a 2-high bottom border, the selected one in green at weight 600
// with a green border, the others white at 55 % with none. A tap reports the tab, also the selected one;
// the owner sets the selection.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "app_export.h"

class QPushButton;

class APP_EXPORT PpSettingsTabBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kSelectedColour = 0xFF00E64B;

  PpSettingsTabBar(int selectedIndex, std::function<void(int)> onTap, QWidget* parent = nullptr);

  void setSelectedIndex(int index);
  int selectedIndex() const { return _selected; }
  QPushButton* tab(int index) const { return _tabs.at(static_cast<std::size_t>(index)); }

 private:
  void _style();

  int _selected;
  std::function<void(int)> _onTap;
  std::vector<QPushButton*> _tabs;
};
