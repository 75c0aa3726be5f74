/*
 * Edits one pick preset in three stacked tabs: options, watermark and packages. The sections share
 * the same preset object and report edits through the one `changed` hook. A tap on the tab bar is
 * only passed to the owner, and the stack moves when the owner calls setTabIndex. The editor's
 * position always comes from `_place`, either directly or with an offset while it slides in.
 */
#include "pick_photo/page/presets/pp_pick_preset_editor.h"

#include <QEasingCurve>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "pick_photo/page/package/pp_package_settings_section.h"
#include "pick_photo/page/settings/pp_pick_options_column.h"
#include "pick_photo/page/settings/pp_settings_frame.h"
#include "pick_photo/page/settings/pp_settings_tab_bar.h"
#include "pick_photo/page/watermark/pp_watermark_settings_section.h"

namespace {

// A tab's content under its name, scrolling.
QWidget* namedTab(std::unique_ptr<QWidget> content, const QString& name, QMargins spacing) {
  // The name goes on the content itself, not on the scrolling wrapper that is returned.
  content->setObjectName(name);
  return ppScrollingSettingsTab(std::move(content), spacing);
}

}  // namespace

// The preset must not be null, as its id is read at once to name the editor and its tabs. Pages
// join the stack in tab order, 0 options, 1 watermark, 2 packages, since the same index drives
// both the bar and the stack.
PpPickPresetEditor::PpPickPresetEditor(AppDatabase& database, std::shared_ptr<PpPickPreset> preset, int tabIndex,
                                       PpPickPresetEditorHooks hooks, QWidget* parent)
    : QWidget(parent), _preset(std::move(preset)), _hooks(std::move(hooks)) {
  const QString id = QString::number(_preset->id);
  setObjectName(id);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(15, 15, 15, 15);
  column->setSpacing(12);
  _tabs = new PpSettingsTabBar(tabIndex, [this](int tab) {
    if (_hooks.tabTapped) _hooks.tabTapped(tab);
  }, this);
  column->addWidget(_tabs, 0, Qt::AlignLeft);
  _stack = new QStackedWidget(this);
  column->addWidget(_stack, 1);

  // An aliasing pointer: it points at the preset's options part but shares ownership of the whole
  // preset, so the column's edits land in the preset and keep it alive.
  const std::shared_ptr<PpPickOptions> options(_preset, _preset.get());
  // No switchPassMode hook: a preset has no photos to reset, so "汰片模式" switches without a question.
  auto basic = std::make_unique<PpPickOptionsColumn>(options, PpPickOptionsColumnHooks{
                                                                  .changed =
                                                                      [this](PpPickOptionField) {
                                                                        if (_hooks.changed) _hooks.changed();
                                                                      },
                                                                  .switchPassMode = {},
                                                              });
  // The raw pointer is taken before the move gives the section away; the other two sections follow
  // the same order.
  _basic = basic.get();
  _stack->addWidget(namedTab(std::move(basic), QStringLiteral("pp_pick_basic_") + id, {}));
  auto watermark = PpWatermarkSettingsSection::forPreset(_preset, PpWatermarkSectionDeps{
                                                                      .onChanged =
                                                                          [this] {
                                                                            if (_hooks.changed) _hooks.changed();
                                                                          },
                                                                      .onWatermarkImageChanged = {},
                                                                      .view = _hooks.view,
                                                                      .pickPng = _hooks.pickPng,
                                                                      .clock = {},
                                                                  });
  _watermark = watermark.get();
  _stack->addWidget(namedTab(std::move(watermark), QStringLiteral("pp_wm_") + id, {0, 10, 8, 24}));
  auto packages = PpPackageSettingsSection::forPickPreset(database, _preset,
                                                          PpPackageSectionDeps{
                                                              .onChanged =
                                                                  [this] {
                                                                    if (_hooks.changed) _hooks.changed();
                                                                  },
                                                              .view = _hooks.view,
                                                          });
  _packages = packages.get();
  _stack->addWidget(namedTab(std::move(packages), id, {0, 0, 8, 24}));
  _stack->setCurrentIndex(tabIndex);
}

PpPickPresetEditor::~PpPickPresetEditor() = default;

// Moves the bar and the stack together, so the marked tab and the visible page agree.
void PpPickPresetEditor::setTabIndex(int index) {
  _tabs->setSelectedIndex(index);
  _stack->setCurrentIndex(index);
}

// During a slide only the target is stored. Each step reads `_place` again, so the running slide
// bends towards the new place and ends in it.
void PpPickPresetEditor::setPlace(QRect place) {
  _place = place;
  if (isSliding()) return;  // the slide ends there
  setGeometry(place);
}

// Slides the editor up into its place from a tenth of its height below, slowing towards the end.
void PpPickPresetEditor::slideInto(QRect place) {
  _place = place;
  _slide = new QVariantAnimation(this);
  _slide->setDuration(kSlideMs);
  _slide->setEasingCurve(QEasingCurve::OutCubic);
  _slide->setStartValue(1.0);
  _slide->setEndValue(0.0);
  connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    // The value runs from 1 to 0. For a place 600 high the offset is 60 at the start, 30 at value
    // 0.5 and 0 at the end.
    const int drop = qRound(value.toDouble() * _place.height() / 10.0);
    setGeometry(_place.translated(0, drop));
  });
  connect(_slide, &QVariantAnimation::finished, this, [this] {
    // Deleted later because the animation is still emitting this signal. Clearing the pointer
    // makes isSliding false, so setPlace sets the geometry directly again.
    _slide->deleteLater();
    _slide = nullptr;
    setGeometry(_place);
  });
  // Puts the editor at the slide's starting position before the animation runs, so it does not
  // first appear at its old geometry.
  setGeometry(_place.translated(0, _place.height() / 10));
  _slide->start();
}

bool PpPickPresetEditor::isSliding() const { return _slide != nullptr; }
