// The AI repaint panel with a host that keeps the form as the detail controller does: the banner and the
// settings button, the switches, references and the chooser, prompt chips, the reset token and the footer.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "optimal_group_photo/tools/ogp_ai_inpaint_panel.h"
#include "optimal_group_photo/tools/ogp_prompt_history_chip.h"
#include "optimal_group_photo/tools/ogp_reference_tiles.h"
#include "optimal_group_photo/tools/ogp_segmented_switch.h"
#include "page/component/common/ai_image_form_style.h"
#include "page/component/common/progress_ring.h"
#include "support/pump_until.h"

namespace {

// Numbers start at 0: a count of 2 with the prefix "late" gives /refs/late0.jpg and
// /refs/late1.jpg. Different prefixes keep the old and the newly chosen paths apart.
QStringList ogpTestPaths(int count, const QString& prefix) {
  QStringList paths;
  for (int i = 0; i < count; ++i) paths << QStringLiteral("/refs/%1%2.jpg").arg(prefix).arg(i);
  return paths;
}

// The panel over a host form; the chooser answers with `chosen` and records the groups it was asked for.
struct OgpTestPanelHost {
  std::unique_ptr<OgpAiInpaintPanel> panel = std::make_unique<OgpAiInpaintPanel>();
  // The host's copy of the form. Callbacks write here and then call apply, so what the panel shows
  // afterwards comes from its inputs. A test that changes a field directly must call apply as
  // well.
  OgpAiInpaintPanelInputs in;
  QStringList chosen;
  std::vector<FilePickerTypeGroup> asked;
  std::vector<QStringList> added;
  std::vector<QString> runs;
  int cancels = 0;
  std::vector<AiImageModelPreset> settingsShown;
  // The answer given when the settings are closed: false stands for cancelled, true for saved.
  bool settingsSaved = false;
  int reloads = 0;

  OgpTestPanelHost() {
    in.apiConfigured = true;
    in.onModelPresetChanged = [this](AiImageModelPreset preset) {
      in.modelPreset = preset;
      apply();
    };
    in.onGptQualityChanged = [this](AiInpaintGptQuality quality) {
      in.gptQuality = quality;
      apply();
    };
    in.onOutputTierChanged = [this](AiInpaintOutputTier tier) {
      in.outputTier = tier;
      apply();
    };
    // There is no co_await in this body, and a QCoro task starts at once, so the answer is ready
    // when the call returns. Tests that need something to happen while the chooser is open replace
    // this callback.
    in.pickFiles = [this](FilePickerTypeGroup group) -> QCoro::Task<QStringList> {
      asked.push_back(group);
      co_return chosen;
    };
    in.onAddReferences = [this](QStringList paths) -> QCoro::Task<> {
      // Records just the newly added paths, before they join the list, so a test can see what the
      // panel let through.
      added.push_back(paths);
      in.referencePaths += paths;
      apply();
      co_return;
    };
    in.onRemoveReferenceAt = [this](int index) {
      in.referencePaths.removeAt(index);
      apply();
    };
    in.onRun = [this](QString prompt) { runs.push_back(prompt); };
    in.onCancel = [this] { ++cancels; };
    in.onToggleFavorite = [this](QString prompt) {
      // removeOne tells whether the prompt was a favourite. If so it goes back to the front of the
      // recent ones, otherwise it moves from there to the front of the favourites. Either way it
      // ends up in one list only.
      if (in.favoritePrompts.removeOne(prompt)) {
        in.recentPrompts.prepend(prompt);
      } else {
        in.recentPrompts.removeOne(prompt);
        in.favoritePrompts.prepend(prompt);
      }
      apply();
    };
    in.showApiSettings = [this](AiImageModelPreset preset) -> QCoro::Task<bool> {
      settingsShown.push_back(preset);
      co_return settingsSaved;
    };
    // Counted separately from settingsShown, so opening the settings and saving them can be told
    // apart.
    in.onApiSettingsSaved = [this] { ++reloads; };
    apply();
    panel->resize(OgpAiInpaintPanel::kWidth, 900);
    panel->show();
  }
  void apply() { panel->setInputs(in); }
  // Carries out deletions postponed with deleteLater, which would otherwise wait for an event
  // loop. Tests call it after the panel's references or prompts have changed and before they count
  // widgets.
  void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

}  // namespace

TEST(OgpAiInpaintPanelTest, BannerAndSettingsButtonFollowTheConfiguration) {
  OgpTestPanelHost host;
  EXPECT_FALSE(host.panel->banner()->isVisibleTo(host.panel.get()));
  EXPECT_EQ(host.panel->settingsButton()->toolTip(), "API 设置");
  struct Case {
    AiImageModelPreset preset;
    std::optional<QString> hint;
    QString title;
    QString shownHint;
  };
  // The first case gives no hint, so the panel falls back to its general text. The second supplies
  // one, which is shown as it is. Each title names the model that is selected.
  for (const Case& c : {Case{AiImageModelPreset::image2, std::nullopt, "⚠ GPT Image 2 尚未配置 API", "请选择服务商并填写令牌"},
                        Case{AiImageModelPreset::nanoBanana, QStringLiteral("请填写令牌"),
                             "⚠ Nano Banana 2 尚未配置 API", "请填写令牌"}}) {
    host.in.apiConfigured = false;
    host.in.modelPreset = c.preset;
    host.in.configurationHint = c.hint;
    host.apply();
    EXPECT_TRUE(host.panel->banner()->isVisibleTo(host.panel.get()));
    EXPECT_EQ(host.panel->bannerTitle()->text(), c.title);
    EXPECT_EQ(host.panel->bannerHint()->text(), c.shownHint);
    EXPECT_EQ(host.panel->settingsButton()->toolTip(), "尚未配置 API，点击设置");
  }
}

TEST(OgpAiInpaintPanelTest, SettingsReloadOnlyAfterASaveAndNeverWhileRunning) {
  OgpTestPanelHost host;
  host.in.modelPreset = AiImageModelPreset::nanoBanana;
  host.apply();
  QTest::mouseClick(host.panel->settingsButton(), Qt::LeftButton);
  // The click may finish its work later, so events are pumped until the settings have been shown.
  ASSERT_TRUE(test_support::pumpUntil([&] { return host.settingsShown.size() == 1; }));
  EXPECT_EQ(host.settingsShown[0], AiImageModelPreset::nanoBanana);
  EXPECT_EQ(host.reloads, 0);  // cancelled
  // The same click now ends in a save, and this time the reload callback must run, once.
  host.settingsSaved = true;
  QTest::mouseClick(host.panel->settingsButton(), Qt::LeftButton);
  ASSERT_TRUE(test_support::pumpUntil([&] { return host.reloads == 1; }));
  host.in.running = true;
  host.apply();
  EXPECT_FALSE(host.panel->settingsButton()->isEnabled());
  // Called directly because the disabled button no longer lets a click through. The method has to
  // check for a running repaint itself, and the count stays at 2 from the earlier clicks.
  QCoro::Task<> opening = host.panel->openSettings();
  Q_UNUSED(opening);
  EXPECT_EQ(host.settingsShown.size(), 2u);
}

TEST(OgpAiInpaintPanelTest, QualityIsOfferedOnlyForTheFirstModel) {
  OgpTestPanelHost host;
  // Set to something other than the lowest choice, so that a switch which lost its value during
  // the change of model would be noticed.
  host.in.gptQuality = AiInpaintGptQuality::high;
  host.apply();
  EXPECT_TRUE(host.panel->qualitySection()->isVisibleTo(host.panel.get()));
  // Segments count from 0 in the order automatic, low, medium, high, so high is 3.
  EXPECT_EQ(host.panel->qualitySwitch()->current(), 3);
  // The click goes through the host: its callback stores the new model and applies the form, and
  // that hides the quality section.
  QTest::mouseClick(host.panel->modelSwitch()->segments()[1], Qt::LeftButton);
  EXPECT_EQ(host.in.modelPreset, AiImageModelPreset::nanoBanana);
  EXPECT_FALSE(host.panel->qualitySection()->isVisibleTo(host.panel.get()));
  QTest::mouseClick(host.panel->modelSwitch()->segments()[0], Qt::LeftButton);
  EXPECT_TRUE(host.panel->qualitySection()->isVisibleTo(host.panel.get()));
  // Changing the model leaves gptQuality in the form untouched, so coming back shows high once
  // more.
  EXPECT_EQ(host.panel->qualitySwitch()->current(), 3);  // the stored quality again
  QTest::mouseClick(host.panel->sizeSwitch()->segments()[2], Qt::LeftButton);
  EXPECT_EQ(host.in.outputTier, AiInpaintOutputTier::k4);
  QTest::mouseClick(host.panel->qualitySwitch()->segments()[1], Qt::LeftButton);
  EXPECT_EQ(host.in.gptQuality, AiInpaintGptQuality::low);
  std::vector<QString> labels;
  // Read from the buttons themselves, which ties the label order to the indices used above.
  for (QPushButton* segment : host.panel->qualitySwitch()->segments()) labels.push_back(segment->text());
  EXPECT_EQ(labels, (std::vector<QString>{"自动", "低", "中", "高"}));
}

TEST(OgpAiInpaintPanelTest, ChoosingFilesAddsNoMoreThanFifteenReferences) {
  OgpTestPanelHost host;
  // With 14 present there is room for just one more, although the chooser returns six entries.
  host.in.referencePaths = ogpTestPaths(14, QStringLiteral("old"));
  host.apply();
  host.chosen = QStringList{QString()} + ogpTestPaths(5, QStringLiteral("new"));
  ASSERT_NE(host.panel->addTile(), nullptr);
  QTest::mouseClick(host.panel->addTile(), Qt::LeftButton);
  ASSERT_TRUE(test_support::pumpUntil([&] { return !host.added.empty(); }));
  ASSERT_EQ(host.asked.size(), 1u);
  EXPECT_EQ(host.asked[0], (FilePickerTypeGroup{"images", {"jpg", "jpeg", "png", "webp"}}));
  // Empty paths must be dropped before the list is cut to the free places. Cutting first would
  // spend the one place on the empty entry and add nothing.
  EXPECT_EQ(host.added[0], QStringList{"/refs/new0.jpg"});  // the empty path skipped
  host.flush();
  EXPECT_EQ(host.panel->referenceThumbs().size(), 15u);
  // At 15 the tile for adding is gone, so the next check has to call pickReferences directly.
  EXPECT_EQ(host.panel->addTile(), nullptr);
  QCoro::Task<> picking = host.panel->pickReferences();
  Q_UNUSED(picking);
  EXPECT_EQ(host.asked.size(), 1u);  // the chooser does not open at 15
}

TEST(OgpAiInpaintPanelTest, AChooserAnswerAfterTheRunStartedAddsNothing) {
  OgpTestPanelHost host;
  host.chosen = ogpTestPaths(2, QStringLiteral("late"));
  host.in.pickFiles = [&host](FilePickerTypeGroup group) -> QCoro::Task<QStringList> {
    host.asked.push_back(group);
    // The panel receives the running state while it is still waiting for this answer. It therefore
    // has to look at the state again after the chooser returns, since the check made before
    // opening is out of date.
    host.in.running = true;  // a repaint starts while the chooser is open
    host.apply();
    co_return host.chosen;
  };
  host.apply();
  QCoro::Task<> picking = host.panel->pickReferences();
  Q_UNUSED(picking);
  // The chooser did open, so the empty list below comes from the answer being dropped and not from
  // a refusal to ask.
  EXPECT_EQ(host.asked.size(), 1u);
  EXPECT_TRUE(host.added.empty());
}

TEST(OgpAiInpaintPanelTest, DeletingAThumbnailRemovesItsIndex) {
  OgpTestPanelHost host;
  host.in.referencePaths = ogpTestPaths(3, QStringLiteral("r"));
  host.apply();
  // The middle one of three, so removing the first or the last by mistake would leave a different
  // pair.
  QTest::mouseClick(host.panel->referenceThumbs()[1]->deleteButton(), Qt::LeftButton);
  EXPECT_EQ(host.in.referencePaths, (QStringList{"/refs/r0.jpg", "/refs/r2.jpg"}));
  host.flush();
  EXPECT_EQ(host.panel->referenceThumbs().size(), 2u);
}

TEST(OgpAiInpaintPanelTest, ChipsFillThePromptAndStarIntoFavourites) {
  OgpTestPanelHost host;
  host.in.recentPrompts = {QStringLiteral("去掉路人"), QStringLiteral("补全背景")};
  host.apply();
  // A group without prompts has no title widget at all, so the pointer must be tested before use.
  EXPECT_EQ(host.panel->favoritesTitle(), nullptr);
  ASSERT_NE(host.panel->recentTitle(), nullptr);
  EXPECT_EQ(host.panel->recentTitle()->text(), "最近");
  // Text is already present, so the check after the click shows that a chip replaces the prompt
  // and does not append to it.
  host.panel->promptBox()->setPlainText(QStringLiteral("旧的"));
  OgpPromptHistoryChip* chip = host.panel->recentChips()[1];
  // A point near the left end hits the chip's text. The star has its own rectangle and does
  // something else.
  QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(20, chip->height() / 2));
  EXPECT_EQ(host.panel->promptText(), "补全背景");

  // The host finds no such favourite, so it moves the prompt from the recent list to the
  // favourites.
  QTest::mouseClick(chip, Qt::LeftButton, {}, chip->starRect().center());
  // The chip pointer is not used after this, because its prompt has left the recent group. The
  // checks below fetch the chips again.
  host.flush();
  EXPECT_EQ(host.in.favoritePrompts, QStringList{"补全背景"});
  EXPECT_EQ(host.in.recentPrompts, QStringList{"去掉路人"});
  ASSERT_NE(host.panel->favoritesTitle(), nullptr);
  EXPECT_EQ(host.panel->favoritesTitle()->text(), "常用");
  ASSERT_EQ(host.panel->favoriteChips().size(), 1u);
  EXPECT_TRUE(host.panel->favoriteChips()[0]->inputs().favorite);
  EXPECT_EQ(host.panel->recentChips().size(), 1u);

  host.in.running = true;
  host.apply();
  // Fetched after apply, so it is a chip of the locked panel. Neither its text nor its star may
  // react now.
  OgpPromptHistoryChip* locked = host.panel->recentChips()[0];
  QTest::mouseClick(locked, Qt::LeftButton, {}, QPoint(20, locked->height() / 2));
  QTest::mouseClick(locked, Qt::LeftButton, {}, locked->starRect().center());
  EXPECT_EQ(host.panel->promptText(), "补全背景");
  EXPECT_EQ(host.in.favoritePrompts, QStringList{"补全背景"});
  EXPECT_EQ(locked->cursor().shape(), Qt::ArrowCursor);
  host.flush();
}

TEST(OgpAiInpaintPanelTest, TheResetTokenClearsThePromptOnlyWhenItChanges) {
  OgpTestPanelHost host;
  // Blanks and a line break surround the text. The run receives it trimmed, while the box keeps
  // exactly what was typed.
  host.panel->promptBox()->setPlainText(QStringLiteral("  去掉路人 \n"));
  QTest::mouseClick(host.panel->runButton(), Qt::LeftButton);
  EXPECT_EQ(host.runs, std::vector<QString>{"去掉路人"});
  // The running state goes on and off with the same token, as after a cancelled repaint, so the
  // prompt survives for another try.
  host.in.running = true;
  host.apply();
  host.in.running = false;  // cancelled: the token stays
  host.apply();
  EXPECT_EQ(host.panel->promptText(), "  去掉路人 \n");
  // Only the changed value matters here: the running state is the same as in the call before.
  host.in.formResetToken = 1;  // succeeded
  host.apply();
  EXPECT_TRUE(host.panel->promptText().isEmpty());
}

TEST(OgpAiInpaintPanelTest, FooterShowsTheSelectionHintAndTheRunningState) {
  // The first three flags go into the form, the next three say which footer parts must be visible.
  struct Case {
    bool configured, selected, running;
    bool selectionHint, durationHint, cancel;
    QString run;
  };
  // The hint about selecting an area needs a configured API. In the second row the selection is
  // missing too, but the hint stays hidden because the API is not configured.
  for (const Case& c : {Case{true, false, false, true, false, false, "开始重绘"},
                        Case{false, false, false, false, false, false, "开始重绘"},
                        Case{true, true, false, false, false, false, "开始重绘"},
                        Case{true, true, true, false, true, true, "重绘中…"}}) {
    // A new panel for each row, so nothing carries over from the row before.
    OgpTestPanelHost host;
    host.in.apiConfigured = c.configured;
    host.in.hasSelection = c.selected;
    host.in.running = c.running;
    host.apply();
    const QWidget* panel = host.panel.get();
    EXPECT_EQ(host.panel->selectionHint()->isVisibleTo(panel), c.selectionHint);
    // Checked in each row, since the text is set even while the hint is hidden.
    EXPECT_EQ(host.panel->selectionHint()->text(), "请先在照片上框选区域");
    EXPECT_EQ(host.panel->durationHint()->isVisibleTo(panel), c.durationHint);
    EXPECT_EQ(host.panel->cancelButton()->isVisibleTo(panel), c.cancel);
    EXPECT_EQ(host.panel->runButton()->text(), c.run);
    EXPECT_EQ(host.panel->runRing()->isVisibleTo(panel), c.running);
    EXPECT_EQ(host.panel->runButton()->isEnabled(), !c.running);  // pressable without selection or prompt
    EXPECT_EQ(host.panel->promptBox()->isEnabled(), !c.running);
    EXPECT_EQ(host.panel->modelSwitch()->segments()[1]->isEnabled(), !c.running);
    if (c.running) {
      // The cancel button exists in each case but is visible only while running, so it is clicked
      // only there.
      QTest::mouseClick(host.panel->cancelButton(), Qt::LeftButton);
      EXPECT_EQ(host.cancels, 1);
      EXPECT_EQ(host.panel->addTile(), nullptr);
    }
  }
}
