#include "face_cluster/controller/fc_project_detail_entry.h"

#include "utils/view_util.h"

FcProjectDetailEntry::FcProjectDetailEntry(std::shared_ptr<ViewUtil> view,
                                           std::unique_ptr<FcProjectDetailController> controller)
    : _view(std::move(view)), _controller(std::move(controller)) {}

FcProjectDetailEntry::~FcProjectDetailEntry() = default;

FcProjectDetailController* FcProjectDetailEntry::find(const ServiceRegistry& registry, std::int64_t projectId) {
  auto* entry = registry.find<FcProjectDetailEntry>(controllerTag(projectId));
  return entry != nullptr ? &entry->controller() : nullptr;
}

void FcProjectDetailEntry::onInit() { _controller->onInit(); }

// The close runs on after the registry has dropped the entry: it stops what still runs, then the engine's
// face tasks, and needs nothing of the controller once it has gone.
void FcProjectDetailEntry::onClose() { [[maybe_unused]] QCoro::Task<> closing = _controller->onClose(); }

void FcProjectDetailEntry::cancelClustering() { _controller->cancelClustering(); }
void FcProjectDetailEntry::cancelExport() { _controller->cancelExport(); }
void FcProjectDetailEntry::cancelOcrAutoNaming() { _controller->cancelOcrAutoNaming(); }
void FcProjectDetailEntry::cancelImportTargetPerson() { _controller->cancelImportTargetPerson(); }
