// The tools pane in a shown window: its seven cards in order, a click recording the tool's enter event and
// opening its dialog (through the app's pane builder on the real engine library), the hover look, cut
// texts and the scrolling card area, all driven with pointer and key events through the window.
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "bridge_client/engine_lib.h"
#include "page/component/common/dialog_route.h"
#include "photo_tools/page/batch_compress_dialog.h"
#include "photo_tools/page/exif_viewer_dialog.h"
#include "photo_tools/page/image_split_tool_dialog.h"
#include "photo_tools/page/image_to_pdf_dialog.h"
#include "photo_tools/page/raw_embedded_jpg_dialog.h"
#include "photo_tools/page/tools_home_pane.h"
#include "photo_tools/page/tools_pane.h"
#include "photo_tools/page/watermark_tool_dialog.h"
#include "pt_dialog_fixture.h"
#include "support/pump_until.h"
#include "utils/detached_tasks.h"

namespace test_support {
namespace {

// Shows a pane in the fixture's window and acts on it through that window, so hit testing,
// scrolling and focus take part as they do for a user. The first tests build a ToolsPane whose
// opener only notes the key it is given, which separates the cards from the dialogs. The derived
// fixture uses the app's own builder, so a click there leads to a real dialog. Telemetry is shared
// by both routes and shows which clicks counted.
class ToolsPaneTest : public PtDialogTest {
 protected:
  void showPane(std::unique_ptr<QWidget> made) {
    // Ownership passes to the window with setParent on the next line. That call also hides the
    // widget, so show has to come after it.
    pane = made.release();
    pane->setParent(&window);
    pane->setGeometry(window.rect());
    pane->show();
    // Lets the layout settle, because tests read card positions straight afterwards.
    QCoreApplication::processEvents();
  }

  ToolsPane* toolsPane() const { return qobject_cast<ToolsPane*>(pane); }
  PtToolEntryCard* card(int index) const { return toolsPane()->cards().at(size_t(index)); }

  QWidget* pane = nullptr;
  QStringList opened;
};

TEST_F(ToolsPaneTest, SevenCardsInOrderEachClickRecordsItsEnterEventAndAsksForItsDialog) {
  showPane(std::make_unique<ToolsPane>(telemetry, [this](const QString& key, QWidget*) { opened.append(key); }));
  const QStringList titles = {QStringLiteral("拼图排版"),   QStringLiteral("批量压缩"),     QStringLiteral("批量水印"),
                              QStringLiteral("图片分割"),   QStringLiteral("快速Raw转JPG"), QStringLiteral("图片转PDF"),
                              QStringLiteral("查看EXIF")};
  const QStringList keys = {QStringLiteral("jigsaw"),           QStringLiteral("batch_compress"),
                            QStringLiteral("watermark"),        QStringLiteral("image_split"),
                            QStringLiteral("raw_embedded_jpg"), QStringLiteral("image_to_pdf"),
                            QStringLiteral("exif_viewer")};
  ASSERT_EQ(toolsPane()->cards().size(), 7u);
  for (int index = 0; index < 7; ++index) {
    EXPECT_EQ(card(index)->titleLabel()->text(), titles.at(index));
    EXPECT_EQ(card(index)->size(), QSize(300, 116));
  }
  // Left to right, then on to the next row: the third card stands right of the second or below the first.
  EXPECT_LT(card(0)->x(), card(1)->x());
  EXPECT_EQ(card(0)->y(), card(1)->y());
  // Cards are 300 wide, so a step of 320 means a gap of 20.
  EXPECT_EQ(card(1)->x() - card(0)->x(), 320);
  for (int index = 0; index < 7; ++index) {
    // The click is aimed at a place in the window, so a card scrolled out of view would not
    // receive it.
    toolsPane()->scrollArea()->ensureWidgetVisible(card(index));
    QCoreApplication::processEvents();
    ptClickOn(card(index), {20, 20});
  }
  EXPECT_EQ(opened, keys);
  ASSERT_EQ(telemetry.events.size(), 7);
  for (int index = 0; index < 7; ++index) {
    EXPECT_EQ(telemetry.events.at(index).eventName, keys.at(index) + "_enter");
    EXPECT_EQ(telemetry.events.at(index).moduleCode, keys.at(index));
  }
  // Opened again right away: one more event.
  ptClickOn(card(2));
  // One event from the loop and one from this click: entering a tool again is not filtered out.
  EXPECT_EQ(telemetry.named(QStringLiteral("watermark_enter")).size(), 2);
}

TEST_F(ToolsPaneTest, HoveredCardTurnsGreenAndRisesAndAPressThatLeavesTheCardOpensNothing) {
  showPane(std::make_unique<ToolsPane>(telemetry, [this](const QString& key, QWidget*) { opened.append(key); }));
  PtToolEntryCard* shown = card(1);
  const QPoint stripMiddle(PtToolEntryCard::kStripWidth / 2 + 4, shown->height() / 2);
  const QImage before = shown->grab().toImage();
  ptHover(shown);
  // The hover look is animated; a picture taken before the end would show a blend of both looks.
  ASSERT_TRUE(pumpUntil([shown] { return shown->hoverProgress() >= 1.0; }));
  const QImage after = shown->grab().toImage();
  // The border turns accent green at the card's middle bottom edge, and the face has risen.
  const QColor accent = QColor::fromRgba(PtToolEntryCard::kHoverAccent);
  // Walks down the card's middle column and returns the first row whose colour is close to the
  // accent, or -1. The wide tolerance allows for a border softened by smoothing.
  const auto greenRowNear = [&](const QImage& image, int fromY, int toY) {
    for (int y = fromY; y <= toY; ++y) {
      const QColor seen = image.pixelColor(shown->width() / 2, y);
      if (seen.green() > 150 && seen.red() < 90 && std::abs(seen.green() - accent.green()) < 90) return y;
    }
    return -1;
  };
  // At rest no row of the whole column may match, or the match after hovering would prove nothing.
  EXPECT_EQ(greenRowNear(before, 0, shown->height() - 1), -1);
  // Only the bottom 12 rows are searched, 104 to 115 on a card 116 high, so that green at the top
  // edge can't be taken for the bottom border.
  const int border = greenRowNear(after, shown->height() - 12, shown->height() - 1);
  ASSERT_NE(border, -1);
  // With a height of 116 the limit is row 109, while a card that had not risen would have its edge
  // at 116 - 4 - 1 = 111.
  EXPECT_LE(border, shown->height() - 4 - 1 - 2);  // 3 pixels up from the resting bottom edge, give or take
  EXPECT_NE(before.pixelColor(stripMiddle), after.pixelColor(stripMiddle));
  // Pressed, then released outside the card: no tap.
  QWindow* handle = window.windowHandle();
  // Press, move and release all go to the window, which keeps sending them to the pressed card
  // even when the pointer has left it. The release at 200 is well below the card's height of 116.
  QTest::mousePress(handle, Qt::LeftButton, {}, ptInWindow(shown, {30, 30}));
  EXPECT_TRUE(shown->pressed());
  QTest::mouseMove(handle, ptInWindow(shown, {30, 200}));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, ptInWindow(shown, {30, 200}));
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(telemetry.events.isEmpty());
}

TEST_F(ToolsPaneTest, LongTextsAreCutAndTheCardsScrollUnderAFixedHeader) {
  // A child of the window that lives on the stack: it is destroyed at the end of the test body,
  // before the window, and so is not deleted twice.
  PtToolEntryCard long_card({IconNames::pintu, QString(40, QChar(u'长')), QString(200, QChar(u'述')), {}, {}}, &window);
  long_card.show();
  EXPECT_TRUE(long_card.titleLabel()->text().endsWith(QChar(0x2026)));
  // One line break means two lines, however long the description is; the second ends in the
  // ellipsis.
  EXPECT_EQ(long_card.descriptionLabel()->text().count('\n'), 1);
  EXPECT_TRUE(long_card.descriptionLabel()->text().endsWith(QChar(0x2026)));
  EXPECT_EQ(long_card.size(), QSize(300, 116));
  long_card.hide();

  // The window has to shrink before the pane is shown, since showPane takes the pane's size from
  // it once.
  window.resize(700, 420);
  QCoreApplication::processEvents();
  showPane(std::make_unique<ToolsPane>(telemetry, [](const QString&, QWidget*) {}));
  QScrollBar* bar = toolsPane()->scrollArea()->verticalScrollBar();
  // Without a scroll range the wheel would move nothing and the header check below would pass for
  // no reason.
  ASSERT_GT(bar->maximum(), 0);
  const QPoint headerAt = toolsPane()->header()->mapTo(&window, QPoint());
  ptWheelOn(toolsPane()->scrollArea()->viewport(), {100, 100}, -5);
  QCoreApplication::processEvents();
  EXPECT_GT(bar->value(), 0);
  EXPECT_EQ(toolsPane()->header()->mapTo(&window, QPoint()), headerAt);
}

class ToolsHomePaneTest : public ToolsPaneTest {
 protected:
  static void SetUpTestSuite() {
    // Runs once for the suite; the check avoids a second start of the library when another suite
    // in the same process has already started it.
    if (!EngineLib::instance().isInitialised()) initEngineLib();
  }

  DetachedTasks tasks;
};

TEST_F(ToolsHomePaneTest, EveryPhotoToolCardOpensItsDialogAndEscapeReturnsToThePane) {
  const HomePaneBuilder build = ptToolsHomePane({
      .registry = [this]() -> ServiceRegistry& { return registry; },
      .telemetry = &telemetry,
      .clock = clock,
      .engine = []() -> EngineApiClient& { return engineClient(); },
      .tasks = &tasks,
      .otherTool = [this](const QString& key) -> std::function<QCoro::Task<>(QWidget*)> {
        // An empty function tells the builder that this key has no opener here; only the jigsaw is
        // supplied from outside.
        if (key != QStringLiteral("jigsaw")) return {};
        // The coroutine reaches its end without suspending, so it does not depend on the lambda
        // outliving the call.
        return [this](QWidget*) -> QCoro::Task<> {
          opened.append(QStringLiteral("jigsaw"));
          co_return;
        };
      },
  });
  showPane(build());
  // Takes a lookup, not a pointer, because the dialog does not exist before the click and has to
  // be gone, not just hidden, after Escape. A failed ASSERT leaves only this lambda, so the
  // remaining cards are still tried.
  const auto opensThenCloses = [&](int index, const std::function<QWidget*()> shownDialog) {
    toolsPane()->scrollArea()->ensureWidgetVisible(card(index));
    QCoreApplication::processEvents();
    ptClickOn(card(index));
    ASSERT_TRUE(pumpUntil([&] { return shownDialog() && shownDialog()->isVisible(); })) << index;
    // Sent to the window and not to the dialog, so the test also covers the key finding its way
    // there.
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !shownDialog(); })) << index;
    EXPECT_TRUE(card(index)->isVisible());
  };
  opensThenCloses(1, [this] { return window.findChild<BatchCompressDialog*>(); });
  opensThenCloses(2, [this] { return window.findChild<WatermarkToolDialog*>(); });
  opensThenCloses(3, [this] { return window.findChild<ImageSplitToolDialog*>(); });
  opensThenCloses(4, [this] { return window.findChild<RawEmbeddedJpgDialog*>(); });
  opensThenCloses(5, [this] { return window.findChild<ImageToPdfDialog*>(); });
  opensThenCloses(6, [this] { return window.findChild<ExifViewerDialog*>(); });
  ptClickOn(card(0));
  EXPECT_EQ(opened, QStringList{QStringLiteral("jigsaw")});
  // Seven cards, and the image split dialog records its opening once more itself.
  EXPECT_EQ(telemetry.events.size(), 8);
  EXPECT_EQ(telemetry.named(QStringLiteral("image_split_enter")).size(), 2);
  // Gives work left over from the dialogs up to five seconds to end while the fixture it may use
  // still exists.
  EXPECT_TRUE(tasks.drain(std::chrono::seconds(5)));
}

}  // namespace
}  // namespace test_support
