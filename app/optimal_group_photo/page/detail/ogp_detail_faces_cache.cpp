/*
 * Loads a photo's faces in a coroutine and shares the result through an OgpFacesLoad that the
 * cache, the coroutine and waiters hold together. display() goes through facesFor(), so drawing
 * may itself start a load; its end calls onLoaded, and the next display() picks up the result.
 */
#include "optimal_group_photo/page/detail/ogp_detail_faces_cache.h"

#include <exception>

#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "utils/shared_completion.h"
#include "service/error_format.h"

namespace {

QCoro::Task<> runLoad(QPointer<OgpProjectDetailController> controller, std::int64_t imageId,
                      std::shared_ptr<OgpFacesLoad> load, std::weak_ptr<bool> alive, std::function<void()> onLoaded) {
  try {
    if (!controller) throw std::runtime_error("the project is closed");
    auto reading = controller->facesOnImage(imageId);
    load->faces = co_await reading;
  } catch (const std::exception& error) {
    load->error = errorOwnText(error);
  }
  // The result is stored before this, so a waiter that resumes finds it. A load the cache has
  // since replaced also gets here, but it wrote only into its own object.
  load->done->complete();
  if (!alive.expired() && onLoaded) onLoaded();
}

}  // namespace

std::shared_ptr<OgpFacesLoad> OgpDetailFacesCache::facesFor(OgpProjectDetailController& controller,
                                                            std::int64_t imageId) {
  const std::int64_t epoch = controller.faceDataVersion();
  // A failed load is returned again as well, so redraws do not retry it; a new version, another
  // photo or invalidate() does.
  if (_load && _imageId == imageId && _epoch == epoch) return _load;
  _imageId = imageId;
  _epoch = epoch;
  // Set before runLoad, which starts at once and may call onLoaded before it returns; a display()
  // from there then finds this load instead of starting another.
  _load = std::make_shared<OgpFacesLoad>();
  _load->done = std::make_shared<SharedCompletion>();
  ++_loadsStarted;
  // Remembered faces of this photo stay until the new load has ended: a reload after an edit shows the old
  // faces meanwhile. Only an invalidation without keepStaleFaces (a new import) drops them.
  QCoro::Task<> loading = runLoad(&controller, imageId, _load, _alive, _onLoaded);
  Q_UNUSED(loading);
  return _load;
}

void OgpDetailFacesCache::invalidate(bool keepStaleFaces) {
  if (!keepStaleFaces) {
    _staleFaces.reset();
    _staleImageId.reset();
  }
  _imageId.reset();
  _epoch = -1;
  // A running load keeps its own reference and still completes for its waiters.
  _load.reset();
}

OgpFacesDisplay OgpDetailFacesCache::display(OgpProjectDetailController& controller, std::int64_t imageId) {
  const std::shared_ptr<OgpFacesLoad> load = facesFor(controller, imageId);
  OgpFacesDisplay shown;
  if (load->faces) {
    _staleFaces = load->faces;
    _staleImageId = imageId;
    shown.kind = OgpFacesDisplay::Kind::faces;
    shown.faces = *load->faces;
  } else if (load->error) {
    shown.kind = OgpFacesDisplay::Kind::failed;
    // A failure wins over remembered faces, which are shown only while the load is pending. After
    // an edit of photo 5 its old faces stay up, but photo 6 shows as pending.
    shown.error = *load->error;
  } else if (_staleFaces && _staleImageId == imageId) {
    shown.kind = OgpFacesDisplay::Kind::faces;
    shown.faces = *_staleFaces;
  }
  return shown;
}

QCoro::Task<std::optional<std::vector<OgpFaceModel>>> OgpDetailFacesCache::wait(std::shared_ptr<OgpFacesLoad> load) {
  // The load is taken by value, so it outlives the suspension even if the cache drops it.
  if (!load->isDone()) co_await SharedCompletion::wait(load->done);
  std::optional<std::vector<OgpFaceModel>> faces = load->faces;
  co_return faces;
}
