// What an open detail page keeps in the engine: a hold on the face-animation model pack and the fused
// layers cached for its photos. Both are given back exactly once when the page closes, edited or not.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"

class DetachedTasks;

inline constexpr const char* kOgpDetailModelPack = "live_portrait";

struct OgpDetailEngineCalls {
  std::function<QCoro::Task<>()> clearLayerCache;
  std::function<QCoro::Task<>(QString packName)> releasePack;
  // Keeps the two calls until they end, after the page has gone; none: they are let go.
  DetachedTasks* detached = nullptr;
};

class APP_EXPORT OgpDetailEngineHold {
 public:
  explicit OgpDetailEngineHold(OgpDetailEngineCalls calls) : _calls(std::move(calls)) {}
  ~OgpDetailEngineHold() { release(); }
  OgpDetailEngineHold(const OgpDetailEngineHold&) = delete;
  OgpDetailEngineHold& operator=(const OgpDetailEngineHold&) = delete;

  // Empties the layer cache and gives the pack back; later calls do nothing.
  void release();
  bool isReleased() const { return _released; }

 private:
  OgpDetailEngineCalls _calls;
  bool _released = false;
};
