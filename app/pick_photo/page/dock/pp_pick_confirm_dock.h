// The frosted bar over the bottom of the pick page while a pick is under way: the picked count against the
// limit and the extra amount due, a chip per chosen package, and the actions "优惠套餐" and "选好了", or
// "已确认" with "撤销" once confirmed. It holds no state: the page gives it a new view on every update.
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "app_export.h"
#include "pick_photo/page/dock/pp_pick_dock_view.h"
#include "pick_photo/page/package/pp_hover_tap_widget.h"

class QLabel;
class QPushButton;

struct PpPickDockActions {
  // Opens the package chooser, scrolled to the package when one is given.
  std::function<void(std::optional<std::int64_t> packageId)> openChooser;
  std::function<void()> confirm;  // "选好了"
  std::function<void()> revoke;   // "撤销"
};

// One chosen package: its name cut to fit and its price; a click opens the chooser at the package.
class APP_EXPORT PpPickUpsellChip final : public PpHoverTapWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 150;

  PpPickUpsellChip(const PpProjectUpsellPackage& package, std::function<void()> onClick, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class APP_EXPORT PpPickConfirmDock final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 800;
  static constexpr int kMinHeight = 60;
  static constexpr int kMaxHeight = 100;
  static constexpr int kBottomGap = 36;  // between the dock's bottom and the page's
  static constexpr double kBlurSigma = 16;

  explicit PpPickConfirmDock(PpPickDockActions actions, QWidget* parent = nullptr);

  // Shows the view (hidden when nothing is picked); the same view again changes nothing.
  void setView(const PpPickDockView& view);
  const PpPickDockView& view() const { return _view; }
  // The widget beneath the dock, whose picture shows blurred through it; none: a plain dark glass.
  void setBackdrop(QWidget* beneath);
  // Centred in an area of the size with its bottom kBottomGap above the area's bottom.
  QRect placeIn(const QRect& area) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _rebuild();
  QWidget* _buildActions(QWidget* parent);

  PpPickDockActions _actions;
  PpPickDockView _view;
  QPointer<QWidget> _beneath;
  bool _built = false;
  QWidget* _content = nullptr;
};
