// The specification picker driven through its window as a user does: a field without selectable
// specifications opens nothing; an empty id opens on the first specification's category with it highlighted;
// a search lists matches across categories; a click on a row picks it; every category tab reads in Chinese.
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "portrait_matting/page/id_photo_spec_picker_field.h"
#include "portrait_matting/page/pm_id_photo_spec_dialog.h"

namespace {

// Builds four specifications in three categories, which the tests hand to a picker field as its
// configuration. A click on the field opens a dialog, whose tabs, search box and rows are then
// read or clicked, and a picked row comes back through the field's changed signal. The
// configuration must be set before the field is clicked, and the dialog must be exposed on screen
// before anything in it is clicked. The clicks go to the native window, so they travel Qt's normal
// path to the widget under the point.
IdPhotoSpecsConfig specs() {
  const auto spec = [](const char* id, const char* name, const char* category, int width, int height) {
    return QJsonObject{{"id", id}, {"name", name}, {"category", category}, {"widthPx", width}, {"heightPx", height}};
  };
  return IdPhotoSpecsConfig::parseConfigPayload(QJsonArray{spec("s1", "一寸", "standard", 295, 413),
                                                           spec("v1", "签证", "visa", 600, 600),
                                                           spec("s2", "二寸45", "standard", 413, 579),
                                                           spec("e1", "考试", "exam", 450, 600)});
}

class IdPhotoSpecPickerTest : public ::testing::Test {
 protected:
  // The field is shown as a window of its own, which gives it the window handle that clickField
  // needs. A failed wait here keeps the test body from running.
  void SetUp() override {
    field.resize(240, IdPhotoSpecPickerField::kHeight);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
  }
  // Most tests end with the dialog still open, so it is dismissed before the field is destroyed,
  // and the events this posts get a chance to run.
  void TearDown() override {
    if (PmIdPhotoSpecDialog* dialog = field.openDialog()) dialog->reject();
    QApplication::processEvents();
  }
  void clickField() { QTest::mouseClick(field.windowHandle(), Qt::LeftButton, {}, field.rect().center()); }
  // The click is sent to the widget's window, so its centre is first mapped to window coordinates.
  // A failed assertion leaves only this helper, not the calling test, which goes on to its own
  // checks.
  static void clickWidget(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QApplication::processEvents();  // rows just built get their geometry from the posted layout request
    ASSERT_TRUE(widget->isVisible());
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(widget->window(), widget->rect().center()));
  }
  IdPhotoSpecPickerField field;
};

TEST_F(IdPhotoSpecPickerTest, WithoutASelectableSpecificationNothingOpens) {
  // The default configuration offers nothing to select, so the field shows its prompt.
  EXPECT_EQ(field.text(), QStringLiteral("选择规格"));
  clickField();
  EXPECT_EQ(field.openDialog(), nullptr);
}

TEST_F(IdPhotoSpecPickerTest, AnEmptyIdOpensOnTheFirstSpecificationHighlighted) {
  field.setConfig(specs());
  EXPECT_EQ(field.text(), QStringLiteral("一寸 (295×413px)")) << "the first selectable specification";
  clickField();
  PmIdPhotoSpecDialog* dialog = field.openDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("证件照规格"));
  EXPECT_EQ(dialog->selectedCategory(), QStringLiteral("standard"));
  EXPECT_EQ(dialog->highlightedId(), QStringLiteral("s1"));
  // Only the rows of the open category are listed, so the visa and exam entries are absent until
  // their tab is chosen.
  EXPECT_EQ(dialog->shownIds(), (QStringList{"s1", "s2"}));
  clickWidget(dialog->tabButton(QStringLiteral("visa")));
  EXPECT_EQ(dialog->shownIds(), QStringList{"v1"});
}

TEST_F(IdPhotoSpecPickerTest, SearchingListsMatchesAndAClickPicksOne) {
  field.setConfig(specs());
  field.setSelectedId(QStringLiteral("e1"));
  QSignalSpy changed(&field, &IdPhotoSpecPickerField::changed);
  clickField();
  PmIdPhotoSpecDialog* dialog = field.openDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  EXPECT_EQ(dialog->selectedCategory(), QStringLiteral("exam"));
  // The text matches s2 by its name and e1 by its width of 450. The exam tab is open, yet s2 from
  // the standard category is listed too, in configuration order.
  QTest::keyClicks(dialog->searchBox(), QStringLiteral("45"));
  EXPECT_EQ(dialog->shownIds(), (QStringList{"s2", "e1"}));
  // A found row ends with its category's label, here the one for exam.
  EXPECT_TRUE(dialog->rowButton(QStringLiteral("e1"))->text().endsWith(QStringLiteral("考试报名")));
  clickWidget(dialog->rowButton(QStringLiteral("s2")));
  // Asserted rather than expected, because the next line reads the first recorded signal and needs
  // one to be there.
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.front().front().toString(), QStringLiteral("s2"));
}

TEST_F(IdPhotoSpecPickerTest, EveryCategoryTabReadsInChineseWhateverIdTheServiceFilesItUnder) {
  // The size is the same for all of them, as only the category matters here.
  const auto spec = [](const char* id, const char* name, const char* category) {
    return QJsonObject{{"id", id}, {"name", name}, {"category", category}, {"widthPx", 300}, {"heightPx", 400}};
  };
  field.setConfig(IdPhotoSpecsConfig::parseConfigPayload(
      QJsonArray{spec("1", "一寸", "standard"), spec("3", "驾驶证", "license"), spec("4", "学籍", "school"),
                 spec("5", "社保卡", "social_card")}));
  clickField();
  PmIdPhotoSpecDialog* dialog = field.openDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  QStringList tabs;
  for (const char* id : {"standard", "license", "school", "social_card"}) {
    QPushButton* tab = dialog->tabButton(QString::fromLatin1(id));
    ASSERT_NE(tab, nullptr) << id;
    ASSERT_TRUE(tab->isVisible()) << id;
    tabs << tab->text();
  }
  // The ids school and social_card have no label of their own, so both fall back to the same text
  // and the second gets a number to keep the tabs apart. The raw id never shows.
  EXPECT_EQ(tabs, (QStringList{"常用标准", "驾驶证", "未分类", "未分类 2"}));
  // The tab is still found by its category id, whatever label it carries.
  clickWidget(dialog->tabButton(QStringLiteral("license")));
  EXPECT_EQ(dialog->shownIds(), QStringList{"3"});
}

}  // namespace
