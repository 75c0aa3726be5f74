// A flow's hold on one of the engine's model packs: taken once, given back exactly once, whichever way the
// flow ends. The pack calls are a seam (ModelInitManager's in the app) so that tests can record them.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "app_export.h"

class ModelInitManager;

struct APP_EXPORT FcModelPacks {
  // Takes one hold on the pack and completes when its models are loaded; fails (and holds nothing) when
  // they cannot be loaded.
  std::function<QCoro::Task<>(QString packName)> ensurePack;
  // Gives one hold back.
  std::function<QCoro::Task<>(QString packName)> releasePack;

  // The manager's own calls; the manager must outlive every flow that uses them.
  static FcModelPacks over(ModelInitManager& manager);
};

class APP_EXPORT FcModelPackHold {
 public:
  explicit FcModelPackHold(FcModelPacks packs) : _packs(std::move(packs)) {}
  FcModelPackHold(const FcModelPackHold&) = delete;
  FcModelPackHold& operator=(const FcModelPackHold&) = delete;

  // Takes the pack; its failure propagates and leaves nothing held. Without pack calls it fails.
  QCoro::Task<> take(QString packName);
  // Gives the held pack back; nothing when none is held, so a second call does nothing. A failing release
  // is logged: the flow's outcome stands.
  QCoro::Task<> release();
  bool isHeld() const { return _held.has_value(); }

 private:
  FcModelPacks _packs;
  std::optional<QString> _held;
};
