// After each import into the project the detail page offers to switch the defect highlight on ("瑕疵高亮":
// closed eyes, side profile, head tilt, head up or down), and switching it on first offers the closed-eye
// check when some face of the photo was never measured. The flow waits for the controller's reload of the
// import before it asks, polls the controller's readiness 80 times 50 ms apart on the app clock, and stops
// silently once the page has gone, giving back the loading overlay when it holds it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "optimal_group_photo/data/ogp_image_model.h"

class AppClock;
class OgpDetailFacesCache;
class OgpProjectDetailController;
class ViewUtil;

struct OgpIssueMarkFlowDeps {
  QWidget* page = nullptr;  // the flow is its child: gone with it
  std::function<OgpProjectDetailController*()> controller;
  OgpDetailFacesCache* faces = nullptr;  // the page's; lives as long as the flow
  ViewUtil* view = nullptr;
  std::shared_ptr<AppClock> clock;
  std::function<void()> switchHighlightOn;  // the page shows the marks and redraws
};

class APP_EXPORT OgpIssueMarkFlow final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kReadyTries = 80;
  static constexpr qint64 kReadyPollMs = 50;

  explicit OgpIssueMarkFlow(OgpIssueMarkFlowDeps deps);

  // One import into the project has ended: waits for the controller's reload of it, then asks.
  QCoro::Task<> afterImport();
  // Switches the highlight on for the photo's faces; true when it was. Asks first to check the eyes when
  // some face was never measured ("跳过" goes on with the pose alone).
  QCoro::Task<bool> applyHighlight(std::vector<OgpFaceModel> faces, OgpImageModel photo);
  // Completes once the controller has loaded, has photos and the project is clustered, or after the last try.
  QCoro::Task<> waitDetailReady();
  // The current photo's faces once the controller is ready; none after the last try or when they fail.
  QCoro::Task<std::optional<std::vector<OgpFaceModel>>> waitFacesForSelectedImage();

 private:
  QCoro::Task<> _promptEnableAfterImport();
  QCoro::Task<> _tryEnableHighlight();
  QCoro::Task<std::optional<std::vector<OgpFaceModel>>> _checkEyes(OgpImageModel photo);
  bool _detailReady() const;

  OgpIssueMarkFlowDeps _deps;
};
