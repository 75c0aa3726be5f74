// A black segmented bar of equal segments: the selected one lit, the others in faint text; a segment may
// carry a small red "NEW" badge over its top-right corner. A tap on any segment, selected or not, reports
// its index.
#pragma once

#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "app_export.h"

class APP_EXPORT OgpFlyoutPillBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 32;
  static constexpr int kSegmentHeight = 28;

  OgpFlyoutPillBar(QStringList labels, int selected, std::function<void(int)> onSelect, QSet<int> newBadges = {},
                   QWidget* parent = nullptr);

  void setSelected(int index);
  int selected() const { return _selected; }
  // The segment's area in the bar.
  QRect segmentRect(int index) const;
  QSize sizeHint() const override { return {160, kHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QStringList _labels;
  int _selected = 0;
  std::function<void(int)> _onSelect;
  QSet<int> _newBadges;
};
