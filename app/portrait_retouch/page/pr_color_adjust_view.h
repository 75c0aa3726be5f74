// The colour panel: white balance, tone, HSL, detail, grain, lens and calibration sections over the
// histogram strip. It shows the page's state, or the pending state of a drag, and reports through the
// change protocol; it keeps no photo data of its own.
#pragma once

#include <QHash>
#include <QWidget>
#include <memory>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/page/pr_change_protocol.h"
#include "portrait_retouch/page/pr_color_rows.h"
#include "portrait_retouch/page/pr_histogram_data.h"
#include "portrait_retouch/page/pr_panel_access.h"
#include "portrait_retouch/page/pr_panel_section.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"

class CustomSlider;
class PrHistogramStrip;
class QVBoxLayout;
class ToggleSwitch;
class PrTabRow;
class PrCurveEditor;
class PrColorEditorSection;
class PrColorGradingSection;

// Drawing and editing both start from the state the protocol shows, so the view needs no second
// copy that could drift from it. Child widgets are deleted by the QWidget base destructor, after
// the members below are gone, so a child's callback must not reach those members during teardown.
class APP_EXPORT PrColorAdjustView : public QWidget {
  Q_OBJECT

 public:
  PrColorAdjustView(PrAdjustStatePtr state, bool disabled, PrPanelCallbacks callbacks, EventBus& bus,
                    std::shared_ptr<AppClock> clock = systemAppClock(), QWidget* parent = nullptr);
  ~PrColorAdjustView() override;

  void setAdjustState(PrAdjustStatePtr state);
  void setEditingDisabled(bool disabled);
  // Comes back as a reference, so a caller that needs this state past a later change should copy
  // the shared pointer.
  const PrAdjustStatePtr& shownState() const { return _protocol.shown(); }
  int hslTab() const { return _hslTab; }
  PrSectionHeader* sectionHeader(const QString& key) const;
  QWidget* sectionBody(const QString& key) const;
  PrHistogramStrip* histogramStrip() const { return _histogram; }
  PrCurveEditor* curveEditor() const { return _curveEditor; }
  PrColorEditorSection* colorEditor() const { return _colorEditor; }
  PrColorGradingSection* colorGrading() const { return _colorGrading; }
  const PrHistogramPtr& originalHistogram() const { return _originalHistogram; }

 private:
  struct Section {
    QString key;
    QString title;
    std::vector<PrModule> modules;
    PrSectionHeader* header = nullptr;
    QWidget* body = nullptr;
  };
  PrPanelAccess access();
  void buildSections(QVBoxLayout* column);
  // The caller owns the returned body until it is handed to a Qt parent. The groups come by value,
  // so their rows can be moved out.
  std::unique_ptr<QWidget> buildRows(std::vector<PrRowGroup> groups, QWidget* leadingRow = nullptr);
  std::unique_ptr<QWidget> buildHsl();
  std::unique_ptr<QWidget> buildLens();
  std::unique_ptr<QWidget> bodyFor(const QString& key);
  void refresh();
  void refreshSections();

  PrChangeProtocol _protocol;
  bool _disabled;
  std::shared_ptr<AppClock> _clock;
  PrSectionMap _expandedSections;
  // Zero is hue; prHslRows orders its fields as hue 0, saturation 1, luminance 2.
  int _hslTab = 0;
  PrHistogramPtr _originalHistogram;
  std::vector<Section> _sections;
  std::vector<PrSliderBinding> _sliders;
  // The child pointers start null, so an accessor used before its widget is built returns null.
  PrHistogramStrip* _histogram = nullptr;
  ToggleSwitch* _constrainCrop = nullptr;
  PrCurveEditor* _curveEditor = nullptr;
  PrColorEditorSection* _colorEditor = nullptr;
  PrColorGradingSection* _colorGrading = nullptr;
  PrTabRow* _hslTabs = nullptr;
  // As the last members, the two subscriptions are destroyed first, before the bindings and the
  // protocol above them.
  EventSubscription _onHistogramUpdate;
  EventSubscription _onOriginalHistogramUpdate;
};
