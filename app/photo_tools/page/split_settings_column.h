// The image split dialog's settings column: the three mode tabs, then in the strip modes the equal/precise
// choice with its count cards and stepper or its pixels-per-piece entry, in the grid mode its preset cards
// and row and column spinners; the export button at its foot. It shows its controller on every change and
// takes no input while an export runs.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <array>
#include <functional>

#include "app_export.h"
#include "photo_tools/controller/image_split_tool_controller.h"
#include "utils/detached_tasks.h"

class PtBusyButton;
class PtSplitOptionCard;
class QStackedWidget;

// A value between a minus and a plus button ("4 张"), or beside an up and a down arrow ("2 行").
struct PtSplitCounter {
  QWidget* widget = nullptr;
  QLabel* value = nullptr;
  QPushButton* less = nullptr;
  QPushButton* more = nullptr;
};

class APP_EXPORT PtSplitSettingsColumn : public QWidget {
  Q_OBJECT

 public:
  explicit PtSplitSettingsColumn(PtImageSplitToolController& controller, QWidget* parent = nullptr);

  void refresh();

  QPushButton* tab(PtSplitAxisMode mode) const { return _tabs[std::size_t(mode)]; }
  QRadioButton* equalRadio() const { return _equal; }
  QRadioButton* preciseRadio() const { return _precise; }
  // The count cards 2, 3 and 4 and the grid cards 4, 6 and 9, in that order.
  PtSplitOptionCard* countCard(int at) const { return _countCards[std::size_t(at)]; }
  PtSplitOptionCard* gridCard(int at) const { return _gridCards[std::size_t(at)]; }
  const PtSplitCounter& stepper() const { return _stepper; }
  const PtSplitCounter& rowsSpinner() const { return _rows; }
  const PtSplitCounter& colsSpinner() const { return _cols; }
  QLineEdit* preciseEntry() const { return _entry; }
  // Under the entry while dragged guides, not the entry's value, give the pieces.
  QLabel* preciseMovedNote() const { return _movedNote; }
  QWidget* equalSection() const { return _equalSection; }
  QWidget* preciseSection() const { return _preciseSection; }
  QWidget* gridBody() const { return _gridBody; }
  PtBusyButton* exportButton() const { return _export; }

 private:
  QWidget* buildTabs();
  QWidget* buildStripBody();
  QWidget* buildGridBody();
  void change(const std::function<void(PtSplitSettings&)>& edit);

  PtImageSplitToolController& _controller;
  DetachedTasks _tasks;
  std::array<QPushButton*, 3> _tabs{};
  QRadioButton* _equal = nullptr;
  QRadioButton* _precise = nullptr;
  QWidget* _equalSection = nullptr;
  QWidget* _preciseSection = nullptr;
  QWidget* _stripBody = nullptr;
  QWidget* _gridBody = nullptr;
  std::array<PtSplitOptionCard*, 3> _countCards{};
  std::array<PtSplitOptionCard*, 3> _gridCards{};
  PtSplitCounter _stepper;
  PtSplitCounter _rows;
  PtSplitCounter _cols;
  QLineEdit* _entry = nullptr;
  QLabel* _movedNote = nullptr;
  PtBusyButton* _export = nullptr;
};
