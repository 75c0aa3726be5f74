// A flat segmented control of three cells, one selected, for settings with three levels or modes. It keeps
// no selection of its own: the host stores the pressed index and sets it back.
#pragma once

#include <QStringList>
#include <QWidget>

#include <array>

#include "app_export.h"

class QAbstractButton;

class APP_EXPORT FlatTripleSwitch : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCellHeight = 30;
  static constexpr int kCellWidth = 56;
  static constexpr int kGap = 2;

  // Uses the first three labels. An index outside 0..2 selects no cell. With `expand` the cells share
  // the available width equally, else each is 56 wide.
  FlatTripleSwitch(const QStringList& labels, int selectedIndex, bool enabled = true, bool expand = false,
                   QWidget* parent = nullptr);

  void setSelectedIndex(int index);
  int selectedIndex() const { return _selected; }
  // Disabled: drawn at 42 % opacity and deaf to the pointer.
  void setSwitchEnabled(bool enabled);
  bool isSwitchEnabled() const { return _enabled; }
  QAbstractButton* cell(int index) const { return _cells.at(static_cast<size_t>(index)); }

 Q_SIGNALS:
  // Also when the pressed cell is already selected.
  void cellPressed(int index);

 private:
  std::array<QAbstractButton*, 3> _cells{};
  int _selected = -1;
  bool _enabled = true;
};
