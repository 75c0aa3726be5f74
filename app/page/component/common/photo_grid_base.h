// What every grid of square tiles on a list view shares: the row whose tile (not the gaps around it) is
// under a point, the hovered row and a preview that opens once the pointer has rested on a tile, and the
// pointer and keys turned into tile clicks, a right click that selects the tile before its menu opens,
// drags, select-all and a click on empty space that clears a selection that click did not change. The
// model, the painting and the layout are the grid's own; it says what its rows are through the overrides.
#pragma once

#include <QListView>
#include <QPoint>
#include <QRect>

#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/menu_entry.h"
#include "utils/app_clock.h"

class APP_EXPORT PhotoGridBase : public QListView {
  Q_OBJECT

 public:
  struct Setup {
    std::shared_ptr<AppClock> clock;  // times the rest before the preview
    qint64 previewDelayMs = 0;
    FlyoutOptions menuOptions;
    // The tile that scrolls under a resting pointer becomes the hovered one.
    bool followPointerOnScroll = true;
  };

  // A completed click on a tile: pressed and released on the same one.
  struct RowClick {
    int row = -1;
    Qt::KeyboardModifiers modifiers;
    QPoint globalPos;
  };

  explicit PhotoGridBase(Setup setup, QWidget* parent = nullptr);
  ~PhotoGridBase() override;

  // The row whose tile holds the point (viewport coordinates); -1 for the gaps and the empty space.
  int rowAt(QPoint viewportPos) const;
  // The tile of a row, in viewport coordinates.
  QRect tileRect(int row) const;
  int hoveredRow() const { return _hoveredRow; }
  std::optional<int> previewedRow() const { return _previewedRow; }
  AppFlyoutController& flyout() { return _flyout; }

 protected:
  // The tile inside a cell: the cell less its share of the gaps.
  virtual QRect tileOfCell(const QRect& cell) const = 0;

  virtual bool hasPreview(int row) const = 0;
  virtual void openPreview(int row) = 0;
  virtual void closePreview() = 0;
  // Runs after the preview of the previous row has closed, before the grid repaints.
  virtual void hoveredRowChanged(int /*row*/) {}

  virtual void clickRow(const RowClick& click) = 0;
  virtual bool isRowSelected(int row) const = 0;
  virtual int selectedRowCount() const = 0;
  virtual void clearSelectedRows() = 0;
  virtual void selectAllRows() = 0;
  virtual bool isSelectAllKey(const QKeyEvent& event) const;

  virtual bool hasRowMenu(int /*row*/) const { return false; }
  // A right click on a tile outside the selection; by default the same as a click.
  virtual void selectRowForMenu(const RowClick& click) { clickRow(click); }
  virtual std::vector<MenuEntry> rowMenu(int /*row*/) { return {}; }

  virtual bool canDragRow(int /*row*/) const { return false; }
  // The pointer moved far enough with the left button down on the row's tile; the preview has closed.
  virtual void dragRow(int /*row*/) {}

  // Closes the preview and forgets the hovered row, as before a new set of rows.
  void forgetHover() { _setHoveredRow(-1); }
  void hidePreview();

  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void _setHoveredRow(int row);
  void _showPreview(int row);
  void _clickBackground();
  void _openRowMenu(const RowClick& click);

  Setup _setup;
  AppFlyoutController _flyout;
  std::unique_ptr<AppTimer> _hoverTimer;
  std::optional<int> _previewedRow;
  int _hoveredRow = -1;
  int _pressedRow = -1;
  QPoint _pressPos;
  int _countAtPress = 0;
};
