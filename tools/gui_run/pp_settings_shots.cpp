/*
 * Works the project settings dialog and the pick preset manager through simulated clicks and
 * typing, and follows an input with a wait for the state it should leave behind, such as a stored
 * setting or a visible row. A caller gets the dialog from openProjectSettings, passes it to the
 * tab functions and hands it to closeSettings at the end. The dialog can be destroyed while a wait
 * runs the event loop, so a QPointer follows it and the wait conditions test that pointer first.
 * The first step that fails ends the sequence, and its text goes back to the caller.
 */
#include "pp_settings_shots.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <utility>

#include "event_loop_wait.h"
#include "still_screen.h"
#include "page/component/common/settings_text_box.h"
#include "page/component/common/toggle_switch.h"
#include "page/component/project_card/project_card.h"
#include "pick_photo/page/package/pp_package_form_fields.h"
#include "pick_photo/page/package/pp_package_settings_section.h"
#include "pick_photo/page/package/pp_upsell_package_form_dialog.h"
#include "pick_photo/page/pane/pp_project_pane.h"
#include "pick_photo/page/presets/pp_pick_preset_manager_dialog.h"
#include "pick_photo/page/settings/pp_setting_dialog.h"
#include "pick_photo/page/settings/pp_settings_dialog_header.h"
#include "pick_photo/page/settings/pp_settings_tab_bar.h"
#include "pick_photo/page/watermark/pp_watermark_settings_section.h"
#include "shown_widgets.h"
#include "user_input.h"

namespace {

// Indexed by tab number, so the order must stay that of the tab bar: chooseTickModeAndShootTabs
// shoots entry 0 by itself and entries 1 and 2 in a loop. The names are read with fromLatin1 and
// have to stay ASCII.
const char* const kSettingsShots[] = {"pp_settings_basic", "pp_settings_watermark", "pp_settings_packages"};
// The project's base quota and the one package the client may add.
const QString kBaseCount = QStringLiteral("10");
// Typed into the form and later compared with the stored package's name, so the form has to keep
// it unchanged.
const QString kPackageName = QStringLiteral("精修加片套餐");
const QString kPackagePhotos = QStringLiteral("5");
const QString kPackagePrice = QStringLiteral("299");

// On the package tab: the base quota typed, the upsell switched on, and a package made through "+ 添加套餐",
// "新建套餐" and the package form's "保存".
std::expected<void, QString> addUpsellPackage(PpSettingDialog& dialog, std::chrono::milliseconds safety) {
  // Turns null when the dialog is destroyed. The conditions below test it before they touch the
  // section or the settings.
  const QPointer<PpSettingDialog> shown(&dialog);
  PpPackageSettingsSection* section = dialog.packageSection();
  // Typing waits for the end of loading, so that the values loaded last cannot replace what was
  // typed.
  const auto loaded = waitUntil([&] { return shown && !section->isLoading(); }, safety, QStringLiteral("the packages"));
  if (!loaded) return loaded;
  if (auto typed = typeAsUser(*section->baseCountBox()->field(), kBaseCount); !typed) return typed;
  if (auto on = clickAsUserWhenFree(*section->upsellSwitch(), safety); !on) return on;
  const auto offered = waitUntil(
      [&] { return shown && shown->settings()->upsellEnabled > 0 && section->addPackageButton()->isVisible(); }, safety,
      QStringLiteral("the upsell switched on with its 添加套餐"));
  if (!offered) return offered;
  // The quota is read back only here, after the wait for the upsell. It is compared as a number:
  // the text "10" has to be stored as 10.
  if (shown->settings()->baseSelectableCount != kBaseCount.toLongLong())
    return std::unexpected(QStringLiteral("the base quota typed as %1 is not stored").arg(kBaseCount));
  if (auto add = clickAsUserWhenFree(*section->addPackageButton(), safety); !add) return add;
  if (auto chosen = choosePopupEntry(QStringLiteral("新建套餐"), safety); !chosen) return chosen;
  QPointer<PpUpsellPackageFormDialog> form;
  // The condition keeps the form it finds, and a QPointer holds it because the last wait
  // recognises the saved form by this pointer turning null.
  const auto asked = waitUntil([&] { return (form = shownWidget<PpUpsellPackageFormDialog>()) != nullptr; }, safety,
                               QStringLiteral("the package form"));
  if (!asked) return asked;
  PpPackageFormFields* fields = form->fields();
  // The braced list compiles only while the three box getters return the same pointer type; a
  // field with another kind of box needs its own call.
  for (const auto& [box, text] : {std::pair{fields->nameBox(), kPackageName}, std::pair{fields->photoCountBox(), kPackagePhotos},
                                  std::pair{fields->priceBox(), kPackagePrice}}) {
    if (auto typed = typeAsUser(*box->field(), text); !typed) return typed;
  }
  if (auto saved = clickAsUserWhenFree(*form->saveButton(), safety); !saved) return saved;
  return waitUntil(
      [&] {
        // The form has to be destroyed, not merely hidden. Exactly one package is expected, so a
        // project that already had one would reach two here and run into the timeout.
        return !form && shown && section->packages().size() == 1 && section->packages().front().name == kPackageName &&
               section->tiles().size() == 1;
      },
      safety, QStringLiteral("the package %1 stored and shown").arg(kPackageName));
}

}  // namespace

// Waits for the menu itself, so a caller can use it right after the click that opens one. A popup
// that is not a QMenu, such as a combo box list, fails the cast and the wait goes on.
std::expected<void, QString> choosePopupEntry(const QString& entry, std::chrono::milliseconds safety) {
  QMenu* menu = nullptr;
  const auto opened = waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
                                safety, QStringLiteral("the menu offering %1").arg(entry));
  if (!opened) return opened;
  for (QAction* action : menu->actions()) {
    // The text must match in full, including any mnemonic mark or shortcut it carries. The
    // action's rectangle is in the menu's own coordinates, which is why the click is aimed at the
    // menu. Entries of submenus are not searched.
    if (action->text() == entry) return clickAsUser(*menu, menu->actionGeometry(action).center());
  }
  return std::unexpected(QStringLiteral("the menu has no %1").arg(entry));
}

std::expected<QPointer<PpSettingDialog>, QString> openProjectSettings(ProjectCard& card, std::chrono::milliseconds safety) {
  if (auto clicked = rightClickAsUser(card); !clicked) return std::unexpected(clicked.error());
  if (auto chosen = choosePopupEntry(QStringLiteral("项目设置"), safety); !chosen) return std::unexpected(chosen.error());
  // The tab bar is part of the condition because showSettingsTab uses it without a null check.
  const auto loaded = waitUntil(
      [] {
        const auto* dialog = shownWidget<PpSettingDialog>();
        return dialog != nullptr && dialog->isLoaded() && dialog->tabBar() != nullptr && dialog->tabBar()->isVisible();
      },
      safety, QStringLiteral("the project settings with their tabs"));
  if (!loaded) return std::unexpected(loaded.error());
  QPointer<PpSettingDialog> dialog = shownWidget<PpSettingDialog>();
  if (const auto still = waitForStillScreen(*dialog->window(), safety, QStringLiteral("the project settings")); !still)
    return std::unexpected(still.error());
  // The wait for a still screen runs events, so the dialog found before it may be gone by now.
  if (!dialog) return std::unexpected(QStringLiteral("the project settings closed as they opened"));
  // Two pixels of shortfall are tolerated: kWidth - 2 passes and kWidth - 3 fails. A wider dialog
  // is accepted.
  if (dialog->width() < PpSettingDialog::kWidth - 2)
    return std::unexpected(QStringLiteral("the settings show %1 wide, not %2").arg(dialog->width()).arg(PpSettingDialog::kWidth));
  return dialog;
}

std::expected<void, QString> showSettingsTab(PpSettingDialog& dialog, int index, std::chrono::milliseconds safety) {
  if (auto clicked = clickAsUserWhenFree(*dialog.tabBar()->tab(index), safety); !clicked) return clicked;
  const QPointer<PpSettingDialog> shown(&dialog);
  // The click alone proves nothing; the page stack has to report the index. A tab that is already
  // current passes at once.
  const auto turned = waitUntil([&] { return shown && shown->tabStack()->currentIndex() == index; }, safety,
                                QStringLiteral("settings tab %1").arg(index));
  if (!turned) return turned;
  if (const auto still = waitForStillScreen(*dialog.window(), safety, QStringLiteral("the turned settings tab"));
      !still)
    return std::unexpected(still.error());
  return {};
}

std::expected<void, QString> closeSettings(QPointer<PpSettingDialog> dialog, std::chrono::milliseconds safety) {
  // A dialog that is already gone counts as closed, so this can be called without checking first.
  if (!dialog) return {};
  if (auto clicked = clickAsUserWhenFree(*dialog->header()->closeButton(), safety); !clicked) return clicked;
  // Hiding is enough here, as the app may keep the dialog object for a while after closing it.
  return waitUntil([&] { return !dialog || !dialog->isVisible(); }, safety, QStringLiteral("the settings closed"));
}

std::expected<void, QString> chooseTickModeAndShootTabs(PpSettingDialog& dialog, QWidget& window,
                                                        std::chrono::milliseconds safety, const PpShoot& shoot) {
  const QPointer<PpSettingDialog> shown(&dialog);
  if (auto basic = showSettingsTab(dialog, 0, safety); !basic) return basic;
  QComboBox* mode = dialog.basicColumn()->pickModeBox();
  // Holds for a project whose pick mode was not touched yet. Running this function twice on one
  // project stops here, since the first run leaves it in 勾选模式.
  if (mode->currentText() != QStringLiteral("星标模式"))
    return std::unexpected(QStringLiteral("a new project picks in %1, not 星标模式").arg(mode->currentText()));
  shoot(QString::fromLatin1(kSettingsShots[0]), window);
  if (auto opened = clickAsUserWhenFree(*mode, safety); !opened) return opened;
  QAbstractItemView* list = nullptr;
  const auto listed = waitUntil(
      [&] {
        // The view exists apart from the popup that shows it, so a non-null pointer does not mean
        // the list is open; its visibility does.
        list = mode->view();
        return list != nullptr && list->isVisible();
      },
      safety, QStringLiteral("the list of 选片方式"));
  if (!listed) return listed;
  // The list takes no release for a double-click interval after it opens, as a click that opened it would
  // otherwise choose what lies under the pointer.
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  // The row is looked up by its text, so reordering the modes does no harm, while renaming this
  // one gives -1 and the error below.
  const int tick = mode->findText(QStringLiteral("勾选模式"));
  if (tick < 0) return std::unexpected(QStringLiteral("选片方式 offers no 勾选模式"));
  // visualRect answers in viewport coordinates, so the viewport receives the click and not the
  // view around it.
  if (auto chosen = clickAsUser(*list->viewport(), list->visualRect(mode->model()->index(tick, 0)).center()); !chosen)
    return chosen;
  // Mode 0 is 勾选模式. PpRun::tickPhotos later expects the same 0 from the page's controller.
  const auto stored = waitUntil([&] { return shown && shown->settings()->pickMode == 0; }, safety,
                                QStringLiteral("勾选模式 in the project's settings"));
  if (!stored) return stored;
  // Tab 0 is already shot. The loop ends on tab 2, the package tab, and addUpsellPackage relies on
  // that because it does not turn to the tab itself.
  for (int tab = 1; tab < 3; ++tab) {
    if (auto turned = showSettingsTab(*shown, tab, safety); !turned) return turned;
    shoot(QString::fromLatin1(kSettingsShots[tab]), window);
  }
  if (auto added = addUpsellPackage(*shown, safety); !added) return added;
  if (const auto still = waitForStillScreen(window, safety, QStringLiteral("pp_settings_package_added")); !still)
    return std::unexpected(still.error());
  shoot(QStringLiteral("pp_settings_package_added"), window);
  return {};
}

std::expected<void, QString> switchWatermarkOn(PpSettingDialog& dialog, const QString& text,
                                               std::chrono::milliseconds safety) {
  const QPointer<PpSettingDialog> shown(&dialog);
  if (auto turned = showSettingsTab(dialog, 1, safety); !turned) return turned;
  PpWatermarkSettingsSection* section = dialog.watermarkSection();
  if (section == nullptr) return std::unexpected(QStringLiteral("the settings have no watermark section"));
  // The click below toggles the switch, so on a watermark that is already on it would turn it off.
  if (section->enabledSwitch()->isChecked()) return std::unexpected(QStringLiteral("the watermark is on already"));
  if (auto clicked = clickAsUserWhenFree(*section->enabledSwitch(), safety); !clicked) return clicked;
  // The text row has to be visible before anything is typed into it; it is awaited together with
  // the stored flag.
  const auto on = waitUntil([&] { return shown && shown->settings()->wmEnabled > 0 && section->textRow()->isVisible(); },
                            safety, QStringLiteral("the watermark switched on with its text row"));
  if (!on) return on;
  if (auto typed = typeAsUser(*section->textBox()->field(), text); !typed) return typed;
  return waitUntil([&] { return shown && shown->settings()->wmText == text; }, safety,
                   QStringLiteral("the watermark text %1 stored").arg(text));
}

std::expected<void, QString> shootPresetManager(PpProjectPane& pane, QWidget& window, std::chrono::milliseconds safety,
                                                const PpShoot& shoot) {
  if (auto clicked = clickAsUserWhenFree(*pane.presetButton(), safety); !clicked) return clicked;
  QPointer<PpPickPresetManagerDialog> manager;
  const auto listed = waitUntil(
      [&] {
        // Looked up again on each poll, because the dialog may not exist yet at the first ones. An
        // empty preset list keeps the wait going until it times out.
        manager = shownWidget<PpPickPresetManagerDialog>();
        return manager && !manager->isLoading() && !manager->rows().empty() && manager->editor() != nullptr;
      },
      safety, QStringLiteral("the preset manager with its presets"));
  if (!listed) return listed;
  if (const auto still = waitForStillScreen(window, safety, QStringLiteral("pp_preset_manager")); !still)
    return std::unexpected(still.error());
  shoot(QStringLiteral("pp_preset_manager"), window);
  if (auto closed = clickAsUserWhenFree(*manager->header()->closeButton(), safety); !closed) return closed;
  // Covers both ways of closing, the dialog destroyed or only hidden.
  return waitUntil([&] { return !manager || !manager->isVisible(); }, safety, QStringLiteral("the preset manager closed"));
}
