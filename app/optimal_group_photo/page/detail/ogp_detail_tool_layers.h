// The retouch tools' widgets the detail page lends its preview: the brush options bar, the AI repaint
// panel with its selection layer and the eraser's protection layer. The page keeps one of each for its
// whole life; each sync fills them from the detail controller and the preview's viewport.
#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_image_model.h"
#include "optimal_group_photo/page/detail/ogp_detail_preview_inputs.h"
#include "optimal_group_photo/tools/ogp_ai_inpaint_panel_binding.h"

#include "optimal_group_photo/tools/ogp_ai_inpaint_overlay.h"
#include "optimal_group_photo/tools/ogp_ai_inpaint_panel.h"
#include "optimal_group_photo/tools/ogp_clone_options_bar.h"
#include "optimal_group_photo/tools/ogp_eraser_protection_overlay.h"

class OgpImageFaceOverlay;
class OgpProjectDetailController;

class APP_EXPORT OgpDetailToolLayers final : public QObject {
  Q_OBJECT

 public:
  // The widgets start as hidden children of `owner`; the preview takes them in while their tools are active.
  OgpDetailToolLayers(QWidget& owner, OgpAiInpaintPanelServices aiServices);

  OgpDetailToolWidgets widgets() const;
  OgpCloneOptionsBar* optionsBar() const { return _optionsBar; }
  OgpAiInpaintPanel* aiPanel() const { return _aiPanel; }
  OgpAiInpaintOverlay* aiOverlay() const { return _aiOverlay; }
  OgpEraserProtectionOverlay* eraserOverlay() const { return _eraserOverlay; }
  bool pickSourceOnNextClick() const { return _pickSource; }

  // Fills every layer for the photo; `onPickSourceChanged` runs when the options bar's switch moves.
  void sync(OgpProjectDetailController& controller, const OgpImageModel& photo, const OgpImageFaceOverlay& preview,
            const OgpDetailPaneState& state, std::function<void()> onPickSourceChanged);

 private:
  void _syncOptionsBar(OgpProjectDetailController& controller, const OgpImageModel& photo,
                       std::function<void()> onPickSourceChanged);
  void _syncSelectionLayers(OgpProjectDetailController& controller, const OgpImageModel& photo,
                            const OgpImageFaceOverlay& preview, const OgpDetailPaneState& state);

  OgpAiInpaintPanelServices _aiServices;
  bool _pickSource = false;
  QPointer<OgpCloneOptionsBar> _optionsBar;
  QPointer<OgpAiInpaintPanel> _aiPanel;
  QPointer<OgpAiInpaintOverlay> _aiOverlay;
  QPointer<OgpEraserProtectionOverlay> _eraserOverlay;
};
