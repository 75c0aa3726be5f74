/*
 * Builds the dialog's widgets once, then keeps them in step with two pieces of state: the search
 * text and the chosen category. The tab buttons are made a single time and afterwards only
 * restyled or hidden, while the rows of the list are deleted and made anew on each change. Typing
 * and tab clicks both go through rebuild(), and a click on a row ends the dialog. Buttons carry
 * their id in the object name, which is how later lookups find them.
 */
#include "portrait_matting/page/pm_id_photo_spec_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kRowGap = 6;

// Empties the layout completely, the trailing stretch included, so whoever refills it has to add
// the stretch again.
void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    // At once: a row that is found by its name must be the one on screen. No row rebuilds the list.
    delete item->widget();
    // takeAt() hands the item over to the caller, and an item does not own its widget, so both are
    // deleted here, the widget first while the item can still name it. For a stretch widget() is
    // null and only the item goes.
    delete item;
  }
}

QString rowStyle(bool selected) {
  return selected ? QStringLiteral("QPushButton { text-align: left; padding: 6px 10px; color: white; font-weight: 600;"
                                   " background: rgba(0,230,75,0.18); border: 1px solid #00E64B; border-radius: 6px; }")
                  : QStringLiteral("QPushButton { text-align: left; padding: 6px 10px; color: white;"
                                   " background: transparent; border: 1px solid transparent; border-radius: 6px; }"
                                   "QPushButton:hover { background: rgba(255,255,255,0.08); }");
}

QString tabStyle(bool selected) {
  return selected ? QStringLiteral("QPushButton { color: black; font-weight: bold; background: #00E64B;"
                                   " border-radius: 14px; padding: 0 12px; }")
                  : QStringLiteral("QPushButton { color: white; background: rgba(255,255,255,0.1);"
                                   " border-radius: 14px; padding: 0 12px; }");
}

}  // namespace

PmIdPhotoSpecDialog::PmIdPhotoSpecDialog(IdPhotoSpecsConfig config, QString category, QString highlightedId,
                                         QWidget* parent)
    : QDialog(parent), _config(std::move(config)), _category(std::move(category)), _highlightedId(std::move(highlightedId)) {
  setWindowTitle(QStringLiteral("证件照规格"));
  setMaximumSize(400, 520);
  auto* layout = new QVBoxLayout(this);
  _search = new QLineEdit;
  _search->setPlaceholderText(QStringLiteral("搜索规格名称或尺寸"));
  _search->setFixedHeight(40);
  layout->addWidget(_search);
  _tabs = new QWidget;
  _tabs->setFixedHeight(28);
  _tabsLayout = new QHBoxLayout(_tabs);
  _tabsLayout->setContentsMargins(0, 0, 0, 0);
  _tabsLayout->setSpacing(kRowGap);
  layout->addWidget(_tabs);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  auto* listHost = new QWidget;
  _list = new QVBoxLayout(listHost);
  _list->setSpacing(kRowGap);
  scroll->setWidget(listHost);
  scroll->setMinimumSize(360, 300);
  layout->addWidget(scroll, 1);
  auto* cancel = new QPushButton(QStringLiteral("取消"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(cancel, 0, Qt::AlignRight);
  connect(_search, &QLineEdit::textChanged, this, [this] { rebuild(); });
  // The tabs have to exist before the first rebuild(), which looks them up by name to style them.
  rebuildTabs();
  rebuild();
  _search->setFocus();
}

void PmIdPhotoSpecDialog::rebuildTabs() {
  for (const IdPhotoCategory& category : _config.selectableCategories()) {
    auto* pill = new QPushButton(category.label);
    pill->setObjectName(QStringLiteral("tab_") + category.id);
    pill->setFixedHeight(28);
    // The id is copied into the handler because `category` refers to an element of the loop's
    // list, which is gone by the time of a click.
    connect(pill, &QPushButton::clicked, this, [this, id = category.id] {
      _category = id;
      rebuild();
    });
    _tabsLayout->addWidget(pill);
  }
  _tabsLayout->addStretch();
}

// A search text of blanks alone counts as no search: the tabs stay visible and the category still
// limits the list.
void PmIdPhotoSpecDialog::rebuild() {
  const bool searching = !_search->text().trimmed().isEmpty();
  _tabs->setVisible(!searching);
  for (const IdPhotoCategory& category : _config.selectableCategories()) {
    // Every tab is restyled, not just the new one, so the tab chosen before loses its highlight.
    // The lookup gives null for an id without a button, hence the test.
    if (QPushButton* pill = tabButton(category.id)) pill->setStyleSheet(tabStyle(category.id == _category));
  }
  rebuildList();
}

void PmIdPhotoSpecDialog::rebuildList() {
  clearLayout(_list);
  const bool searching = !_search->text().trimmed().isEmpty();
  // Without a category the filter covers all of them, so a search is not tied to the tab chosen
  // before; that choice is kept in `_category` and applies again once the box is cleared.
  const QList<IdPhotoSpec> specs =
      _config.filterSelectableSpecs(searching ? std::nullopt : std::optional(_category), _search->text());
  if (specs.isEmpty()) {
    auto* empty = new QLabel(QStringLiteral("无匹配规格"));
    empty->setObjectName(QStringLiteral("noMatch"));
    empty->setAlignment(Qt::AlignCenter);
    _list->addWidget(empty);
  }
  for (const IdPhotoSpec& spec : specs) {
    QString text = spec.comboLabel();
    // Search results mix categories, so each row gets its category's label as a second line.
    if (searching) text += QStringLiteral("\n") + _config.categoryLabel(spec.category);
    auto* row = new QPushButton(text);
    row->setObjectName(QStringLiteral("spec_") + spec.id);
    row->setMinimumHeight(44);
    row->setStyleSheet(rowStyle(spec.id == _highlightedId));
    connect(row, &QPushButton::clicked, this, [this, id = spec.id] {
      // The dialog is already accepted when `picked` goes out, so a slot connected directly sees
      // it closed.
      accept();
      Q_EMIT picked(id);
    });
    _list->addWidget(row);
  }
  _list->addStretch();
}

// Reads the ids back from the widgets on screen. The stretch has no widget and the "noMatch" label
// lacks the prefix, so both are skipped; mid(5) cuts off the five characters of "spec_", turning
// "spec_abc" into "abc".
QStringList PmIdPhotoSpecDialog::shownIds() const {
  QStringList ids;
  for (int i = 0; i < _list->count(); ++i) {
    QWidget* widget = _list->itemAt(i)->widget();
    if (widget && widget->objectName().startsWith(QStringLiteral("spec_"))) ids << widget->objectName().mid(5);
  }
  return ids;
}

// findChild() searches all descendants, so the rows are found inside the scroll area; null when
// that specification is not listed at present.
QPushButton* PmIdPhotoSpecDialog::rowButton(const QString& specId) const {
  return findChild<QPushButton*>(QStringLiteral("spec_") + specId);
}

QPushButton* PmIdPhotoSpecDialog::tabButton(const QString& categoryId) const {
  return findChild<QPushButton*>(QStringLiteral("tab_") + categoryId);
}
