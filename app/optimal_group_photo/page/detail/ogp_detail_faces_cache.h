// The faces of the detail page's current photo. One load per photo and face-data version of the
// controller is shared by every rebuild of the page, and the faces last shown are remembered so that a
// rebuild around a pending load of the same photo keeps them on screen instead of flashing a ring.
#pragma once

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"

class OgpProjectDetailController;
class SharedCompletion;

// One faces load: pending until `done` completes, then faces or the error's text.
struct OgpFacesLoad {
  std::shared_ptr<SharedCompletion> done;
  std::optional<std::vector<OgpFaceModel>> faces;
  std::optional<QString> error;
  bool isDone() const { return faces.has_value() || error.has_value(); }
};

// What the preview area shows for the current photo.
struct OgpFacesDisplay {
  enum class Kind { faces, pending, failed };
  Kind kind = Kind::pending;
  std::vector<OgpFaceModel> faces;  // kind faces
  QString error;                    // kind failed
};

class APP_EXPORT OgpDetailFacesCache {
 public:
  // `onLoaded` runs after a load started here has ended (the page redraws then).
  explicit OgpDetailFacesCache(std::function<void()> onLoaded) : _onLoaded(std::move(onLoaded)) {}

  // The load of the photo's faces under the controller's current face-data version: the one in flight or
  // done when photo and version are unchanged, else a new one.
  std::shared_ptr<OgpFacesLoad> facesFor(OgpProjectDetailController& controller, std::int64_t imageId);
  // Forgets the load; the remembered faces go too unless `keepStaleFaces`.
  void invalidate(bool keepStaleFaces = false);
  // The faces to show for the photo: the load's when done (remembered from then on), else the remembered
  // faces of that photo while it is pending, else pending; a failed load shows its failure.
  OgpFacesDisplay display(OgpProjectDetailController& controller, std::int64_t imageId);
  // Completes with the photo's faces, or none when the load failed.
  static QCoro::Task<std::optional<std::vector<OgpFaceModel>>> wait(std::shared_ptr<OgpFacesLoad> load);

  std::optional<std::int64_t> loadImageId() const { return _imageId; }
  std::int64_t loadEpoch() const { return _epoch; }
  std::optional<std::int64_t> staleImageId() const { return _staleImageId; }
  int loadsStarted() const { return _loadsStarted; }

 private:
  std::function<void()> _onLoaded;
  std::optional<std::int64_t> _imageId;
  std::int64_t _epoch = -1;
  std::shared_ptr<OgpFacesLoad> _load;
  std::optional<std::vector<OgpFaceModel>> _staleFaces;
  std::optional<std::int64_t> _staleImageId;
  int _loadsStarted = 0;
  // Loads that end after the cache has gone call nothing.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
