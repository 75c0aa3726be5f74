// The home frame's client photo selection pane "选片交付": the header (the tutorial, the remote pick switch
// with its state, the pick presets and the upsell templates), the project list of the registered
// PpProjectController as the shared list body (ring, dashed square or the wall of cards led by the create
// card) inside the drop target, the create dialog with the folder and the presets, the rename dialog, the
// cards' settings, "标记为已完成" and deletion. While remote picking is on it asks the server once a minute
// whether the machine's IPv6 address is still reachable.
#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "pick_photo/data/pp_project.h"
#include "pick_photo/page/pane/pp_create_project_dialog.h"
#include "utils/file_pickers.h"

class AppClock;
class AppDatabase;
class AppTimer;
class DecodedImageCache;
class EventBus;
class ProgressRing;
class LazyProjectListGrid;
class ProjectListBody;
class ProjectNameDialog;
class PpProjectController;
class QLabel;
class QPushButton;
class Server;
class ViewUtil;

// What the pane opens elsewhere; each may be left empty while its screen is not available.
struct PpProjectPaneHooks {
  // The project's pick page, importing only `onlyPaths` when given.
  std::function<void(const PpProject& project, std::optional<QStringList> onlyPaths)> openProject;
  std::function<void(QWidget* context, std::int64_t projectId)> openSettings;
  std::function<void(QWidget* context)> openRemotePick;
  std::function<void(QWidget* context)> openPresetManager;
  std::function<void(QWidget* context)> openTemplateManager;
  std::function<void(QWidget* context, const QString& docId)> openHelpDocument;
};

struct PpProjectPaneDeps {
  PpProjectController* controller = nullptr;  // required; lives longer than the pane
  AppDatabase* database = nullptr;            // required: presets and the phase of "标记为已完成"
  EventBus* events = nullptr;                 // required
  std::shared_ptr<AppClock> clock;            // required
  QPointer<Server> server;                    // none: remote picking reads as off
  std::shared_ptr<ViewUtil> view;             // none: bars in the pane's overlay
  // The portrait retouch presets the create dialog offers; none: no such presets.
  std::function<QCoro::Task<std::vector<PpRetouchPresetChoice>>()> retouchPresets;
  FilePickers::PickFolder pickFolder;             // none: the system's chooser
  DesktopImageDropTarget::TopmostProbe isTopmost;  // none: on top while no dialog covers it
  std::function<void(const QString&)> debugLog;    // none: the debug log
  PpProjectPaneHooks hooks;
};

class APP_EXPORT PpProjectPane : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kHelpDocumentId = "0005";
  static constexpr qint64 kProbePeriodMs = 60'000;

  explicit PpProjectPane(PpProjectPaneDeps deps, QWidget* parent = nullptr);
  ~PpProjectPane() override;

  // Loads the presets, then opens the create dialog (null when the pane went away meanwhile).
  QCoro::Task<QPointer<PpCreateProjectDialog>> showCreateProjectDialog(PpCreateProjectStart start = {});
  QPointer<ProjectNameDialog> showRenameProjectDialog(const PpProject& project);
  QCoro::Task<> onPickPhotoListDrop(std::vector<DropItem> items);
  QCoro::Task<> probeIpv6IfRemoteOn();

  QLabel* titleLabel() const { return _title; }
  QLabel* subtitleLabel() const { return _subtitle; }
  QPushButton* tutorialButton() const { return _tutorial; }
  QPushButton* remoteButton() const { return _remote; }
  QPushButton* presetButton() const { return _presets; }
  QPushButton* templateButton() const { return _templates; }
  DesktopImageDropTarget* dropTarget() const { return _dropTarget; }
  QWidget* currentBody() const;
  ProgressRing* loadingRing() const;
  LazyProjectListGrid* grid() const;
  QWidget* emptyState() const;

 private:
  std::unique_ptr<QWidget> _buildHeader();
  std::unique_ptr<QWidget> _buildProjectCard(int projectIndex, QSizeF cell);
  void _showRemoteState();
  void _sync();
  void _armProbe();
  QCoro::Task<> _startProbes();
  QCoro::Task<> _markDone(PpProject project);

  PpProjectPaneDeps _deps;
  QLabel* _title = nullptr;
  QLabel* _subtitle = nullptr;
  QPushButton* _tutorial = nullptr;
  QPushButton* _remote = nullptr;
  QPushButton* _presets = nullptr;
  QPushButton* _templates = nullptr;
  DesktopImageDropTarget* _dropTarget = nullptr;
  ProjectListBody* _body = nullptr;
  std::unique_ptr<AppTimer> _probeTimer;
  bool _openingCreateDialog = false;
  // The cards' covers, decoded off the UI thread; outlives the cards (the destructor removes them first).
  std::unique_ptr<DecodedImageCache> _coverImages;
};

// The remote pick button's label and tooltip for the switch and the last reachability verdict.
struct PpRemoteButtonLook {
  QString label;
  QString tooltip;
};
APP_EXPORT PpRemoteButtonLook ppRemoteButtonLook(bool serverEnabled, std::optional<bool> reachable);
