// The sync of the retouch page in a window, driven as a user does: the footer's "同步到选中照片", the
// groups' boxes and chevrons, the leaves, "立即同步", and the footer's presence and state.
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

#include "page/component/common/info_bar.h"
#include "portrait_retouch/page/pr_project_detail_page.h"
#include "portrait_retouch/page/preview/pr_preview_pipeline.h"
#include "portrait_retouch/page/sync/pr_sync_settings_dialog.h"
#include "pr_page_window_fixture.h"

namespace {

using Group = PrSyncSettingsDialog::Group;

// Drives the page's window by clicks. A test stores sidecars with the fixture, shows the window,
// taps widgets and then looks at the dialog, the targets' sidecars or the messages. tap() settles
// after the click, so the checks on the next line already see its effects.
class PrSyncDialogTest : public pr_test::PrPageWindowFixture {
 protected:
  // A click whose consequences (a sync and its thumbnails) have run.
  void tap(QWidget* widget) {
    clickOn(widget);
    settle();
  }
  // Searches again on each call, because a dialog that is hidden but still a child of the window
  // must count as closed. Null therefore means that no dialog is open, which is what the tests
  // check after a sync.
  PrSyncSettingsDialog* dialog() const {
    for (auto* shown : window->findChildren<PrSyncSettingsDialog*>())
      if (shown->isVisible()) return shown;
    return nullptr;
  }

};

TEST_F(PrSyncDialogTest, TheGroupsSwitchTheirLeavesAndTheChoiceReachesTheTargets) {
  const auto ids = addShots({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
  // One value per switch under test: the flaw removal belongs to the portrait group, exposure and
  // grain to two different colour leaves. What arrives in the targets thus tells which boxes were
  // on.
  writeSidecar(ids[0], {.flawRemovalDegree = 0.4, .exposure = 0.3, .grainAmount = 20.0});
  show();
  finish(page->makeCurrent(0, {1, 2}));
  tap(window->syncButton());
  PrSyncSettingsDialog* shown = dialog();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->groupBox(Group::Color)->checkState(), Qt::Checked);
  EXPECT_EQ(shown->groupBox(Group::Portrait)->checkState(), Qt::Checked);
  EXPECT_EQ(shown->groupBox(Group::Crop)->checkState(), Qt::Unchecked);
  EXPECT_FALSE(shown->leafRow(QStringLiteral("白平衡"))->isVisible()) << "groups start closed";

  tap(shown->groupBox(Group::Portrait));
  EXPECT_EQ(shown->groupBox(Group::Portrait)->checkState(), Qt::Unchecked);
  // The colour group starts closed, so its chevron has to open it before a leaf can be clicked.
  tap(shown->chevron(Group::Color));
  tap(shown->leafRow(QStringLiteral("白平衡")));
  EXPECT_EQ(shown->groupBox(Group::Color)->checkState(), Qt::PartiallyChecked);
  EXPECT_FALSE(shown->leafBox(QStringLiteral("白平衡"))->isChecked());
  tap(shown->groupBox(Group::Color));  // mixed: every leaf on again
  EXPECT_EQ(shown->groupBox(Group::Color)->checkState(), Qt::Checked);
  // Fully checked, the group's box now clears its leaves. Portrait and crop are already off, so no
  // choice is left.
  tap(shown->groupBox(Group::Color));
  EXPECT_FALSE(shown->syncButton()->isEnabled()) << "no flag on";
  tap(shown->leafRow(QStringLiteral("影调")));
  EXPECT_TRUE(shown->syncButton()->isEnabled());
  shoot(window.get(), QStringLiteral("pr_sync_dialog.png"));

  tap(shown->syncButton());

  EXPECT_EQ(dialog(), nullptr);
  // Neither target had a sidecar, so a value that was not copied reads as its initial 0.
  for (const std::int64_t id : {ids[1], ids[2]}) {
    EXPECT_DOUBLE_EQ(sidecar(id)->exposure, 0.3);
    EXPECT_DOUBLE_EQ(sidecar(id)->grainAmount, 0) << "grain was off";
    EXPECT_DOUBLE_EQ(sidecar(id)->flawRemovalDegree, 0) << "the portrait groups were off";
  }
  EXPECT_EQ(feedback.shown.last(), QStringLiteral("已同步 2 张照片的参数"));
}

TEST_F(PrSyncDialogTest, WithoutASelectionTheButtonOnlyAsksForOne) {
  addShots({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
  show();
  tap(window->syncButton());
  EXPECT_EQ(dialog(), nullptr);
  // The window may hold several bars, so one with this text is enough.
  bool asked = false;
  for (InfoBar* bar : window->findChildren<InfoBar*>()) asked = asked || bar->content() == QStringLiteral("请选中要同步的照片");
  EXPECT_TRUE(asked);
}

TEST_F(PrSyncDialogTest, TheFooterIsAbsentInCropModeAndDisabledWhileBusy) {
  addShots({QStringLiteral("a.jpg")});
  show();
  EXPECT_TRUE(window->savePresetButton()->isVisible());
  EXPECT_TRUE(window->syncButton()->isEnabled());
  page->setExporting(true);
  EXPECT_FALSE(window->syncButton()->isEnabled());
  EXPECT_FALSE(window->savePresetButton()->isEnabled());
  // Each busy state is cleared before the next step, so a disabled button can be put down to one
  // cause.
  page->setExporting(false);
  page->setSyncing(true);
  EXPECT_FALSE(window->syncButton()->isEnabled());
  page->setSyncing(false);
  page->enterCropMode();
  EXPECT_FALSE(window->syncButton()->isVisible());
  EXPECT_FALSE(window->savePresetButton()->isVisible());
}

}  // namespace
