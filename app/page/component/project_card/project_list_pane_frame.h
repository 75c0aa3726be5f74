// What the tools' project panes share: the header with the tool's title, its line and the tutorial button,
// above the project list body inside the desktop drop target. Photos and folders dropped on the list are
// expanded with the tool's extensions: a warning "未识别到支持的图片" when none is found, else the suggested
// project name and the photos go to the tool, which opens its create dialog with them.
#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/project_card/project_list_body.h"
#include "page/component/project_card/project_pane_header.h"
#include "utils/drop_import_paths.h"
#include "utils/project_list_pane_drop.h"

class ViewUtil;

struct ProjectListPaneFrameOptions {
  ProjectPaneHeaderLook header;
  std::function<void()> onTutorial;
  ProjectListBodyOptions body;
  int projectCount = 0;
  ImportExtensions dropExtensions;
  DesktopImageDropTarget::TopmostProbe isTopmost;
  std::shared_ptr<ViewUtil> view;  // required: the drop's warning
  std::function<void(QString suggestedName, QStringList photos)> onDroppedPhotos;
  ProjectListDropParser parseDrop{};  // none: parseNamedImagePathsDrop with dropExtensions
};

class APP_EXPORT ProjectListPaneFrame : public QWidget {
  Q_OBJECT

 public:
  explicit ProjectListPaneFrame(ProjectListPaneFrameOptions options, QWidget* parent = nullptr);

  // A drop on the list; nothing happens when the frame is no longer shown once the drop is expanded.
  QCoro::Task<> onListDrop(std::vector<DropItem> items);
  void showList(bool loading, int projectCount) { _body->showList(loading, projectCount); }

  const ProjectPaneHeader& header() const { return _header; }
  DesktopImageDropTarget* dropTarget() const { return _dropTarget; }
  ProjectListBody* body() const { return _body; }

 private:
  ProjectListPaneFrameOptions _options;
  ProjectPaneHeader _header;
  DesktopImageDropTarget* _dropTarget = nullptr;
  ProjectListBody* _body = nullptr;
};
