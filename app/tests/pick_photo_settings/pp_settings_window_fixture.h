// A pick database and a shown, active window for the pick settings dialogs, with the dialog lying over all
// others and what it shows, and the info bars the dialogs asked for.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "page/component/common/dialog_route.h"
#include "pick_photo/page/settings/pp_setting_dialog.h"
#include "pick_photo_data/pp_data_fixture.h"
#include "support/active_test_window.h"
#include "support/project_pane_probe.h"
#include "widgets_shared/recording_view_util.h"

namespace pp_settings_test {

class PpSettingsWindowFixture : public pp_test::PpDataFixture {
 protected:
  void SetUp() override {
    PpDataFixture::SetUp();
    window = test_support::showActiveTestWindow();
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    test_support::closeTestWindow(window);
    PpDataFixture::TearDown();
  }

  DialogRoute* topRoute() const { return test_support::topDialogOf(window.get()); }
  QAbstractButton* topButton(const QString& text) const {
    if (!topRoute()) return nullptr;
    for (QAbstractButton* button : topRoute()->findChildren<QAbstractButton*>())
      if (button->text() == text) return button;
    return nullptr;
  }
  bool topShows(const QString& text) const {
    if (!topRoute()) return false;
    for (QLabel* label : topRoute()->findChildren<QLabel*>())
      if (label->text() == text || label->accessibleName() == text) return true;
    return false;
  }
  // Opens the project's settings dialog and waits until it has loaded (null when it did not); every
  // snapshot it sends is recorded in `projectSnapshots`.
  PpSettingDialog* openLoadedProjectSettings(std::int64_t projectId) {
    PpSettingDialog::open(window.get(),
                          PpSettingDialogDeps{
                              .database = database(),
                              .events = nullptr,
                              // A save may end after the test: the record outlives the fixture.
                              .afterProjectStructureChange = [sent = projectSnapshots](std::int64_t id) { sent->push_back(id); },
                              .view = bars,
                              .ask = {},
                              .pickPng = {},
                          },
                          projectId, [] {});
    PpSettingDialog* dialog = nullptr;
    const bool loaded = test_support::settleUntil([&] {
      dialog = window->findChild<PpSettingDialog*>();
      return dialog && dialog->isLoaded();
    });
    return loaded ? dialog : nullptr;
  }
  int openDialogs() const {
    int open = 0;
    for (DialogRoute* route : window->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly))
      if (!route->isFinished()) ++open;
    return open;
  }

  std::unique_ptr<QWidget> window;
  std::shared_ptr<RecordingViewUtil> bars = std::make_shared<RecordingViewUtil>();
  std::shared_ptr<std::vector<std::int64_t>> projectSnapshots = std::make_shared<std::vector<std::int64_t>>();
};

}  // namespace pp_settings_test
