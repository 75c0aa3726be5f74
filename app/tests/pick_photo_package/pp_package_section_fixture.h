// The package tab of the pick settings over a real database in a shown window, for a pick preset: showing
// it, reading what is stored, choosing an item of a card's menu and typing into its boxes as a user does.
#pragma once

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include "page/component/common/settings_text_box.h"
#include "pick_photo/data/pp_global_default_upsell_package_repository.h"
#include "pick_photo/page/package/pp_package_settings_section.h"
#include "pick_photo/page/package/pp_upsell_package_tile.h"
#include "pick_photo_settings/pp_settings_window_fixture.h"

namespace pp_settings_test {

// A click on the item of an open menu, through the menu's own window.
inline bool chooseMenuItem(QMenu* menu, const QString& item) {
  for (QAction* action : menu->actions()) {
    if (action->text() != item) continue;
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(action).center());
    test_support::settlePosted();
    return true;
  }
  return false;
}

class PpPackageSectionFixture : public PpSettingsWindowFixture {
 protected:
  void SetUp() override {
    PpSettingsWindowFixture::SetUp();
    presetId = addPreset(QStringLiteral("默认"), 1);
  }
  void TearDown() override {
    section.reset();
    PpSettingsWindowFixture::TearDown();
  }

  // The tab over a preset set up by `setUp`, shown in the window; waits for its packages when `loads`.
  void show(const std::function<void(PpPickPreset&)>& setUp = {}, bool loads = true) {
    section.reset();
    preset = std::make_shared<PpPickPreset>();
    preset->id = presetId;
    preset->upsellEnabled = 1;
    if (setUp) setUp(*preset);
    section = PpPackageSettingsSection::forPickPreset(
        database(), preset, PpPackageSectionDeps{.onChanged = [this] { ++changes; }, .view = bars});
    section->setParent(window.get());
    section->setGeometry(20, 20, 700, 820);
    section->show();
    if (loads) {
      test_support::settlePosted();
      ASSERT_TRUE(test_support::settleUntil([this] { return !section->isLoading(); }));
    }
  }
  std::vector<PpGlobalDefaultUpsellPackage> stored() {
    PpGlobalDefaultUpsellPackageRepository repository(database());
    return await(repository.listByPickPresetId(presetId));
  }
  void pickTileItem(std::size_t tile, const QString& item) {
    ASSERT_TRUE(test_support::settleUntil([this] { return shownAsStored(); })) << "the list has caught up with the last change";
    ASSERT_LT(tile, section->tiles().size());
    QPointer<PpUpsellPackageTile> target = section->tiles()[tile];
    test_support::clickThroughWindow(target->nameLabel(), Qt::RightButton);
    ASSERT_TRUE(test_support::settleUntil([target] { return target && target->openMenu() && target->openMenu()->isVisible(); }));
    if (!chooseMenuItem(target->openMenu(), item)) ADD_FAILURE() << "no item " << item.toStdString();
  }
  // The cards show the packages as stored.
  bool shownAsStored() {
    const std::vector<PpGlobalDefaultUpsellPackage> rows = stored();
    if (rows.size() != section->packages().size() || rows.size() != section->tiles().size()) return false;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (static_cast<const PpUpsellPackageFields&>(rows[i]) != section->packages()[i]) return false;
    return true;
  }
  void retype(SettingsTextBox* box, const QString& text) {
    test_support::clickThroughWindow(box->field());
    QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window->windowHandle(), Qt::Key_Backspace);
    test_support::typeThroughWindow(window.get(), text);
  }
  bool warned(const QString& text) const {
    return !bars->bars.empty() && bars->bars.back().content == text &&
           bars->bars.back().severity == InfoBarSeverity::Warning;
  }

  std::int64_t presetId = 0;
  std::shared_ptr<PpPickPreset> preset;
  std::unique_ptr<PpPackageSettingsSection> section;
  int changes = 0;
};

}  // namespace pp_settings_test
