// What the face-clustering progress dialogs ask of a project's detail controller: the cancel operations
// of its long jobs. Each sets the job's cancel flag (and, for engine work, stops the engine's face tasks);
// the job then ends itself with its last progress event.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

#include "routes/service_registry.h"

class FcProgressJobControl {
 public:
  virtual ~FcProgressJobControl() = default;
  virtual void cancelClustering() = 0;
  virtual void cancelExport() = 0;
  virtual void cancelOcrAutoNaming() = 0;
  virtual void cancelImportTargetPerson() = 0;
};

// Finds the detail controller registered for a project (tag controllerTag(projectId)); null when none is.
using FcProgressJobControlLookup = std::function<FcProgressJobControl*(int64_t projectId)>;

// The lookup over the app's registry for a controller type that offers the cancel operations.
template <class Controller>
FcProgressJobControlLookup fcProgressJobControlIn(const ServiceRegistry& registry) {
  static_assert(std::is_base_of_v<FcProgressJobControl, Controller>);
  return [&registry](int64_t projectId) -> FcProgressJobControl* {
    return registry.find<Controller>(controllerTag(projectId));
  };
}
