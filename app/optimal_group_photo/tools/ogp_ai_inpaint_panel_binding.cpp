/*
 * Builds the repaint panel's inputs from a snapshot of the controller and a set of callbacks that
 * act on that same controller. State is read once per call, so the panel sees later changes only
 * through newly built inputs. The callbacks hold the controller weakly and do nothing once it is
 * gone. Work that takes time goes through small coroutines, while plain setters are called
 * directly.
 */
#include "optimal_group_photo/tools/ogp_ai_inpaint_panel_binding.h"

#include <QPointer>

namespace {

// A repaint started from the panel runs to its end on its own; the controller may go first.
QCoro::Task<> runRepaint(QPointer<OgpProjectDetailController> controller, QString prompt) {
  // The coroutine takes its arguments by value, so they live in its frame after the starting
  // callback has returned. The pointer is checked before the call and not used after the wait.
  if (!controller) co_return;
  co_await controller->runAiInpaint(std::move(prompt));
}

QCoro::Task<> reloadSettings(QPointer<OgpProjectDetailController> controller) {
  if (!controller) co_return;
  co_await controller->reloadAiImageApiSettings();
}

QCoro::Task<> addReferences(QPointer<OgpProjectDetailController> controller, QStringList paths) {
  if (!controller) co_return;
  co_await controller->addAiInpaintReferencePaths(std::move(paths));
}

}  // namespace

OgpAiInpaintPanelInputs ogpAiInpaintPanelInputsFor(OgpProjectDetailController& controller,
                                                   OgpAiInpaintPanelServices services) {
  // QPointer becomes null when the controller is destroyed, so each lambda captures its own copy
  // and not the reference parameter.
  const QPointer<OgpProjectDetailController> c(&controller);
  const AiImageModelPreset preset = controller.aiInpaintModelPreset();
  const AiImageApiSettings& settings = controller.aiImageApiSettings();
  OgpAiInpaintPanelInputs in;
  in.modelPreset = preset;
  // Both the configured flag and the hint belong to the selected preset, so switching the model
  // can change them.
  in.apiConfigured = settings.isConfiguredFor(preset);
  in.configurationHint = settings.configurationHintFor(preset);
  in.outputTier = controller.aiInpaintOutputTier();
  in.gptQuality = controller.aiInpaintGptQuality();
  in.referencePaths = controller.aiInpaintReferencePaths();
  in.running = controller.isAiInpaintRunning();
  in.hasSelection = controller.aiInpaintSelectionForCurrentImage().has_value();
  in.formResetToken = controller.aiInpaintFormResetCount();
  in.favoritePrompts = controller.aiInpaintPromptHistory().favorites();
  in.recentPrompts = controller.aiInpaintPromptHistory().recentDisplay();
  in.onModelPresetChanged = [c](AiImageModelPreset next) {
    if (c) c->setAiInpaintModelPreset(next);
  };
  in.onOutputTierChanged = [c](AiInpaintOutputTier tier) {
    if (c) c->setAiInpaintOutputTier(tier);
  };
  in.onGptQualityChanged = [c](AiInpaintGptQuality quality) {
    if (c) c->setAiInpaintGptQuality(quality);
  };
  in.showApiSettings = std::move(services.showApiSettings);
  in.onApiSettingsSaved = [c] {
    // Dropping a QCoro task does not stop the coroutine; the reload carries on detached.
    QCoro::Task<> reloading = reloadSettings(c);
    Q_UNUSED(reloading);
  };
  in.pickFiles = std::move(services.pickFiles);
  // This task is returned, not dropped, so the caller can wait until the paths have been added.
  in.onAddReferences = [c](QStringList paths) { return addReferences(c, std::move(paths)); };
  in.onRemoveReferenceAt = [c](int index) {
    if (c) c->removeAiInpaintReferencePathAt(index);
  };
  in.onRun = [c](QString prompt) {
    QCoro::Task<> running = runRepaint(c, std::move(prompt));
    Q_UNUSED(running);
  };
  in.onCancel = [c] {
    if (c) c->cancelAiInpaint();
  };
  in.onToggleFavorite = [c](QString prompt) {
    if (c) c->toggleAiInpaintPromptFavorite(prompt);
  };
  return in;
}
