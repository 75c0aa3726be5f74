// A filter chip of the template dialog: a pill with its label, accent green border and text on a faint green
// fill while selected, a faint white border and light text otherwise, lighter while hovered. A left click
// runs its tap; a chip with a menu opens it at the pointer on a right click.
#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

#include "app_export.h"
#include "pick_photo/page/package/pp_hover_tap_widget.h"
#include "pick_photo/page/settings/pp_action_menu.h"

class QMenu;

class APP_EXPORT PpTemplateChip : public PpHoverTapWidget {
  Q_OBJECT

 public:
  PpTemplateChip(const QString& label, bool selected, std::function<void()> onTap,
                 std::vector<PpMenuAction> menu = {}, QWidget* parent = nullptr);

  QString label() const { return _label; }
  bool isSelected() const { return _selected; }
  bool hasMenu() const { return !_menu.empty(); }
  QMenu* openMenu() const;  // null unless open
  QSize sizeHint() const override;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _label;
  bool _selected;
  std::vector<PpMenuAction> _menu;
  QPointer<QMenu> _open;
};
