/*
 * Builds the three pages once, in the constructor, and from then on only switches between them and
 * updates the grid's cell count. The projects themselves never pass through here: showList gets a
 * loading flag and a number, and the cards come from the callbacks in the options.
 */
#include "page/component/project_card/project_list_body.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "page/component/common/progress_ring.h"
#include "page/component/project_card/create_project_card.h"

namespace {

constexpr int kListLoadingRingSide = 40;

}  // namespace

ProjectListBody::ProjectListBody(ProjectListBodyOptions options, int projectCount, QWidget* parent)
    : QStackedWidget(parent), _options(std::move(options)) {
  _ringPage = new QWidget;
  auto* ringLayout = new QVBoxLayout(_ringPage);
  _ring = new ProgressRing(_ringPage);
  _ring->setFixedSize(kListLoadingRingSide, kListLoadingRingSide);
  ringLayout->addWidget(_ring, 0, Qt::AlignCenter);
  // The first widget added to a QStackedWidget becomes its current one, so the ring shows until
  // showList picks a page. Adding a page also makes the stack its owner.
  addWidget(_ringPage);

  _grid = new LazyProjectListGrid(projectCount + 1, _options.cardHeight,
                                  [this](int index, QSizeF cell) { return _buildCell(index, cell); });
  // The pane's own background shows between the cards.
  _grid->scrollArea()->viewport()->setAutoFillBackground(false);
  _grid->scrollArea()->widget()->setAutoFillBackground(false);
  addWidget(_grid);

  _empty = new QWidget;
  auto* emptyColumn = new QVBoxLayout(_empty);
  emptyColumn->addStretch();
  emptyColumn->addWidget(new DashedCreateSquare([this] { if (_options.onCreate) _options.onCreate(); }, _empty), 0,
                         Qt::AlignHCenter);
  emptyColumn->addSpacing(12);
  auto* invitation = new QLabel(QStringLiteral("点击创建项目"), _empty);
  QFont font = invitation->font();
  font.setPixelSize(_options.emptyTextPixelSize);
  invitation->setFont(font);
  emptyColumn->addWidget(invitation, 0, Qt::AlignHCenter);
  emptyColumn->addStretch();
  addWidget(_empty);
}

// The grid counts one cell more than there are projects: with 3 projects it has 4 cells, cell 0
// creates a project and cell 3 asks for project 2.
std::unique_ptr<QWidget> ProjectListBody::_buildCell(int index, QSizeF cell) {
  if (index == 0) {
    return std::make_unique<CreateProjectCard>(cell, [this] {
      if (_options.onCreate) _options.onCreate();
    });
  }
  return _options.buildProjectCard ? _options.buildProjectCard(index - 1, cell) : nullptr;
}

// Loading wins over the count, so a reload hides cards already there.
void ProjectListBody::showList(bool loading, int projectCount) {
  if (loading) {
    setCurrentWidget(_ringPage);
    return;
  }
  if (projectCount == 0) {
    setCurrentWidget(_empty);
    return;
  }
  // The count is set before the switch, so the grid never comes up with an outdated one.
  _grid->setItemCount(projectCount + 1);
  setCurrentWidget(_grid);
}
