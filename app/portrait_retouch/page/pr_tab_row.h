// A row of equal text tabs, 28 px high. Filled: the selected one white on white at alpha 0.1, the others in
// the secondary colour, lighter when hovered. Outlined: the selected one framed, white at alpha 0.8.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

#include "app_export.h"

enum class PrTabStyle { Filled, Outlined };

class APP_EXPORT PrTabRow : public QWidget {
  Q_OBJECT

 public:
  PrTabRow(QStringList titles, std::function<void(int)> onSelect, PrTabStyle style = PrTabStyle::Filled,
           QWidget* parent = nullptr);
  void setSelected(int index);
  int selected() const { return _selected; }
  QRect tabRect(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int tabAt(QPoint position) const;

  QStringList _titles;
  std::function<void(int)> _onSelect;
  PrTabStyle _style;
  int _selected = 0;
  int _hovered = -1;
};
