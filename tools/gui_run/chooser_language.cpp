/*
 * Works in three steps that depend on their order: a real click switches the chooser to its detail
 * view, the event loop runs until the list has rows, and only then are the visible texts gathered
 * and filtered. Reading earlier would miss the type and date cells, which exist only for listed
 * rows. When the first wait finds nothing, one click on the parent button gives the list a second
 * chance.
 */
#include "chooser_language.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTreeView>

#include "event_loop_wait.h"
#include "user_input.h"

namespace {

// The columns of the detail view after the name: size, type and date.
constexpr int kFirstDetailColumn = 1;
// How long a folder is given to list its entries before it counts as empty.
constexpr std::chrono::seconds kListingWait{2};

// Two Latin letters in a row make a word: "Date" and "KB" match, a lone "A" does not.
bool hasLatinWord(const QString& text) {
  static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
  return word.match(text).hasMatch();
}

QStringList shownTexts(const QFileDialog& chooser, const QTreeView& details) {
  QStringList texts;
  for (const QLabel* label : chooser.findChildren<QLabel*>()) {
    if (label->isVisible()) texts.append(label->text());
  }
  for (const QAbstractButton* button : chooser.findChildren<QAbstractButton*>()) {
    if (button->isVisible()) texts << button->text() << button->toolTip();
  }
  // The file types offered; the folder box above the list shows a path.
  if (const auto* types = chooser.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")); types && types->isVisible()) {
    for (int i = 0; i < types->count(); ++i) texts.append(types->itemText(i));
  }
  const QAbstractItemModel& listing = *details.model();
  for (int column = 0; column < listing.columnCount(details.rootIndex()); ++column) {
    // A hidden column is not read by the user, so neither its header nor its cells count.
    if (details.isColumnHidden(column)) continue;
    texts.append(listing.headerData(column, Qt::Horizontal).toString());
    // The name column gives its header only. With four columns shown and two rows, the list adds 4
    // headers and 3 * 2 = 6 cells.
    if (column < kFirstDetailColumn) continue;
    for (int row = 0; row < listing.rowCount(details.rootIndex()); ++row) {
      texts.append(listing.index(row, column, details.rootIndex()).data().toString());
    }
  }
  return texts;
}

}  // namespace

std::expected<QStringList, QString> englishInChooserDetailView(QFileDialog& chooser, std::chrono::milliseconds safety) {
  auto* detailButton = chooser.findChild<QAbstractButton*>(QStringLiteral("detailModeButton"));
  auto* details = chooser.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (detailButton == nullptr || details == nullptr) return std::unexpected(QStringLiteral("the chooser has no detail view"));
  if (auto clicked = clickAsUserWhenFree(*detailButton, safety); !clicked) return std::unexpected(clicked.error());
  // The waits run the event loop, in which the view may be deleted; the guarded pointer then turns
  // null and the condition stays false.
  QPointer<QTreeView> guarded = details;
  const auto listing = [&] { return guarded && guarded->isVisible() && guarded->model()->rowCount(guarded->rootIndex()) > 0; };
  // A folder without folders in it lists nothing: its parent lists at least that folder.
  if (!waitUntil(listing, kListingWait, QStringLiteral("the chooser listing its folder"))) {
    auto* up = chooser.findChild<QAbstractButton*>(QStringLiteral("toParentButton"));
    if (up == nullptr) return std::unexpected(QStringLiteral("the chooser has no button to the parent folder"));
    if (auto clicked = clickAsUserWhenFree(*up, safety); !clicked) return std::unexpected(clicked.error());
  }
  // Returns at once when the first wait already saw rows; after the climb it gives the parent
  // folder the full safety time.
  const auto listed = waitUntil(listing, safety, QStringLiteral("the chooser's detail view listing a folder"));
  if (!listed) return std::unexpected(listed.error());
  QStringList english;
  for (const QString& text : shownTexts(chooser, *details)) {
    // Each text is reported once, in the order first met; an empty list means that no Latin word
    // was found.
    if (hasLatinWord(text) && !english.contains(text)) english.append(text);
  }
  return english;
}
