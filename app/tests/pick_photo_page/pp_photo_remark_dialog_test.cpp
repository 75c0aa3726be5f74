// The photo remark dialog over a window: its tag chips and remark box by the project's settings, clicked and
// typed into, and what it stores.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "page/component/common/decoded_image_cache.h"
#include "page/component/common/dialog_route.h"
#include "photo_tools/pt_dialog_input.h"
#include "pick_photo/page/remark/photo_remark_dialog.h"
#include "pick_photo/page/remark/pp_remark_tags.h"
#include "support/pump_until.h"

namespace {

using test_support::ptClickOn;
using test_support::pumpUntil;

// No value splits into no tags, but an empty string splits into one empty tag, and empty parts
// between commas are kept.
TEST(PpRemarkTags, SplitToggleAndJoin) {
  EXPECT_EQ(ppSplitTags(std::nullopt), QStringList());
  EXPECT_EQ(ppSplitTags(QString()), QStringList{QString()});
  EXPECT_EQ(ppSplitTags(QStringLiteral("a,,b")), (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
  QStringList tags{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")};
  // Toggling a tag that is present removes only its first occurrence, so a,b,a becomes b,a. A tag
  // that is absent goes to the end.
  ppToggleTag(tags, QStringLiteral("a"));
  EXPECT_EQ(tags, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
  ppToggleTag(tags, QStringLiteral("c"));
  EXPECT_EQ(ppJoinTags(tags), QStringLiteral("b,a,c"));
  // An empty list is stored as no value rather than as an empty string, and the same holds for an
  // empty remark.
  EXPECT_EQ(ppJoinTags({}), std::nullopt);
  EXPECT_EQ(ppStoredRemark(QString()), std::nullopt);
  EXPECT_EQ(ppStoredRemark(QStringLiteral("提亮")), QStringLiteral("提亮"));
}

class PpPhotoRemarkDialog : public ::testing::Test {
 protected:
  // Set settings before calling this. It returns once the dialog is visible, without waiting for
  // the task, so the test can then work the dialog. Each earlier dialog must be gone first, since
  // dialog() takes the first one it finds.
  void open(std::optional<QString> tags, std::optional<QString> remark) {
    window.resize(900, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    LocalPhoto photo;
    photo.imageId = 9;
    photo.fileName = QStringLiteral("IMG_9.jpg");
    photo.path = QStringLiteral("/nowhere/IMG_9.jpg");
    photo.tags = std::move(tags);
    photo.remark = std::move(remark);
    PpRemarkSeams seams;
    seams.settings = [this] { return settings; };
    seams.updateTagsAndRemark = [this](const LocalPhoto& stored) -> QCoro::Task<> {
      // Kept as optionals so that a test can tell no value from an empty string.
      storedTags.push_back(stored.tags);
      storedRemarks.push_back(stored.remark);
      co_return;
    };
    seams.showSaved = [this](const QString& message) { saved.push_back(message); };
    showing = std::make_unique<QCoro::Task<>>(showPhotoRemarkDialog(&window, photo, seams, images));
    ASSERT_TRUE(pumpUntil([&] { return dialog() != nullptr && dialog()->isVisible(); }));
  }
  // Null once the dialog is no longer a child of the window, which is what the tests wait for
  // after closing it.
  PhotoRemarkDialog* dialog() const { return window.findChild<PhotoRemarkDialog*>(); }
  // Searches the whole window and skips hidden buttons, so a null result can also mean that the
  // button exists but is not shown.
  QPushButton* button(const QString& text) const {
    for (QPushButton* candidate : window.findChildren<QPushButton*>())
      if (candidate->isVisible() && candidate->text() == text) return candidate;
    return nullptr;
  }
  // Counts every visible button of the dialog except cancel and done as a chip, so a button added
  // to the dialog would turn up here too.
  QStringList chips() const {
    QStringList texts;
    for (QPushButton* candidate : dialog()->findChildren<QPushButton*>())
      if (candidate->isVisible() && candidate->text() != QStringLiteral("取消") && candidate->text() != QStringLiteral("完成"))
        texts.append(candidate->text());
    return texts;
  }
  void clickChip(const QString& tag) {
    ptClickOn(button(tag));
    // Carries out pending deleteLater calls now, so that a chip deleted that way cannot be found
    // by the next lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Waits until the dialog is gone, so what it stored can be read and another one opened.
  void finish() {
    ptClickOn(button(QStringLiteral("完成")));
    ASSERT_TRUE(pumpUntil([&] { return dialog() == nullptr; }));
  }

  QWidget window;
  DecodedImageCache images;
  // Holds a value from the start, so tests can write to its fields directly.
  std::optional<PpProjectSettings> settings = PpProjectSettings{};
  std::vector<std::optional<QString>> storedTags;
  std::vector<std::optional<QString>> storedRemarks;
  std::vector<QString> saved;
  // Declared last and so destroyed first, before the records, the image cache and the window that
  // the dialog was given.
  std::unique_ptr<QCoro::Task<>> showing;
};

// The photo has a,b and the project lists b,c, so only b and c are chips and a cannot be clicked
// away. Clicking c and then b goes from a,b through a,b,c to a,c.
TEST_F(PpPhotoRemarkDialog, TagsOutsideTheListStayAndClicksAddOrRemoveInOrder) {
  settings->statusTags = 1;
  settings->tags = QStringLiteral("b,c");
  const struct {
    std::vector<const char*> clicks;
    std::optional<QString> stored;
  } cases[] = {
      {{}, QStringLiteral("a,b")},
      {{"c"}, QStringLiteral("a,b,c")},
      {{"c", "b"}, QStringLiteral("a,c")},
  };
  for (const auto& c : cases) {
    open(QStringLiteral("a,b"), std::nullopt);
    EXPECT_EQ(chips(), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    for (const char* tag : c.clicks) clickChip(QString::fromUtf8(tag));
    finish();
    // Each case adds one entry, so the last one belongs to this pass of the loop.
    EXPECT_EQ(storedTags.back(), c.stored);
    EXPECT_EQ(saved.back(), QStringLiteral("已保存"));
  }
}

TEST_F(PpPhotoRemarkDialog, UnselectingEveryTagAndEmptyingTheRemarkStoresNone) {
  settings->statusTags = 1;
  settings->statusRemark = 1;
  settings->tags = QStringLiteral("a");
  open(QStringLiteral("a"), QStringLiteral("提亮"));
  clickChip(QStringLiteral("a"));
  auto* box = dialog()->findChild<QPlainTextEdit*>();
  ASSERT_TRUE(box->isVisible());
  EXPECT_EQ(box->toPlainText(), QStringLiteral("提亮"));
  ptClickOn(box);
  // Select all, then delete, as a user would empty the box.
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_Backspace);
  finish();
  // With the only tag unselected and the box empty, both must be stored as no value, not as "".
  EXPECT_EQ(storedTags.back(), std::nullopt);
  EXPECT_EQ(storedRemarks.back(), std::nullopt);
}

TEST_F(PpPhotoRemarkDialog, TheRemarkBoxTakesNoMoreThan140Characters) {
  settings->statusTags = 0;
  settings->statusRemark = 1;
  open(std::nullopt, std::nullopt);
  EXPECT_TRUE(chips().isEmpty());
  auto* box = dialog()->findChild<QPlainTextEdit*>();
  ptClickOn(box);
  // Ten characters more than the limit; the surplus is dropped and the first 140 are what gets
  // stored.
  QTest::keyClicks(box, QString(150, QLatin1Char('x')));
  EXPECT_EQ(box->toPlainText().size(), PhotoRemarkDialog::kMaxRemarkLength);
  finish();
  EXPECT_EQ(storedRemarks.back(), QString(140, QLatin1Char('x')));
}

TEST_F(PpPhotoRemarkDialog, WithNeitherSectionCancelStoresNothing) {
  settings->statusTags = 0;
  settings->statusRemark = 0;
  // The project does list tags, so the lack of chips below comes from statusTags being 0, not from
  // an empty list.
  settings->tags = QStringLiteral("a,b");
  open(QStringLiteral("a"), std::nullopt);
  EXPECT_TRUE(chips().isEmpty());
  // The remark box is still made when its section is off, only hidden, so the test checks
  // visibility rather than a null pointer.
  EXPECT_FALSE(dialog()->findChild<QPlainTextEdit*>()->isVisible());
  ptClickOn(button(QStringLiteral("取消")));
  ASSERT_TRUE(pumpUntil([&] { return dialog() == nullptr; }));
  // No entry at all means that the store operation was never called, which differs from an entry
  // holding no value.
  EXPECT_TRUE(storedTags.empty());
  // Saving with the sections hidden writes the values it started with.
  open(QStringLiteral("a"), QStringLiteral("r"));
  finish();
  EXPECT_EQ(storedTags.back(), QStringLiteral("a"));
  EXPECT_EQ(storedRemarks.back(), QStringLiteral("r"));
}

}  // namespace
