// Texts rendered in the app's theme, measured against what lies behind them: Qt's standard widgets and
// dialogs, and the app's own dialogs from the widget gallery.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "page/component/common/ai_image_form_style.h"
#include "page/component/common/app_style.h"
#include "text_contrast_probe.h"
#include "theme_gallery_scenes.h"
#include "wcag_contrast.h"

namespace theme_test {
namespace {

namespace scene = theme_scene_names;

// Shows the window and lets its queued layout and clean-up run, as a frame on screen would.
void showSettled(QWidget& window) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCoreApplication::sendPostedEvents();
  // The call above holds back deleteLater requests made at this loop level; they run only when
  // their event type is asked for. Without this, widgets already given up could still turn up in a
  // search for children.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Call it once the window has settled, since each spot is measured by rendering its window twice.
// An empty list fails, so a scene without texts cannot pass unnoticed. A text that does not show
// measures 1 and misses both limits, 3 and 4.5.
void expectReadable(const std::vector<TextSpot>& spots) {
  ASSERT_FALSE(spots.empty());
  for (const TextSpot& spot : spots) {
    ASSERT_NE(spot.owner, nullptr) << spot.name.toStdString();
    const MeasuredContrast measured = measureTextContrast(spot);
    EXPECT_GE(measured.ratio, spot.required) << spot.name.toStdString() << ": contrast " << measured.ratio << " over "
                                             << measured.textPixels << " text pixels";
  }
}

// The scene's widget of that name; a scene without it fails the test.
template <class W>
W* child(QWidget& root, const char* name) {
  W* found = root.findChild<W*>(QString::fromLatin1(name));
  // ASSERT macros need a void function, so a missing widget is reported by throwing, which
  // GoogleTest counts as a failure of the running test.
  if (found == nullptr) throw std::runtime_error(std::string("the scene has no ") + name);
  return found;
}

// A row of a view, where its delegate draws it (in the view's coordinates).
TextSpot rowSpot(const QString& name, QAbstractItemView* view, const QModelIndex& index) {
  const QRect inViewport = view->visualRect(index);
  // visualRect counts from the viewport, which a frame or header shifts inside the view: a row at
  // y 0 in a viewport at y 25 lies at y 25 of the view. An invalid index gives an empty rectangle,
  // hence no text pixels and a failed check.
  return TextSpot{name, view, inViewport.translated(view->viewport()->pos()), kTextContrast};
}

TextSpot headerSpot(const QString& name, QHeaderView* header, int section) {
  // A section has a position and size along the header and takes its full thickness across. A
  // horizontal section starting at x 80, 60 wide in a header 24 high, gives the cell (80, 0, 60,
  // 24).
  const QRect cell =
      header->orientation() == Qt::Horizontal
          ? QRect(header->sectionViewportPosition(section), 0, header->sectionSize(section), header->height())
          : QRect(0, header->sectionViewportPosition(section), header->width(), header->sectionSize(section));
  return TextSpot{name, header, cell.translated(header->viewport()->pos()), kTextContrast};
}

// The combo box's text field, without the arrow (drawn in the text's colour).
TextSpot comboTextSpot(QComboBox* combo) {
  // The combo box's own initStyleOption is protected, so the option is filled by hand with what
  // the style needs to place the text field.
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.currentText = combo->currentText();
  option.subControls = QStyle::SC_All;
  // With the arrow inside the area, its pixels would change along with the text's and could supply
  // the contrast even if the text did not show.
  const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
  return TextSpot{QStringLiteral("combo box"), combo, field, kTextContrast};
}

// The check box's text, without the tick (drawn in the text's colour).
TextSpot checkBoxTextSpot(QCheckBox* box) {
  QStyleOptionButton option;
  option.initFrom(box);
  option.text = box->text();
  const QRect text = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
  return TextSpot{QStringLiteral("check box"), box, text, kTextContrast};
}

// The spin box's field; the spin box colours it.
TextSpot spinBoxTextSpot(QSpinBox* spin) {
  auto* field = spin->findChild<QLineEdit*>();
  // The inner line edit is the owner because its area is measured, while the last value makes the
  // probe hide the texts through the spin box's style sheet, which reaches the field as its child.
  return TextSpot{QStringLiteral("spin box"), field, field->rect(), kTextContrast, spin};
}

// Draws the picture in code, so the tests need no image file. Both radii follow the height, which
// keeps the oval's shape at any aspect ratio: 200 x 100 puts the centre at (80, 45) with radii 12
// and 15.
QImage themeTestPhoto(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(0x8A, 0x9B, 0xB0));
  QPainter painter(&image);
  painter.setBrush(QColor(0xF2, 0xD0, 0xB0));
  painter.drawEllipse(QPointF(size.width() * 0.4, size.height() * 0.45), size.height() * 0.12, size.height() * 0.15);
  return image;
}

TEST(ThemeContrastTest, StandardWidgets) {
  const std::unique_ptr<QWidget> page = standardWidgetsScene();
  // Whatever the window cuts off yields no text pixels, so the page must be large enough to show
  // the measured spots.
  page->resize(760, 620);
  showSettled(*page);
  auto* list = child<QListWidget>(*page, scene::kList);
  auto* tree = child<QTreeWidget>(*page, scene::kTree);
  auto* table = child<QTableWidget>(*page, scene::kTable);
  // Placeholders get their limit by hand, because wholeWidgetSpot would ask 4.5 of an enabled
  // field. The text edit is measured by its viewport, which leaves out the frame. The selected
  // rows come from currentIndex, so the scene has to set a current item in the list, the tree and
  // the table.
  expectReadable({
      wholeWidgetSpot(QStringLiteral("label"), child<QWidget>(*page, scene::kLabel)),
      wholeWidgetSpot(QStringLiteral("typed text"), child<QWidget>(*page, scene::kTypedField)),
      TextSpot{QStringLiteral("placeholder"), child<QWidget>(*page, scene::kPlaceholderField),
               child<QWidget>(*page, scene::kPlaceholderField)->rect(), kSteppedBackContrast},
      wholeWidgetSpot(QStringLiteral("disabled field"), child<QWidget>(*page, scene::kDisabledField)),
      TextSpot{QStringLiteral("text edit"), child<QTextEdit>(*page, scene::kTextEdit),
               child<QTextEdit>(*page, scene::kTextEdit)->viewport()->geometry(), kTextContrast},
      spinBoxTextSpot(child<QSpinBox>(*page, scene::kSpinBox)),
      comboTextSpot(child<QComboBox>(*page, scene::kComboBox)),
      checkBoxTextSpot(child<QCheckBox>(*page, scene::kCheckBox)),
      wholeWidgetSpot(QStringLiteral("button"), child<QWidget>(*page, scene::kPushButton)),
      wholeWidgetSpot(QStringLiteral("disabled button"), child<QWidget>(*page, scene::kDisabledButton)),
      rowSpot(QStringLiteral("list row"), list, list->model()->index(0, 0)),
      rowSpot(QStringLiteral("selected list row"), list, list->currentIndex()),
      rowSpot(QStringLiteral("tree row"), tree, tree->model()->index(0, 1)),
      rowSpot(QStringLiteral("selected tree row"), tree, tree->currentIndex()),
      headerSpot(QStringLiteral("tree header"), tree->header(), 0),
      rowSpot(QStringLiteral("table cell"), table, table->model()->index(0, 1)),
      rowSpot(QStringLiteral("selected table cell"), table, table->currentIndex()),
      headerSpot(QStringLiteral("table header"), table->horizontalHeader(), 0),
      headerSpot(QStringLiteral("table row number"), table->verticalHeader(), 0),
  });
}

TEST(ThemeContrastTest, ComboBoxPopup) {
  const std::unique_ptr<QWidget> page = standardWidgetsScene();
  showSettled(*page);
  auto* combo = child<QComboBox>(*page, scene::kComboBox);
  combo->showPopup();
  // The view sits in the pop-up's own window, so that window is the one rendered, not the page.
  QAbstractItemView* view = combo->view();
  ASSERT_TRUE(view->isVisible());
  // The pop-up's rows are drawn in the combo box's colours.
  TextSpot row = rowSpot(QStringLiteral("popup row"), view, view->model()->index(2, 0));
  row.colouredBy = combo;
  // Row 0 stands for the current entry, which holds only while the scene's combo box has its first
  // entry chosen.
  TextSpot current = rowSpot(QStringLiteral("popup current row"), view, view->model()->index(0, 0));
  current.colouredBy = combo;
  expectReadable({row, current});
  combo->hidePopup();
}

TEST(ThemeContrastTest, ContextMenu) {
  const std::unique_ptr<QMenu> menu = fieldContextMenuScene();
  // popup returns at once, while exec would block the test until the menu closed.
  menu->popup(QPoint(40, 40));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
  QAction* firstEnabled = nullptr;
  QAction* firstDisabled = nullptr;
  for (QAction* action : menu->actions()) {
    // A separator has no text to measure, and an entry that opens a submenu also draws an arrow
    // inside its rectangle.
    if (action->isSeparator() || action->menu() != nullptr) continue;
    // The reference picks the slot for this entry's state, so only the first of each kind is kept:
    // of disabled, enabled, disabled, the first two are taken.
    QAction*& first = action->isEnabled() ? firstEnabled : firstDisabled;
    if (first == nullptr) first = action;
  }
  ASSERT_TRUE(firstEnabled && firstDisabled);
  expectReadable({TextSpot{QStringLiteral("menu entry"), menu.get(), menu->actionGeometry(firstEnabled), kTextContrast},
                  TextSpot{QStringLiteral("disabled menu entry"), menu.get(), menu->actionGeometry(firstDisabled),
                           kSteppedBackContrast}});
  // Set only after the first measurement, which needs the entry in its plain state. This
  // highlights it without moving a real pointer.
  menu->setActiveAction(firstEnabled);
  expectReadable({TextSpot{QStringLiteral("menu entry under the pointer"), menu.get(),
                           menu->actionGeometry(firstEnabled), kTextContrast}});
}

TEST(ThemeContrastTest, ToolTip) {
  const std::unique_ptr<QWidget> page = standardWidgetsScene();
  showSettled(*page);
  QWidget* tip = shownToolTip(*child<QWidget>(*page, scene::kPushButton), QStringLiteral("导出选中的照片"));
  // A null tip has to end the test here, because wholeWidgetSpot reads the widget's rectangle
  // straight away.
  ASSERT_NE(tip, nullptr);
  expectReadable({wholeWidgetSpot(QStringLiteral("tool tip"), tip)});
}

// The AI image forms' empty fields: their placeholders step back, and are still read.
TEST(ThemeContrastTest, AiImageFormPlaceholders) {
  QWidget page;
  page.resize(360, 240);
  auto* column = new QVBoxLayout(&page);
  // Ownership is released to a raw pointer here and passes to the page when the layout takes the
  // widget in.
  QLineEdit* key = AiImageFormStyle::inputBox(QStringLiteral("请输入 API Key")).release();
  AiImagePromptBox* prompt = AiImageFormStyle::promptBox(true).release();
  column->addWidget(key);
  column->addWidget(prompt);
  showSettled(page);
  // Both fields must stay empty: typed text would be drawn instead of the placeholder and measured
  // against the lesser limit.
  expectReadable({TextSpot{QStringLiteral("key placeholder"), key, key->rect(), kSteppedBackContrast},
                  TextSpot{QStringLiteral("prompt placeholder"), prompt, prompt->rect(), kSteppedBackContrast}});
}

// An unchecked box is seen by its outline, which needs the contrast of a control's edge against the page
// and the dialog it stands on.
TEST(ThemeContrastTest, AnUncheckedBoxShowsItsOutline) {
  for (const QRgb behind : {app_style::kPageBackground, app_style::kDialogBackground}) {
    SCOPED_TRACE(QColor::fromRgba(behind).name().toStdString());
    QWidget page;
    page.setObjectName(QStringLiteral("page"));
    // The rule names the page by its object name, so the background does not carry over to the
    // check box and change how it is drawn.
    page.setStyleSheet(QStringLiteral("QWidget#page { background: %1; }").arg(QColor::fromRgba(behind).name()));
    page.resize(200, 60);
    auto* box = new QCheckBox(QStringLiteral("显示文件名"), &page);
    box->move(20, 20);
    showSettled(page);
    QStyleOptionButton option;
    option.initFrom(box);
    // The style answers in the box's coordinates, while the picture is of the page. Adding the
    // box's position turns an indicator at (0, 4) into (20, 24).
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).translated(box->pos());
    const QImage shot = page.grab().toImage();
    const QColor background = QColor::fromRgb(behind);
    // Equal colours have a contrast of 1, so an outline that cannot be told from the background
    // stays there and fails against 3.
    double outline = 1.0;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
      for (int x = indicator.left(); x <= indicator.right(); ++x) {
        // Only a ring two pixels wide counts, so the indicator's inside cannot stand in for a
        // missing outline. For an indicator 16 wide at x 20, right() is 35 and the side columns
        // are 20, 21, 34 and 35.
        const bool edge = x <= indicator.left() + 1 || x >= indicator.right() - 1 || y <= indicator.top() + 1 ||
                          y >= indicator.bottom() - 1;
        if (edge) outline = std::max(outline, contrastRatio(shot.pixelColor(x, y), background));
      }
    }
    EXPECT_GE(outline, kSteppedBackContrast) << "the unchecked box's edge against its background";
  }
}

TEST(ThemeContrastTest, MessageBox) {
  const std::unique_ptr<QMessageBox> box = messageBoxScene();
  showSettled(*box);
  // Collected after the box has settled, because each spot stores its widget's rectangle at that
  // moment and a later layout would make it stale.
  expectReadable(textSpotsUnder(*box));
}

TEST(ThemeContrastTest, FileDialog) {
  const std::unique_ptr<QFileDialog> dialog = fileDialogScene();
  // The dialog's file model reads the folder in the background, so rows can be counted only once
  // the listing has arrived.
  ASSERT_TRUE(waitForFileDialogListing(*dialog));
  dialog->resize(820, 480);
  showSettled(*dialog);
  // These are object names inside Qt's own file dialog; a native one has no such widgets. The
  // visibility check below makes sure that the detailed list is the view in use.
  auto* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
  ASSERT_TRUE(files && places && files->isVisible());
  const QModelIndex folder = files->rootIndex();
  // Two entries are needed: row 0 as the plain file and another one as the selected file.
  ASSERT_GE(files->model()->rowCount(folder), 2);
  std::vector<TextSpot> spots = textSpotsUnder(*dialog);
  spots.push_back(rowSpot(QStringLiteral("file"), files, files->model()->index(0, 0, folder)));
  // value(0) gives an invalid index when nothing is selected, so the spot is empty and the
  // contrast check fails instead of the access crashing.
  spots.push_back(rowSpot(QStringLiteral("selected file"), files, files->selectionModel()->selectedRows().value(0)));
  spots.push_back(headerSpot(QStringLiteral("file list header"), files->header(), 0));
  spots.push_back(rowSpot(QStringLiteral("place"), places, places->model()->index(0, 0)));
  expectReadable(spots);
}

// The app's own dialogs: every text but the filled button's, whose white on the accent green is the
// design's own pair.
std::vector<TextSpot> appTextSpotsUnder(QWidget& root) {
  std::vector<TextSpot> spots = textSpotsUnder(root);
  // Only an enabled filled button is dropped; a disabled one stays in the list and still has to
  // reach 3.
  std::erase_if(spots, [](const TextSpot& spot) {
    return spot.owner->isEnabled() && spot.owner->objectName() == QLatin1String(app_style_names::kFilledButton);
  });
  return spots;
}

TEST(ThemeContrastTest, NewProjectDialogWithATypedName) {
  const std::unique_ptr<QWidget> page = newProjectDialogScene();
  page->resize(800, 480);
  showSettled(*page);
  auto* field = page->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  // An empty field would be measured by its placeholder against 3, and the typed name's limit of
  // 4.5 would go untested.
  ASSERT_FALSE(field->text().isEmpty());
  const std::vector<TextSpot> spots = appTextSpotsUnder(*page);
  // textSpotsUnder skips hidden widgets, so this proves that the field is among the texts
  // measured.
  ASSERT_TRUE(std::any_of(spots.begin(), spots.end(), [field](const TextSpot& spot) { return spot.owner == field; }));
  expectReadable(spots);
}

TEST(ThemeContrastTest, PhotoDetailsWithAPhotoSelected) {
  const std::unique_ptr<QWidget> page = photoDetailsScene(themeTestPhoto);
  page->resize(300, 720);
  showSettled(*page);
  const std::vector<TextSpot> spots = appTextSpotsUnder(*page);
  // Searching the names works because textSpotsUnder writes each widget's text into its spot's
  // name, as in QLabel "文件名".
  const auto shows = [&spots](const QString& text) {
    return std::any_of(spots.begin(), spots.end(),
                       [&text](const TextSpot& spot) { return spot.name.contains(text); });
  };
  // Without these texts the panel would not be showing the photo's details, and the check could
  // pass on the few texts left.
  ASSERT_TRUE(shows(QStringLiteral("图片详情")) && shows(QStringLiteral("文件名")) && shows(QStringLiteral("张三")));
  expectReadable(spots);
}

}  // namespace
}  // namespace theme_test
