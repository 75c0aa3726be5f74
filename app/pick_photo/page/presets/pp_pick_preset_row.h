// One row of the pick preset manager's list: a button across the column with the preset's name (one line,
// cut with an ellipsis) and, for the default preset, "默认" in green. The selected row is tinted green with
// a green border. A left click selects the preset; a right click opens its menu at the pointer: "设为默认"
// for a preset that is not the default, "编辑" always, "删除" when it may be deleted.
#pragma once

#include <QPointer>
#include <QPushButton>

#include <functional>

#include "app_export.h"

class QLabel;
class QMenu;

struct PpPickPresetRowData {
  QString name;
  bool isDefault = false;
  bool selected = false;
  bool deletable = false;  // more than one preset exists and this one is not the default
  std::function<void()> select;
  std::function<void()> makeDefault;
  std::function<void()> remove;
};

class APP_EXPORT PpPickPresetRow : public QPushButton {
  Q_OBJECT

 public:
  explicit PpPickPresetRow(PpPickPresetRowData data, QWidget* parent = nullptr);

  const PpPickPresetRowData& data() const { return _data; }
  QLabel* nameLabel() const { return _name; }
  QLabel* defaultMark() const { return _defaultMark; }  // null for a preset that is not the default
  QMenu* openMenu() const;      // null while no menu is open

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _elideName();

  PpPickPresetRowData _data;
  QLabel* _name = nullptr;
  QLabel* _defaultMark = nullptr;
  QPointer<QMenu> _menu;
};
