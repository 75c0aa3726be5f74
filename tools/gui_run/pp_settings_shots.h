// The pick pane's settings screens driven as a user drives them: a popup menu's entry clicked, a project's
// settings opened from its card's menu ("项目设置") with their three tabs shot and tick mode chosen, the
// watermark switched on with a text typed, and the pick preset manager opened from the pane's header.
#pragma once

#include <QPointer>
#include <QString>

#include <chrono>
#include <expected>
#include <functional>

class PpProjectPane;
class PpSettingDialog;
class ProjectCard;
class QWidget;

using PpShoot = std::function<void(const QString& name, QWidget& window)>;

// The open popup menu's entry `entry` clicked, once the menu shows.
std::expected<void, QString> choosePopupEntry(const QString& entry, std::chrono::milliseconds safety);

// "项目设置" from the card's menu (a right click on the card), shown once its settings are loaded.
std::expected<QPointer<PpSettingDialog>, QString> openProjectSettings(ProjectCard& card, std::chrono::milliseconds safety);
// The tab `index` of the dialog's tab bar clicked and shown.
std::expected<void, QString> showSettingsTab(PpSettingDialog& dialog, int index, std::chrono::milliseconds safety);
// The header's close button, and the dialog gone.
std::expected<void, QString> closeSettings(QPointer<PpSettingDialog> dialog, std::chrono::milliseconds safety);

// The basic tab shot, "勾选模式" chosen in "选片方式" and stored, then the watermark and package tabs shot; on
// the package tab a base quota of 10 typed, the upsell switched on and one package made through the package
// form, shot again.
std::expected<void, QString> chooseTickModeAndShootTabs(PpSettingDialog& dialog, QWidget& window,
                                                        std::chrono::milliseconds safety, const PpShoot& shoot);
// On the watermark tab: the switch turned on and `text` typed as the watermark, both stored.
std::expected<void, QString> switchWatermarkOn(PpSettingDialog& dialog, const QString& text,
                                               std::chrono::milliseconds safety);

// "选片预设" in the pane's header opens the preset manager, shot once its presets are listed, then closed.
std::expected<void, QString> shootPresetManager(PpProjectPane& pane, QWidget& window, std::chrono::milliseconds safety,
                                                const PpShoot& shoot);
