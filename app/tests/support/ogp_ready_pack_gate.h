// A model pack gate that never waits: every pack counts as loaded, for runs that load the pack themselves
// or whose work runs no model.
#pragma once

#include <qcoro/qcorotask.h>

#include "optimal_group_photo/service/ogp_model_pack_gate.h"

class OgpReadyPackGate final : public OgpModelPackGate {
 public:
  bool isPackLoaded(const QString&) const override { return true; }
  QCoro::Task<> waitPackReady(QString) override { co_return; }
};
