// Scenes of the app's theme, shown by the gallery and measured by the contrast test: the app's dialogs with
// text in them, and Qt's standard widgets and dialogs as the app shows them. The widgets that carry text
// have object names (theme_scene_names) by which both find them.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QFileDialog;
class QMenu;
class QMessageBox;

namespace theme_scene_names {
inline constexpr char kTypedField[] = "typedField";
inline constexpr char kPlaceholderField[] = "placeholderField";
inline constexpr char kDisabledField[] = "disabledField";
inline constexpr char kTextEdit[] = "textEdit";
inline constexpr char kSpinBox[] = "spinBox";
inline constexpr char kComboBox[] = "comboBox";
inline constexpr char kCheckBox[] = "checkBox";
inline constexpr char kLabel[] = "label";
inline constexpr char kPushButton[] = "pushButton";
inline constexpr char kDisabledButton[] = "disabledButton";
inline constexpr char kList[] = "list";
inline constexpr char kTree[] = "tree";
inline constexpr char kTable[] = "table";
}  // namespace theme_scene_names

// A page of Qt's standard widgets with text: line edits (typed, placeholder, disabled), a text edit, a
// spin box, a combo box, a check box, a label, buttons (one disabled), and a list, a tree and a table,
// each with a selected row and, the list, more rows than it shows (a scroll bar).
std::unique_ptr<QWidget> standardWidgetsScene();
// Qt's own context menu of a text field whose text is selected: some entries enabled, some not.
std::unique_ptr<QMenu> fieldContextMenuScene();
// A question in Qt's message box, with its icon and two standard buttons.
std::unique_ptr<QMessageBox> messageBoxScene();
// Qt's widget file dialog, in detail view, over a folder holding a few photos and sub-folders. It lists
// them a moment after it is made: waitForFileDialogListing.
std::unique_ptr<QFileDialog> fileDialogScene();
// Runs the event loop until the dialog lists its folder's entries; false when it did not.
bool waitForFileDialogListing(QFileDialog& dialog);
// Shows Qt's tool tip over `over` and returns it, or nullptr when none shows.
QWidget* shownToolTip(QWidget& over, const QString& text);

// The new-project dialog of face clustering over a page, with a name typed into its field.
// With a check box under the field when `checkBoxText` is not empty.
std::unique_ptr<QWidget> newProjectDialogScene(QString checkBoxText = {});
// The photo column of face clustering's clustered view with one photo selected: its details and its two
// faces, one of a named person and one of nobody. `photo` draws the photo.
std::unique_ptr<QWidget> photoDetailsScene(const std::function<QImage(QSize)>& photo);
