#include "main/home_pane_table.h"

HomePaneFactory homePanesByIndex(HomePaneTable table) {
  return [table = std::move(table)](int paneIndex) -> std::unique_ptr<QWidget> {
    const auto entry = table.find(paneIndex);
    if (entry == table.end() || !entry->second) return nullptr;
    return entry->second();
  };
}
