/*
 * Stages the two tabs of the face flyout on a dark ground, with fixed sample values. Both scenes
 * fill plain value objects, build panels from them and pass these to flyoutGround, which puts the
 * tab bar above a row of equally wide columns and takes over the panels' ownership.
 */
#include "ogp_face_flyout_gallery_scenes.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "optimal_group_photo/tools/ogp_expression_edit_sliders.h"
#include "optimal_group_photo/tools/ogp_face_flyout.h"
#include "optimal_group_photo/tools/ogp_flyout_pill_bar.h"
#include "optimal_group_photo/tools/ogp_replace_settings_panel.h"

namespace {

// A dark flyout ground with the tab bar on top and the given columns side by side below it.
std::unique_ptr<QWidget> flyoutGround(int selectedTab, const std::vector<QWidget*>& columns) {
  auto ground = std::make_unique<QWidget>();
  ground->setObjectName(QStringLiteral("galleryFlyout"));
  ground->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps this background to the ground itself, so the panels do not take it over
  // from their parent.
  ground->setStyleSheet(QStringLiteral("#galleryFlyout { background: #161618; }"));
  auto* column = new QVBoxLayout(ground.get());
  column->setContentsMargins(12, 12, 12, 12);
  column->addWidget(new OgpFlyoutPillBar({QStringLiteral("替换表情"), QStringLiteral("编辑表情")}, selectedTab, {}, {1}));
  auto* row = new QHBoxLayout;
  row->setSpacing(16);
  for (QWidget* part : columns) {
    part->setFixedWidth(OgpFaceFlyout::kRightColumnWidth);
    row->addWidget(part, 0, Qt::AlignTop);
  }
  row->addStretch(1);
  // The row has no parent until this call, which makes the ground the parent, and so the owner, of
  // the panels.
  column->addLayout(row, 1);
  return ground;
}

}  // namespace

std::unique_ptr<QWidget> ogpFaceFlyoutReplaceTabScene() {
  OgpFaceFlyoutValues smart;
  smart.identityEnhance = false;
  smart.expressionFollow = 0.65;
  smart.eyeEnhance = 0.3;
  OgpFaceFlyoutValues locked;
  OgpFaceFlyoutValues direct;
  direct.replaceMode = kOgpReplaceModeDirect;
  direct.eyesOnly = true;
  return flyoutGround(0, {new OgpReplaceSettingsPanel(smart, {}, systemAppClock()),
                          new OgpReplaceSettingsPanel(locked, {}, systemAppClock()),
                          new OgpReplaceSettingsPanel(direct, {}, systemAppClock())});
}

std::unique_ptr<QWidget> ogpFaceFlyoutExpressionTabScene() {
  OgpExpressionControls controls = defaultOgpExpressionControls();
  // Each call returns the changed controls, so the result is assigned back to carry the earlier
  // edits on to the next key.
  controls = writeExpressionControlValue(controls, QStringLiteral("smile"), 0.85);
  controls = writeExpressionControlValue(controls, QStringLiteral("rotate_yaw"), -12.5);
  controls = writeExpressionControlValue(controls, QStringLiteral("aaa"), 24);
  return flyoutGround(1, {new OgpExpressionEditSliders(controls, 0.35, {}, systemAppClock())});
}
