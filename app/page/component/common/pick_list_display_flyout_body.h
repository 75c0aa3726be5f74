// The body of a photo grid's display-options flyout: masonry or square layout, whole photo or filled cell,
// and the photo-information strip on or off. It shows the options its reader gives and rebuilds when asked
// (on every update of the grid's controller), so its choices follow changes made elsewhere. The pick tools
// share it.
#pragma once

#include <QFrame>

#include <cstdint>
#include <functional>

#include "app_export.h"

struct PickListDisplayOptions {
  std::int64_t listLayout = 0;     // 0 masonry, 1 square grid
  std::int64_t thumbFit = 1;       // 1 whole photo, 0 fill the cell
  std::int64_t showPhotoInfo = 0;  // above 0: the information strip is shown
};

// The controller's setters; each clamps and ignores an unchanged value.
struct PickListDisplayActions {
  std::function<void(int)> setPickListLayout;
  std::function<void(int)> setPickThumbFit;
  std::function<void(int)> setPickShowPhotoInfo;
};

class APP_EXPORT PickListDisplayFlyoutBody : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kWidth = 248;

  PickListDisplayFlyoutBody(std::function<PickListDisplayOptions()> options, PickListDisplayActions actions,
                            QWidget* parent = nullptr);

  // Builds the rows anew from the current options.
  void rebuild();

 private:
  QWidget* _buildRows(const PickListDisplayOptions& options);

  std::function<PickListDisplayOptions()> _options;
  PickListDisplayActions _actions;
  QWidget* _rows = nullptr;
};
