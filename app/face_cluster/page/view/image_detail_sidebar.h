// The column at the right of the clustered view: the selected photo's file name, size and file size, and
// its faces, grouped into the shown person's own faces (with the person's cover), the faces of nobody in
// the unclassified list, and the faces of other persons, each with the person's editable name. A click on
// another person's face asks, then shows that person with the same photo selected. The faces are read
// when the photo, the shown person or the list changes; answers for an earlier photo are dropped.
#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "face_cluster/service/fc_background_tasks.h"
#include "face_cluster/controller/fc_clustered_controller.h"
#include "page/component/face/face_box_avatar_widget.h"
#include "face_cluster/page/view/fc_sidebar_face_cell.h"
#include "face_cluster/page/view/image_detail_faces.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"

struct FcClusteredViewScope;
class QLabel;
class QVBoxLayout;
class ServiceRegistry;

// What the clustered view shows, as the sidebar needs it.
struct APP_EXPORT FcImageDetailSidebarInput {
  std::optional<ClusterModel> cluster;  // the shown person
  std::optional<ImageModel> image;      // the one selected photo, when it is displayed
  int selectedCount = 0;
  bool isUnclassified = false;

  static FcImageDetailSidebarInput fromController(const FcClusteredController& controller);
  bool operator==(const FcImageDetailSidebarInput&) const = default;
};

struct APP_EXPORT FcImageDetailSidebarContext {
  using LoadFaces = std::function<QCoro::Task<std::vector<FaceModel>>(std::int64_t imageId)>;
  using LoadClusterName = std::function<QCoro::Task<std::optional<QString>>(std::int64_t clusterId)>;
  using UncaughtErrorHandler = std::function<void(std::exception_ptr)>;

  QPointer<FcClusteredController> controller;            // required; the sidebar follows its changes
  EventBus* events = nullptr;                            // required; outlives the sidebar
  std::shared_ptr<AppClock> clock;                       // required
  FaceBoxAvatarWidget::DimensionsReader readDimensions;  // none: the engine's reader
  LoadFaces loadFaces;                                   // required
  LoadClusterName loadClusterName;                       // required
  std::function<std::int64_t()> targetPersonCount;       // none: the project has none
  UncaughtErrorHandler uncaught;                         // failed jumps and renames; none: logged

  // The clustered view's controller, bus, avatar size reader, face reader and error handling; the target
  // persons counted by the project's detail controller in `registry` (none: no target persons). The caller
  // adds loadClusterName.
  static FcImageDetailSidebarContext forClusteredView(const FcClusteredViewScope& scope,
                                                      std::shared_ptr<AppClock> clock, const ServiceRegistry* registry);
};

class APP_EXPORT ImageDetailSidebar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 300;
  static constexpr int kOwnAvatarSize = 80;
  static constexpr int kGridAvatarSize = 60;
  static constexpr int kGridColumns = 4;
  static constexpr int kGridSpacing = 10;
  static constexpr double kGridCellAspect = 0.65;  // width ÷ height
  static constexpr qint64 kLoadPollMs = 50;

  explicit ImageDetailSidebar(FcImageDetailSidebarContext context, QWidget* parent = nullptr);
  ~ImageDetailSidebar() override;

  // New values; the controller's changes arrive here by themselves.
  void setInput(FcImageDetailSidebarInput input);
  const FcImageDetailSidebarInput& input() const { return _input; }

  const std::vector<FaceModel>& faces() const { return _faces; }
  bool isLoading() const { return _isLoading; }
  const std::optional<QString>& errorText() const { return _errorText; }
  const std::map<std::int64_t, std::optional<QString>>& clusterNames() const { return _clusterNames; }
  // What the sidebar shows below its heading now.
  QWidget* content() const { return _content; }
  // The face cells shown now, in layout order.
  std::vector<FcSidebarFaceCell*> faceCells() const;
  // Completes once the reads and jumps running now have ended (a jump starts as its question closes).
  QCoro::Task<> idle() const { return _tasks.idle(); }

  // A click on a face: for another person's face, asks "是否前往该人物" and, confirmed, starts showing that
  // person with this photo selected (jumpedToPerson when done). Completes when the question has closed.
  QCoro::Task<> handleFaceTap(FaceModel face);

 Q_SIGNALS:
  // The jump to a face's person ended with the photo selected under that person.
  void jumpedToPerson(std::int64_t clusterId, std::int64_t imageId);

 private:
  FcSidebarShown _shown() const;
  void _run(QCoro::Task<> task);
  void _startLoad();
  void _clearFaces(bool loading);
  QCoro::Task<> _loadImageFaces(ImageModel image, quint64 generation);
  void _onClusterRenamed(const QVariant& value);
  QCoro::Task<> _switchToFaceCluster(FaceModel face);
  QCoro::Task<> _rename(std::int64_t clusterId, std::optional<QString> name);

  // Content (image_detail_sidebar_content.cpp).
  void _rebuild();
  std::unique_ptr<QWidget> _buildContent();
  std::unique_ptr<QWidget> _buildEmptyState(bool stacked, const QString& text);
  std::unique_ptr<QWidget> _buildDetails(const ImageModel& image);
  std::unique_ptr<QWidget> _buildFacesContent();
  std::unique_ptr<QWidget> _buildOwnRow(const FcSidebarFaceGroups& groups);
  std::unique_ptr<QWidget> _buildGrid(const std::vector<FaceModel>& faces);
  std::unique_ptr<QWidget> _buildClusterNameText(std::optional<std::int64_t> clusterId);
  std::unique_ptr<FcSidebarFaceCell> _buildFaceCell(const FaceModel& face, int avatarSize,
                                                    std::optional<std::int64_t> nameClusterId,
                                                    std::optional<FcSidebarFaceBadge> badge = std::nullopt);

  FcImageDetailSidebarContext _context;
  EventBus& _events;
  FcBackgroundTasks _tasks;
  FcImageDetailSidebarInput _input;
  std::vector<FaceModel> _faces;
  bool _isLoading = true;
  std::optional<QString> _errorText;
  std::map<std::int64_t, std::optional<QString>> _clusterNames;
  quint64 _loadGeneration = 0;
  EventSubscription _renamed;
  QVBoxLayout* _contentLayout = nullptr;
  QPointer<QWidget> _content;
};
