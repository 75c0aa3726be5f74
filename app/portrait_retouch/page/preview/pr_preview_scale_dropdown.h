// The preview toolbar's zoom menu: a button with the current zoom ("25%") and a chevron; a click opens
// the zoom entries below it, aligned to its left edge (its right edge in right-to-left layouts), without a
// barrier. Choosing an entry closes the menu and reports its key: 0 for fit, else the percentage.
#pragma once

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

#include "app_export.h"

class AppFlyoutController;
class QMenu;

struct PrScaleEntry {
  int key;
  QString label;
};

// The entries in menu order: "合适" (0), then 5 % to 1000 %.
APP_EXPORT const std::vector<PrScaleEntry>& prScaleEntries();

class APP_EXPORT PrPreviewScaleDropdown : public QAbstractButton {
  Q_OBJECT

 public:
  PrPreviewScaleDropdown(double scale, std::function<void(int key)> onScaleSelected, QWidget* parent = nullptr);
  ~PrPreviewScaleDropdown() override;

  void setScale(double scale);
  QString label() const;
  QMenu* openMenu() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _openMenu();

  double _scale;
  std::function<void(int)> _onScaleSelected;
  AppFlyoutController* _flyout = nullptr;
};
