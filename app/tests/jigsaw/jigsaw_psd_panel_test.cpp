// The PSD template panel driven through its window: the import box when empty, importing into a card that
// is selected, selecting by a click, and the right-click menu whose delete asks first, naming the template.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "jigsaw/page/jigsaw_psd_template_panel.h"
#include "jigsaw_controller_fixture.h"
#include "page/component/common/app_flyout_controller.h"
#include "pump_until.h"

namespace {

class JigsawPsdPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Neither slots nor a preview are needed here; the 600 × 400 shape matters, as it shows that
    // cards stay square.
    doubles.psdParse = bridge::PsdTemplateParseResult{600, 400, {}, {}};
    controller.changeJigsawType(3);
    controller.drainStartedWork(std::chrono::seconds(5));
    host.resize(260, 600);
    // Owned by host as its parent, so there is no delete; host is declared after controller and is
    // therefore destroyed, with the panel, before it.
    panel = new JigsawPsdTemplatePanel(controller, &host);
    panel->resize(260, 600);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  }
  void TearDown() override {
    controller.drainStartedWork(std::chrono::seconds(5));
  }

  // Only prepares the picker double; the import starts with the click on tile 0. The QFile closes
  // the file when it leaves scope, before that click.
  void pickNew(const QString& name) {
    QFile file(sources.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("8BPS");
    doubles.pickedPsd = file.fileName();
  }
  // Events go to the host's window, so a point in panel coordinates is mapped to the host first.
  void click(QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(host.windowHandle(), button, {}, panel->mapTo(&host, at.toPoint()));
  }
  int templateCount() const { return int(controller.state().psdTemplates.size()); }
  QString selectedId() const {
    return controller.state().selectedTemplate ? controller.state().selectedTemplate->id : QString();
  }

  QTemporaryDir sources;
  JigsawControllerDoubles doubles;
  JigsawToolController controller{jigsawTestDeps(doubles)};
  QWidget host;
  JigsawPsdTemplatePanel* panel = nullptr;
};

TEST_F(JigsawPsdPanelTest, ImportBoxBecomesTheImportTileAndACardThatIsSelected) {
  // While there are no templates, tile 0 is the wide import box; later it is the import tile and
  // the templates count from 1.
  const QRectF box = panel->tileRect(0);
  EXPECT_EQ(box.size(), QSizeF(200, 80));
  EXPECT_TRUE(panel->tileRect(1).isNull());
  pickNew("a.psd");
  click(box.center());
  ASSERT_TRUE(test_support::pumpUntil([this] { return templateCount() == 1 && selectedId() == "psd_a"; }));
  const QRectF importTile = panel->tileRect(0);
  const QRectF card = panel->tileRect(1);
  // Two columns share 260 pixels less 20 for margins and 8 for the gap: 116 each.
  EXPECT_EQ(importTile.width(), (260 - 20 - 8) / 2.0);
  EXPECT_EQ(card.size(), importTile.size());  // square whatever the template's proportions
  EXPECT_EQ(card.left(), importTile.right() + 8);
  // The selected card's 2-pixel green border.
  const QImage shot = panel->grab().toImage();
  EXPECT_EQ(shot.pixelColor(QPoint(int(card.center().x()), int(card.top()))), QColor::fromRgba(0xFF00E64B));
}

TEST_F(JigsawPsdPanelTest, ClickSelectsRightClickDoesNotAndDeleteAsksByNameFirst) {
  pickNew("a.psd");
  click(panel->tileRect(0).center());
  ASSERT_TRUE(test_support::pumpUntil([this] { return templateCount() == 1; }));
  pickNew("b.psd");
  click(panel->tileRect(0).center());
  ASSERT_TRUE(test_support::pumpUntil([this] { return templateCount() == 2 && selectedId() == "psd_b"; }));

  // Selecting the first template makes the right click on tile 2 a click on an unselected card.
  click(panel->tileRect(1).center());
  EXPECT_EQ(selectedId(), "psd_a");
  click(panel->tileRect(2).center(), Qt::RightButton);
  EXPECT_EQ(selectedId(), "psd_a");
  QMenu* menu = panel->flyouts().openMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(test_support::pumpUntil([&] { return menu->isVisible(); }));
  QStringList texts;
  for (QAction* action : menu->actions()) texts.append(action->text());
  EXPECT_EQ(texts, (QStringList{"重命名", "删除"}));
  QAction* remove = menu->actions().value(1);
  // The menu is a window of its own, so the click goes to it and not to the host.
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(remove).center());

  QLabel* question = nullptr;
  // The question is found by a visible label that holds the name. Finding b in it, while a is
  // selected, shows that the menu acts on the clicked card.
  ASSERT_TRUE(test_support::pumpUntil([&] {
    for (QLabel* label : host.findChildren<QLabel*>())
      if (label->isVisible() && label->text().contains("「b」")) question = label;
    return question != nullptr;
  }));
  EXPECT_TRUE(question->text().contains("将删除「b」及其相关文件，此操作不可恢复。"));
  QPushButton* confirm = nullptr;
  for (QPushButton* button : host.findChildren<QPushButton*>())
    if (button->isVisible() && button->text() == "确定") confirm = button;
  ASSERT_NE(confirm, nullptr);
  QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, confirm->mapTo(&host, confirm->rect().center()));
  // The list may shrink only some time after the click, so it is awaited; the template left is the
  // selected one.
  ASSERT_TRUE(test_support::pumpUntil([this] { return templateCount() == 1; }));
  EXPECT_EQ(controller.state().psdTemplates[0].id, "a");
}

}  // namespace
