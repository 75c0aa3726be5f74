// The scroll position of the person list. The list's view attaches itself while it is shown; the
// controller of the clustered view jumps it to a person. The row extents match the person tiles of that
// view: two per row beside the photos, eight per row when the list is expanded.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

#include "app_export.h"

class APP_EXPORT FcClusterScrollController {
 public:
  static constexpr int kCollapsedColumns = 2;
  static constexpr int kExpandedColumns = 8;
  static constexpr double kCollapsedRowExtent = 1000.0 / 9.0;  // 111.11…
  static constexpr double kExpandedRowExtent = 1250.0 / 9.0;   // 138.88…
  static constexpr double kRowGap = 15.0;

  using MaxExtent = std::function<double()>;
  using JumpTo = std::function<void(double)>;

  // The offset of the row that holds the person at `position`.
  static double offsetForPosition(int position, bool expanded);

  // The view that scrolls; it is let go when `owner` is destroyed. Nothing after dispose.
  void attach(QObject* owner, MaxExtent maxExtent, JumpTo jumpTo);
  void detach();
  bool hasClients() const;
  // Jumps without animation, limited to 0 … the maximum extent; nothing while no view is attached.
  void jumpTo(double offset);
  void dispose();
  bool isDisposed() const { return _disposed; }

 private:
  QPointer<QObject> _owner;
  MaxExtent _maxExtent;
  JumpTo _jumpTo;
  bool _disposed = false;
};
