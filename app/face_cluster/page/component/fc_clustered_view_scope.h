// What the widgets of the clustered view share: the project's controller (gone once the view's registration
// ended), the bus the name lines listen on, the info bars of the page, the runner of operations nobody
// awaits (their failures go to the app's handling of uncaught errors), and the photo drag payload.
#pragma once

#include <QMimeData>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "face_cluster/controller/fc_clustered_controller.h"
#include "face_cluster/page/component/editable_cluster_name_widget.h"
#include "page/component/face/face_box_avatar_widget.h"
#include "utils/view_util.h"

class EventBus;
class DecodedImageCache;

inline constexpr char kFcPhotoIdsMimeType[] = "application/x-vexilo-fc-photo-ids";

// The ids carried by a photo drag, in their order.
APP_EXPORT std::unique_ptr<QMimeData> fcPhotoIdsMimeData(const std::vector<std::int64_t>& ids);
// Empty when the data carries no photo ids.
APP_EXPORT std::vector<std::int64_t> fcPhotoIdsFromMime(const QMimeData* mime);
// The message of a failure, for the error bars.
APP_EXPORT QString fcErrorText(const std::exception_ptr& error);

struct APP_EXPORT FcClusteredViewScope {
  using UncaughtErrorHandler = std::function<void(std::exception_ptr)>;

  QPointer<FcClusteredController> controller;
  EventBus* events = nullptr;
  std::shared_ptr<ViewUtil> view;
  UncaughtErrorHandler uncaught;
  FaceBoxAvatarWidget::DimensionsReader readDimensions;  // empty: the engine's reader
  DecodedImageCache* images = nullptr;                   // owned by the view
  // The faces on a photo, for the marks of the hover preview; empty: no marks.
  std::function<QCoro::Task<std::vector<FaceModel>>(std::int64_t imageId)> loadFaces;
  std::function<void(QCoro::Task<>)> start;              // keeps the task running to its end

  // Runs the operation to its end; a failure goes to `uncaught`.
  void run(QCoro::Task<> task) const;
  // Runs the operation; a failure is shown as the error bar "错误" with `prefix` + the error text.
  void runShowingError(QCoro::Task<> task, QString prefix = {}) const;
  void showInfoBar(const QString& title, const QString& content, InfoBarSeverity severity) const;
};
