// The picked-photos gallery in a window: its list follows the selection, and its selection control and Space
// take a photo out of the selection after a confirmation.
#include <QLabel>
#include <QTextDocumentFragment>

#include <deque>

#include "page/component/common/progress_ring.h"
#include "photo_tools/pt_dialog_input.h"
#include "pick_photo/page/gallery/picked_gallery_page.h"
#include "pick_photo/page/gallery/pp_gallery_select_control.h"
#include "pp_gallery_fixture.h"

namespace {

using namespace pp_gallery_test;
using test_support::ptClickOn;

// The selection of a project: `check` unselects, and each update of the controller rebuilds the page.
struct SelectionStandIn {
  // Holds the full list, selected or not. The gallery is shown the photos whose status is 1, so
  // changing a status here and calling update() acts like a change from elsewhere.
  ControllerStandIn controller;
  std::vector<QString> questions;
  std::deque<bool> answers;
  // Null until open() sets it, which makes update() do nothing while there is no page.
  PickedGalleryPage* page = nullptr;

  std::vector<LocalPhoto> selected() const {
    std::vector<LocalPhoto> photos;
    for (const LocalPhoto& photo : controller.photos)
      if (photo.status == 1) photos.push_back(photo);
    return photos;
  }
  void update() {
    if (page != nullptr) page->refresh();
  }
  // The callbacks capture this object's address, so it must stay in place while a page uses them.
  // The tests reset it by assigning to it, which keeps the address.
  PpPickedGallerySeams seams() {
    PpPickedGallerySeams seams;
    seams.gallery = controller.seams();
    // Replaces the photo list supplied by the controller's seams, so it has to follow the line
    // that copies them.
    seams.gallery.photos = [this] { return selected(); };
    seams.check = [this](const LocalPhoto& photo) -> QCoro::Task<bool> {
      for (LocalPhoto& held : controller.photos) {
        // The gallery works on copies made by selected(), so the held photo is found by its id and
        // not by its address.
        if (held.imageId != photo.imageId) continue;
        held.status = held.status == 1 ? 0 : 1;
        controller.calls.push_back(QStringLiteral("check %1").arg(photo.imageId));
        // The status is flipped before the rebuild, so the page already reads the shorter list
        // when it refreshes. An unknown id changes nothing and yields false.
        update();
        co_return true;
      }
      co_return false;
    };
    seams.confirm = [this](QString title, QString) -> QCoro::Task<bool> {
      questions.push_back(title);
      // With no answer queued the reply is no, so a test that forgets to queue one can't remove a
      // photo by accident.
      const bool yes = !answers.empty() && answers.front();
      if (!answers.empty()) answers.pop_front();
      co_return yes;
    };
    seams.signalUpdate = [this] { update(); };
    return seams;
  }
};

class PpPickedGallery : public ::testing::Test {
 protected:
  // Writes the photos, selects them all and shows the page at the zero-based index start. Photo
  // ids begin at 1, so index 3 is photo 4.
  void open(int start, int count) {
    selection.controller.photos = writePhotos(folder, count);
    for (LocalPhoto& photo : selection.controller.photos) photo.status = 1;
    page = std::make_unique<PickedGalleryPage>(start, selection.seams(), images);
    // Set once the page is built, so that later updates reach this page and not one from an
    // earlier open().
    selection.page = page.get();
    page->resize(1280, 800);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  }
  // The counter's label holds rich text, which is reduced to plain text such as "2 / 3". An empty
  // string means no counter is visible.
  QString counterText() const {
    for (QLabel* counter : page->findChildren<QLabel*>(QStringLiteral("ppGalleryCounter")))
      if (counter->isVisible()) return QTextDocumentFragment::fromHtml(counter->text()).toPlainText();
    return {};
  }
  PpGallerySelectControl* selectControl() const {
    for (PpGallerySelectControl* control : page->findChildren<PpGallerySelectControl*>())
      if (control->isVisible()) return control;
    return nullptr;
  }
  // The keys go to the native window, so they take the same route through Qt as real ones. Widgets
  // replaced by the rebuild are then deleted, so later lookups don't find them.
  void pressSpace() {
    QTest::keyPress(page->windowHandle(), Qt::Key_Space);
    QTest::keyRelease(page->windowHandle(), Qt::Key_Space);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QTemporaryDir folder;
  DecodedImageCache images;
  SelectionStandIn selection;
  // Declared last so that it is destroyed first, while the selection, image cache and photo folder
  // it was built from still exist.
  std::unique_ptr<PickedGalleryPage> page;
};

TEST_F(PpPickedGallery, RemovingShowsThePhotoBeforeOrAtTheStartTheOneThatFollowed) {
  const struct {
    int start;
    const char* counterAfter;
    // Removing photo 1 at index 0 leaves 2, 3, 4, 5 and shows 2 as "1 / 4". Removing photo 4 at
    // index 3 leaves 1, 2, 3, 5 and steps back to 3 as "3 / 4".
    std::int64_t shownAfter;
  } cases[] = {{0, "1 / 4", 2}, {3, "3 / 4", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    // Clears the questions and the page pointer from the last case; it must come before the answer
    // is queued, which it would otherwise wipe.
    selection = {};
    selection.answers = {true};
    open(c.start, 5);
    ptClickOn(selectControl());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(selection.questions, (std::vector<QString>{QStringLiteral("确定不选这张照片了吗？")}));
    EXPECT_EQ(counterText(), QString::fromUtf8(c.counterAfter));
    ASSERT_NE(page->browse().current(), nullptr);
    EXPECT_EQ(page->browse().current()->imageId, c.shownAfter);
  }
}

TEST_F(PpPickedGallery, DecliningChangesNothingAndStarModeSpaceStillAsks) {
  selection.controller.state.pickMode = 1;
  open(1, 3);
  // The page is on photo 2 of 3. Declining leaves it there with no check call; accepting next
  // removes it, and the page steps back to photo 1 of the remaining 1 and 3, hence "1 / 2".
  selection.answers = {false};
  pressSpace();
  EXPECT_EQ(selection.questions.size(), 1u);
  EXPECT_TRUE(selection.controller.calls.empty());
  EXPECT_EQ(counterText(), QStringLiteral("2 / 3"));
  selection.answers = {true};
  pressSpace();
  EXPECT_EQ(selection.controller.calls, (std::vector<QString>{QStringLiteral("check 2")}));
  EXPECT_EQ(counterText(), QStringLiteral("1 / 2"));
}

TEST_F(PpPickedGallery, RemovingTheOnlySelectedPhotoClosesThePage) {
  selection.answers = {true};
  open(0, 1);
  ptClickOn(selectControl());
  // An emptied selection closes the page here, exactly once, because the user emptied it; the next
  // test empties it from outside and the page stays open.
  EXPECT_EQ(selection.controller.closed, 1);
}

TEST_F(PpPickedGallery, RemoteUnselectionsShrinkTheListAndUnselectingAllShowsTheRing) {
  open(4, 5);
  // Photos 5 and 2 go while 5 is on show. Photos 1, 3 and 4 remain, and the position falls back to
  // the last of them, photo 4 at "3 / 3".
  selection.controller.photos[4].status = 0;
  selection.controller.photos[1].status = 0;
  selection.update();
  EXPECT_EQ(counterText(), QStringLiteral("3 / 3"));
  EXPECT_EQ(page->browse().current()->imageId, 4);
  for (LocalPhoto& photo : selection.controller.photos) photo.status = 0;
  selection.update();
  EXPECT_EQ(counterText(), QString());
  ProgressRing* ring = page->findChild<ProgressRing*>();
  ASSERT_NE(ring, nullptr);
  EXPECT_TRUE(ring->isVisible());
  // With no photo on show, Space must not raise a question about one.
  pressSpace();
  EXPECT_TRUE(selection.questions.empty());
}

TEST_F(PpPickedGallery, InEliminationModeTheControlReadsDelete) {
  // Set before open(), so the control is built in this mode from the start.
  selection.controller.state.passMode = true;
  open(0, 2);
  ASSERT_NE(selectControl(), nullptr);
  EXPECT_EQ(selectControl()->text(), QStringLiteral("删除"));
  EXPECT_EQ(selectControl()->size(), QSize(50, 26));
}

TEST_F(PpPickedGallery, ComparingTwoPhotosAndRemovingOneEndsComparing) {
  selection.answers = {true};
  open(0, 4);
  page->checkToCompare(selection.controller.photos[2]);
  ASSERT_TRUE(page->browse().comparing());
  // Photo 3 leaves while it is compared with photo 1. One photo can't be compared, so the page
  // returns to photo 1 among 1, 2 and 4, "1 / 3".
  selection.controller.photos[2].status = 0;
  selection.update();
  EXPECT_FALSE(page->browse().comparing());
  EXPECT_EQ(counterText(), QStringLiteral("1 / 3"));
}

}  // namespace
