// The home rail's scroll area on a window too short for all its entries: it never shows an entry cut in
// half. An entry that the viewport's top or bottom edge would cut is left out of the drawn band (a mask),
// and a wheel notch scrolls to the next entry's top, so the entry at the top is whole and the scroll bar
// tells that more lie beyond.
#pragma once

#include <QScrollArea>

#include <vector>

#include "app_export.h"

class APP_EXPORT RailScrollArea : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kWheelNotch = 120;  // angle delta of one wheel notch

  explicit RailScrollArea(QWidget* parent = nullptr);

  // The entries, in order from top to bottom, children of the scrolled widget; `stopAt` those of them a
  // wheel notch brings to the top (a divider is no place to stop), with `topGap` kept above.
  void setEntries(std::vector<QWidget*> entries, std::vector<QWidget*> stopAt, int topGap);
  // The entries drawn now, each whole inside the viewport.
  std::vector<QWidget*> shownEntries() const;
  // Scroll positions at which an entry starts the view, and the end; ascending.
  std::vector<int> stops() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  QRect entryInViewport(const QWidget* entry) const;
  void updateMask();

  std::vector<QWidget*> _entries;
  std::vector<QWidget*> _stopAt;
  int _topGap = 0;
  int _wheelRest = 0;  // wheel turns not yet a whole notch
};
