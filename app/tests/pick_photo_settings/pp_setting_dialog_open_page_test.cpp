// The project settings dialog while the project's pick page is open: its changes reach the page's
// controller (pick mode, order, elimination mode and the statuses it resets, the watermark image, the
// packages), a page of another project is left alone, and the registry finds only the open page of the
// asked project.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <memory>

#include "page/component/common/dialog_route.h"
#include "page/component/common/toggle_switch.h"
#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/data/pp_project_upsell_package_repository.h"
#include "pick_photo/page/package/pp_package_settings_section.h"
#include "pick_photo/page/settings/pp_pick_options_column.h"
#include "pick_photo/page/settings/pp_setting_dialog.h"
#include "pick_photo/page/settings/pp_settings_tab_bar.h"
#include "pick_photo/page/watermark/pp_watermark_settings_section.h"
#include "pick_photo_controller/pp_pick_fixture.h"
#include "routes/service_registry.h"
#include "support/active_test_window.h"
#include "support/project_pane_probe.h"
#include "widgets_shared/recording_view_util.h"

namespace pp_test {
namespace {

using test_support::clickThroughWindow;
using test_support::settleUntil;

class PpSettingDialogOpenPageTest : public PpPickFixture {
 protected:
  void SetUp() override {
    PpPickFixture::SetUp();
    window = test_support::showActiveTestWindow();
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    test_support::closeTestWindow(window);
    PpPickFixture::TearDown();
  }

  // Opens the settings of `projectId` with `page` as the one open pick page, and waits until they load.
  void openSettings(std::int64_t projectId) {
    PpSettingDialog::open(window.get(),
                          PpSettingDialogDeps{
                              .database = database(),
                              .events = &events,
                              .afterProjectStructureChange = {},
                              .view = shownBars,
                              .ask = {},
                              .pickPng = [this](FilePickerTypeGroup) -> QCoro::Task<std::optional<QString>> {
                                co_return chosenPng;
                              },
                              .openPickPage =
                                  [this](std::int64_t id) -> PickPhotoController* {
                                    return controller && controller->project().id == id ? controller.get() : nullptr;
                                  },
                          },
                          projectId, [] {});
    ASSERT_TRUE(settleUntil([this] { return dialog() && dialog()->isLoaded(); }));
  }
  PpSettingDialog* dialog() const {
    for (auto* found : window->findChildren<PpSettingDialog*>())
      if (found->isVisible()) return found;
    return nullptr;
  }
  PpPickOptionsColumn* column() const { return dialog()->basicColumn(); }
  DialogRoute* question() const { return test_support::topDialogOf(window.get()); }
  void answer(const QString& text) {
    for (QAbstractButton* button : question()->findChildren<QAbstractButton*>())
      if (button->text() == text) return clickThroughWindow(button);
    FAIL() << "no button " << text.toStdString();
  }
  // Picks the drop-down entry as a user does: opens the list and clicks the row.
  void choosePickMode(int index) {
    QComboBox* box = column()->pickModeBox();
    clickThroughWindow(box);
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(settleUntil([list] { return list->isVisible(); }));
    // The list ignores a release that comes as quickly as the second half of a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(index, 0)).center());
  }

  std::unique_ptr<QWidget> window;
  std::optional<QString> chosenPng;  // what the watermark image's chooser answers
  std::shared_ptr<RecordingViewUtil> shownBars = std::make_shared<RecordingViewUtil>();
};

TEST_F(PpSettingDialogOpenPageTest, PinFirstReordersTheOpenPageAtOnceAndSavedModesReachIt) {
  writePhoto(QStringLiteral("a.jpg"));
  writePhoto(QStringLiteral("b.jpg"));
  writePhoto(QStringLiteral("c.jpg"));
  const std::int64_t projectId = makeProject({.pickMode = 1, .passMode = 0, .pinFirst = 0, .randomOrder = 0});
  PickPhotoController& page = open(projectId);
  ASSERT_EQ(listedNames(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
  await(page.toggleRecommended(photoNamed(QStringLiteral("c.jpg"))));
  openSettings(projectId);

  clickThroughWindow(column()->toggle(PpPickOptionField::PinFirst));
  EXPECT_EQ(listedNames(), (QStringList{"c.jpg", "a.jpg", "b.jpg"})) << "the page re-orders before the save ends";

  choosePickMode(0);
  EXPECT_TRUE(settleUntil([&page] { return page.pickMode() == 0; })) << "a stored pick mode reaches the page";
  EXPECT_EQ(page.settings()->recommendPinFirst, 1);
}

TEST_F(PpSettingDialogOpenPageTest, EliminationModeOnTheOpenPageFiltersAndSetsEveryStatus) {
  struct Case {
    const char* name;
    std::int64_t passModeBefore;
    std::int64_t status;  // of every photo afterwards, and the page's list condition
  };
  const Case cases[] = {{"switched on", 0, 1}, {"switched off", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writePhoto(QStringLiteral("a.jpg"));
    writePhoto(QStringLiteral("b.jpg"));
    const std::int64_t projectId = makeProject({.pickMode = 0, .passMode = c.passModeBefore, .pinFirst = 0, .randomOrder = 0});
    PickPhotoController& page = open(projectId);
    ASSERT_EQ(page.isPassMode(), c.passModeBefore == 1);
    openSettings(projectId);

    clickThroughWindow(column()->toggle(PpPickOptionField::PassMode));
    ASSERT_TRUE(settleUntil([this] { return question() && question()->findChild<PpSettingDialog*>() == nullptr; }));
    answer(QStringLiteral("确定"));
    ASSERT_TRUE(settleUntil([this] { return dialog() == nullptr; }));
    settle();

    EXPECT_EQ(page.isPassMode(), c.status == 1);
    EXPECT_EQ(page.condition(), c.status);
    for (const auto& photo : page.photos()) EXPECT_EQ(photo->status, c.status) << photo->fileName.toStdString();
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pp_images WHERE project_id = %1 AND status = %2")
                           .arg(projectId)
                           .arg(c.status)),
              2);
    close();
  }
}

TEST_F(PpSettingDialogOpenPageTest, ANewWatermarkImageReloadsTheOpenPagesWatermark) {
  writePhoto(QStringLiteral("a.jpg"));
  const std::int64_t projectId = makeProject();
  exec(QStringLiteral("UPDATE pp_project_settings SET wm_enabled = 1, wm_type = 1 WHERE project_id = %1").arg(projectId));
  PickPhotoController& page = open(projectId);
  const std::uint64_t epoch = page.watermarkImageEpoch();
  QImage mark(32, 32, QImage::Format_ARGB32);
  mark.fill(Qt::red);
  chosenPng = QFileInfo(shots()).path() + QStringLiteral("/mark.png");
  ASSERT_TRUE(mark.save(*chosenPng));
  openSettings(projectId);

  clickThroughWindow(dialog()->tabBar()->tab(1));
  PpWatermarkSettingsSection* section = dialog()->watermarkSection();
  ASSERT_NE(section, nullptr);
  ASSERT_TRUE(settleUntil([section] { return section->pickImageButton()->isVisible(); }));
  clickThroughWindow(section->pickImageButton());
  EXPECT_TRUE(settleUntil([&] { return page.watermarkImageEpoch() == epoch + 1; }));
}

TEST_F(PpSettingDialogOpenPageTest, APackageChangeMakesTheOpenPageReadItsPackagesAgain) {
  writePhoto(QStringLiteral("a.jpg"));
  const std::int64_t projectId = makeProject();
  exec(QStringLiteral("UPDATE pp_project_settings SET upsell_enabled = 1, upsell_packages_allow_multi = 0 WHERE project_id = %1")
           .arg(projectId));
  PickPhotoController& page = open(projectId);
  ASSERT_TRUE(page.packages().empty());
  PpProjectUpsellPackage added;
  added.projectId = projectId;
  added.name = QStringLiteral("加十张");
  added.photoCount = 10;
  await(PpProjectUpsellPackageRepository(database()).insert(added));
  openSettings(projectId);

  clickThroughWindow(dialog()->tabBar()->tab(2));
  PpPackageSettingsSection* section = dialog()->packageSection();
  ASSERT_TRUE(settleUntil([section] { return !section->isLoading() && section->multiChoiceBox()->isVisible(); }));
  clickThroughWindow(section->multiChoiceBox());
  ASSERT_TRUE(settleUntil([&page] { return page.packages().size() == 1; })) << "the page read its packages again";
  EXPECT_EQ(page.packages().front().name, QStringLiteral("加十张"));
  EXPECT_EQ(page.settings()->upsellPackagesAllowMulti, 1);
}

TEST_F(PpSettingDialogOpenPageTest, APageOfAnotherProjectKeepsItsSettings) {
  writePhoto(QStringLiteral("a.jpg"));
  const std::int64_t shown = makeProject({.pickMode = 1, .passMode = 0, .pinFirst = 0, .randomOrder = 0});
  const std::int64_t other = makeProject({.pickMode = 1, .passMode = 0, .pinFirst = 0, .randomOrder = 0});
  PickPhotoController& page = open(shown);
  openSettings(other);
  choosePickMode(0);
  ASSERT_TRUE(settleUntil([&] { return queryInt(QStringLiteral("SELECT pick_mode FROM pp_project_settings WHERE project_id = %1").arg(other)) == 0; }));
  QTest::qWait(50);
  EXPECT_EQ(page.pickMode(), 1);
}

TEST_F(PpSettingDialogOpenPageTest, TheRegistryFindsOnlyTheOpenPageOfTheProject) {
  const std::int64_t shown = makeProject();
  const std::int64_t other = makeProject();
  ServiceRegistry registry;
  EXPECT_EQ(openPickPhotoControllerOf(registry, shown), nullptr);
  PickPhotoController* page = registry.put(newController(project(shown).value(), std::nullopt));
  await(page->idle());
  EXPECT_EQ(openPickPhotoControllerOf(registry, shown), page);
  EXPECT_EQ(openPickPhotoControllerOf(registry, other), nullptr);
  registry.remove<PickPhotoController>();
  EXPECT_EQ(openPickPhotoControllerOf(registry, shown), nullptr) << "a closed page takes no settings";
  detachedTasks.drain(std::chrono::seconds(30));
}

}  // namespace
}  // namespace pp_test
