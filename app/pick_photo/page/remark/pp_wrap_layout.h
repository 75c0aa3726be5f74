// Lays its widgets out left to right, wrapping onto as many lines as the width needs, a fixed gap apart
// (lines a gap of their own apart when one is given).
#pragma once

#include <QLayout>

#include <vector>

class PpWrapLayout final : public QLayout {
 public:
  explicit PpWrapLayout(int gap, QWidget* parent = nullptr) : PpWrapLayout(gap, gap, parent) {}
  PpWrapLayout(int gap, int lineGap, QWidget* parent) : QLayout(parent), _gap(gap), _lineGap(lineGap) {}
  ~PpWrapLayout() override;

  void addItem(QLayoutItem* item) override { _items.push_back(item); }
  int count() const override { return static_cast<int>(_items.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override { return minimumSize(); }
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return _arrange(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect& rect) override;

 private:
  int _arrange(const QRect& rect, bool place) const;

  int _gap;
  int _lineGap;
  std::vector<QLayoutItem*> _items;
};
