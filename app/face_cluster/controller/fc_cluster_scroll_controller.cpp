#include "face_cluster/controller/fc_cluster_scroll_controller.h"

#include <algorithm>

double FcClusterScrollController::offsetForPosition(int position, bool expanded) {
  const int columns = expanded ? kExpandedColumns : kCollapsedColumns;
  const double rowExtent = expanded ? kExpandedRowExtent : kCollapsedRowExtent;
  const int row = std::max(position, 0) / columns;
  return row * (rowExtent + kRowGap);
}

void FcClusterScrollController::attach(QObject* owner, MaxExtent maxExtent, JumpTo jumpTo) {
  if (_disposed || owner == nullptr) return;
  _owner = owner;
  _maxExtent = std::move(maxExtent);
  _jumpTo = std::move(jumpTo);
}

void FcClusterScrollController::detach() {
  _owner.clear();
  _maxExtent = {};
  _jumpTo = {};
}

bool FcClusterScrollController::hasClients() const { return !_owner.isNull() && _maxExtent && _jumpTo; }

void FcClusterScrollController::jumpTo(double offset) {
  if (!hasClients()) return;
  const double limit = std::max(_maxExtent(), 0.0);
  _jumpTo(std::min(std::max(offset, 0.0), limit));
}

void FcClusterScrollController::dispose() {
  detach();
  _disposed = true;
}
