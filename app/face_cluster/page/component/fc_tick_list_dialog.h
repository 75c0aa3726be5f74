// A "复制" dialog over a list of (id, text) rows: tick one or more rows (kept in the order ticked; "全选"
// ticks all in list order, "清空" none). "复制" is enabled only while a row is ticked.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "page/component/common/content_dialog.h"

class QLabel;
class QPushButton;
class QScrollArea;

struct FcTickRow {
  std::int64_t id = 0;
  QString text;
};

// The words that tell one tick list from another.
struct FcTickListTexts {
  QString title;
  QString intro;
  QString heading;
};

class APP_EXPORT FcTickListDialog : public ContentDialog {
  Q_OBJECT

 public:
  FcTickListDialog(const FcTickListTexts& texts, std::vector<FcTickRow> rows, int listHeight, QWidget* parent = nullptr);

  const std::vector<std::int64_t>& tickedIds() const { return _ticked; }
  // A click on the row at `position`: unticks a ticked row, else ticks it last.
  void toggle(int position);
  QPushButton* rowButton(int position) const { return _rowButtons.at(static_cast<std::size_t>(position)); }
  QPushButton* selectAllLink() const { return _selectAll; }
  QPushButton* clearLink() const { return _clear; }
  QLabel* countLabel() const { return _count; }
  QScrollArea* list() const { return _list; }
  QPushButton* copyButton() const { return _copy; }
  QPushButton* cancelButton() const { return _cancel; }

 protected:
  // The ticked ids in the order ticked; none when cancelled or dismissed.
  static QCoro::Task<std::optional<std::vector<std::int64_t>>> showTicks(QWidget* context,
                                                                         std::unique_ptr<FcTickListDialog> dialog);

 private:
  std::unique_ptr<QWidget> _buildBody(const FcTickListTexts& texts, int listHeight);
  void _refresh();

  std::vector<FcTickRow> _rows;
  std::vector<std::int64_t> _ticked;
  std::vector<QPushButton*> _rowButtons;
  QPushButton* _selectAll = nullptr;
  QPushButton* _clear = nullptr;
  QLabel* _count = nullptr;
  QScrollArea* _list = nullptr;
  QPushButton* _copy = nullptr;
  QPushButton* _cancel = nullptr;
};
