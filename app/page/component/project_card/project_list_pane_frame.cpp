/*
 * Stacks the header above the list body, which sits inside the drop target and takes all remaining
 * height. A drop goes from the target to onListDrop, which waits for the parser and then either
 * warns through the view or hands name and photos to the owner's callback.
 */
#include "page/component/project_card/project_list_pane_frame.h"

#include <QPointer>
#include <QVBoxLayout>

#include "utils/project_list_pane_drop.h"
#include "utils/view_util.h"

ProjectListPaneFrame::ProjectListPaneFrame(ProjectListPaneFrameOptions options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
  Q_ASSERT(_options.view);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _header = buildProjectPaneHeader(_options.header, _options.onTutorial);
  column->addWidget(_header.widget.release());  // owned by the frame from here on
  _body = new ProjectListBody(_options.body, _options.projectCount);
  QPointer<ProjectListPaneFrame> self(this);
  _dropTarget = new DesktopImageDropTarget(
      _body,
      [self](std::vector<DropItem> items) -> QCoro::Task<> {
        // The captured pointer is read only before the first wait, since a lambda's captures
        // belong to the lambda and not to the running coroutine.
        if (!self) co_return;
        auto handling = self->onListDrop(std::move(items));
        co_await handling;
      },
      _options.isTopmost, std::nullopt, this);
  column->addWidget(_dropTarget, 1);
}

QCoro::Task<> ProjectListPaneFrame::onListDrop(std::vector<DropItem> items) {
  QPointer<ProjectListPaneFrame> self(this);
  auto parsing = _options.parseDrop ? _options.parseDrop(std::move(items))
                                    : parseNamedImagePathsDrop(std::move(items), _options.dropExtensions);
  std::optional<NamedImagePathsDropParse> parsed = co_await parsing;
  // The frame may have been destroyed or hidden while the parser ran. The pointer must be tested
  // first, because isVisible() and _options already need a living frame.
  if (!self || !isVisible()) co_return;
  if (!parsed) {
    _options.view->showInfoBar({.content = QStringLiteral("未识别到支持的图片"),
                                .title = QStringLiteral("提示"),
                                .severity = InfoBarSeverity::Warning,
                                .seconds = std::nullopt});
    co_return;
  }
  if (_options.onDroppedPhotos) _options.onDroppedPhotos(parsed->projectName, parsed->imagePaths);
}
