// Gallery scenes of the client selection home pane: its wall of cards over sample photos, the empty pane,
// and the create dialog with a chosen folder and both preset lists.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

// Projects of none to five photos in each pick phase; none: the empty pane.
std::unique_ptr<QWidget> ppProjectPaneScene(const std::function<QImage(QSize)>& samplePhoto);
// The create dialog over the pane, a folder chosen and the presets offered.
std::unique_ptr<QWidget> ppCreateProjectDialogScene();
// The project settings dialog of a project with tags, a text watermark and two packages.
std::unique_ptr<QWidget> ppSettingDialogScene();
// The shown settings scene once its dialog has loaded and shows tab `tab` (0 basic, 1 watermark,
// 2 packages) laid out in the frame; none when it does not come to show it.
QWidget* ppSettingDialogOnTab(QWidget& shown, int tab);
// The pick preset manager over three sample presets, and the step that waits until it edits the default.
std::unique_ptr<QWidget> ppPresetManagerScene();
// The watermark panel of a project, switched on.
std::unique_ptr<QWidget> ppWatermarkSectionScene();
// Two upsell package cards: a required, recommended one with services and a strike price, and a plain one.
std::unique_ptr<QWidget> ppUpsellPackageTilesScene();
// The package tab of a preset with two packages, and the step that waits for them.
std::unique_ptr<QWidget> ppPackageSectionScene();
QWidget* ppLoadedPackageSection(QWidget& shown);
QWidget* ppLoadedPresetManager(QWidget& shown);
