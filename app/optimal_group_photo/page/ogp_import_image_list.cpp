#include "optimal_group_photo/page/ogp_import_image_list.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "optimal_group_photo/page/ogp_import_progress_item_tile.h"

OgpImportImageList::OgpImportImageList(int maximumListHeight, QWidget* parent)
    : QScrollArea(parent), _maximumListHeight(maximumListHeight) {
  setObjectName(QStringLiteral("ogpImportImageList"));
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::NoFrame);
  // The framed area around the list paints the background.
  setStyleSheet(QStringLiteral("QScrollArea#ogpImportImageList { background: transparent; }"));
  viewport()->setAutoFillBackground(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  verticalScrollBar()->setStyleSheet(
      QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px 4px 0; }"
                     "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 3px; "
                     "min-height: %1px; }"
                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
          .arg(kMinimumThumbLength));
  _content = new QWidget;
  _content->setStyleSheet(QStringLiteral("background: transparent;"));
  _rows = new QVBoxLayout(_content);
  _rows->setContentsMargins(14, 14, 14, 16);
  _rows->setSpacing(kRowGap);
  _rows->addStretch();
  setWidget(_content);
}

void OgpImportImageList::setItems(const std::vector<OgpImportImageItem>& items) {
  while (_tiles.size() > items.size()) {
    OgpImportProgressItemTile* tile = _tiles.back();
    _rows->removeWidget(tile);
    tile->hide();  // at once: a row left visible until its deletion would be painted under the next one
    tile->deleteLater();
    _tiles.pop_back();
    _shown.pop_back();
  }
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (k < _shown.size()) {
      if (_shown[k] == items[k]) continue;
      _tiles[k]->setItem(items[k]);
      _shown[k] = items[k];
      continue;
    }
    auto* tile = new OgpImportProgressItemTile(items[k], _content);
    // The rows sit before the closing stretch, in the order of the items.
    _rows->insertWidget(static_cast<int>(k), tile);
    // Shown now, not on the layout's later turn, so that the list's size below counts it.
    tile->show();
    _tiles.push_back(tile);
    _shown.push_back(items[k]);
  }
  _rows->activate();
  updateGeometry();
}

int OgpImportImageList::rowCount() const { return static_cast<int>(_tiles.size()); }

QSize OgpImportImageList::sizeHint() const {
  const QSize content = _content->sizeHint();
  const int frame = 2 * frameWidth();
  return {content.width() + frame, std::min(content.height() + frame, _maximumListHeight)};
}

QSize OgpImportImageList::minimumSizeHint() const { return {0, std::min(sizeHint().height(), 60)}; }
