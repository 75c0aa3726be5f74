/*
 * Opens a CommonDialog over the fixture's window and checks its placement, dragging, close buttons
 * and size limits. The fixture keeps raw pointers to the dialog and its body, which the opened
 * dialog owns, so a test can resize the body and read the resulting geometry. After a resize the
 * tests call settle() before measuring, and a dialog is finished and flushed before another is
 * opened.
 */
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "page/component/common/common_dialog.h"
#include "page/component/common/my_floating_dialog.h"
#include "widgets/widget_fixture.h"

namespace {

// A body whose height the test changes after the dialog has opened.
std::unique_ptr<QWidget> growingBody(QWidget** handle) {
  auto body = std::make_unique<QWidget>();
  // A fixed size makes the body dictate the dialog's height; later setFixedSize calls make it
  // grow.
  body->setFixedSize(300, 100);
  *handle = body.get();
  return body;
}

class CommonDialogTest : public WidgetFixture {
 protected:
  QCoro::Task<DialogResult> open(CommonDialogOptions options) {
    // Both raw pointers are taken before ownership moves on. They stay valid because moving a
    // unique_ptr leaves the object where it is, and a later open() overwrites them.
    auto dialog = std::make_unique<CommonDialog>(std::move(options), growingBody(&body));
    view = dialog.get();
    return showCommonDialog(window.get(), std::move(dialog));
  }
  MyFloatingDialog* placement() const { return openDialog()->placement(); }
  void drag(QPoint from, QPoint to) {
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    // A move is caused by no button, so the button is NoButton, while the held buttons must
    // include the left one for the move to count as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
  }

  // 600 by 700 are upper bounds: a body 100 high under the header gives a dialog only 140 high.
  static CommonDialogOptions sized(bool draggable) {
    CommonDialogOptions options;
    options.width = 600;
    options.height = 700;
    options.title = QStringLiteral("设置");
    options.draggable = draggable;
    return options;
  }

  QWidget* body = nullptr;
  CommonDialog* view = nullptr;
};

TEST_F(CommonDialogTest, StaysCentredWhileItGrowsUntilDragged) {
  QCoro::Task<DialogResult> shown = open(sized(true));
  // Allows one pixel of rounding when an odd and an even length are centred.
  EXPECT_LE((placement()->boxGeometry().center() - window->rect().center()).manhattanLength(), 1);

  body->setFixedSize(300, 300);
  settle();
  EXPECT_EQ(view->height(), 340);  // header 40 + body
  EXPECT_LE((placement()->boxGeometry().center() - window->rect().center()).manhattanLength(), 1);

  drag(QPoint(150, 100), QPoint(180, 60));
  EXPECT_TRUE(placement()->wasMoved());
  const QPoint movedTo = placement()->boxGeometry().topLeft();
  body->setFixedSize(300, 400);
  settle();
  EXPECT_EQ(placement()->boxGeometry().topLeft(), movedTo);  // grows in place
}

TEST_F(CommonDialogTest, DraggingNeedsTheFlagAndIsNotClamped) {
  QCoro::Task<DialogResult> fixed = open(sized(false));
  const QPoint start = placement()->boxGeometry().topLeft();
  drag(QPoint(150, 100), QPoint(150, 60));
  EXPECT_EQ(placement()->boxGeometry().topLeft(), start);
  openDialog()->finish();
  flushDeletes();

  QCoro::Task<DialogResult> movable = open(sized(true));
  const QPoint origin = placement()->boxGeometry().topLeft();
  // Aims 200 above the window's top edge. With origin.y() at 300 the pointer goes from 100 to
  // -400, a move of -500, which takes the top from 300 to -200.
  drag(QPoint(150, 100), QPoint(150, 100 - origin.y() - 200));
  EXPECT_LT(placement()->boxGeometry().top(), 0);  // pushed past the window's top edge
}

TEST_F(CommonDialogTest, CornerCloseWithoutHeaderClosesTheDialog) {
  CommonDialogOptions options = sized(false);
  options.showHeader = false;
  options.showClose = true;
  QCoro::Task<DialogResult> shown = open(options);
  EXPECT_EQ(view->header(), nullptr);
  EXPECT_EQ(view->headerCloseButton(), nullptr);
  ASSERT_NE(view->cornerCloseButton(), nullptr);
  EXPECT_EQ(view->cornerCloseButton()->size(), QSize(40, 40));
  EXPECT_EQ(view->cornerCloseButton()->geometry().topRight(), view->rect().topRight());
  QTest::mouseClick(view->cornerCloseButton(), Qt::LeftButton);
  EXPECT_TRUE(shown.isReady());
}

TEST_F(CommonDialogTest, OnCloseReplacesClosing) {
  int closes = 0;
  CommonDialogOptions options = sized(false);
  options.onClose = [&] { ++closes; };
  QCoro::Task<DialogResult> shown = open(options);
  ASSERT_NE(view->headerCloseButton(), nullptr);
  QTest::mouseClick(view->headerCloseButton(), Qt::LeftButton);
  EXPECT_EQ(closes, 1);
  // The handler ran in place of the close, so the dialog is still open and its task is pending.
  EXPECT_FALSE(shown.isReady());
}

TEST_F(CommonDialogTest, BoundedByItsSize) {
  CommonDialogOptions options = sized(false);
  options.width = 320;
  QCoro::Task<DialogResult> shown = open(options);
  EXPECT_LE(view->width(), 320);
  // Header and body would need 2040, far beyond the limit of 700.
  body->setFixedSize(300, 2000);
  settle();
  EXPECT_EQ(view->height(), 700);
}

TEST_F(CommonDialogTest, ExpandFillsTheFullHeight) {
  CommonDialogOptions options = sized(false);
  options.expand = true;
  QCoro::Task<DialogResult> shown = open(options);
  EXPECT_EQ(view->height(), 700);
}

}  // namespace
