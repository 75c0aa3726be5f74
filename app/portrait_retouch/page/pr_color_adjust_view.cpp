/*
 * Builds the scrolling colour panel, a histogram strip above ten collapsible sections, and keeps
 * it in step with one adjust state. Controls don't write to that state themselves: a slider move
 * goes to _protocol as a preview and its end as a commit, while the crop switch and the section
 * resets are applied at once. When the shown state changes, the protocol calls refresh(), which
 * writes it back into the controls and section headers. The curve, colour editor and grading
 * sections work on the same protocol through access(). Histograms come separately, over the event
 * bus.
 */
#include "portrait_retouch/page/pr_color_adjust_view.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/toggle_switch.h"
#include "portrait_retouch/data/pr_adjust_resets.h"
#include "portrait_retouch/page/pr_color_editor_section.h"
#include "portrait_retouch/page/pr_color_grading_section.h"
#include "portrait_retouch/page/pr_curve_editor.h"
#include "portrait_retouch/page/pr_histogram_strip.h"
#include "portrait_retouch/page/pr_tab_row.h"
#include "page/component/common/panel_scroll_bar.h"

namespace {

struct SectionInfo {
  const char* key;
  const char* title;
  std::initializer_list<PrModule> modules;
  bool open;
};
// The sections in panel order; the open flags are those of a new panel.
const SectionInfo kSections[] = {
    {"whiteBalance", "白平衡", {PrModule::WhiteBalance}, true},
    {"tone", "影调", {PrModule::Tone}, true},
    {"curve", "曲线", {PrModule::ParametricCurve, PrModule::PointCurves}, false},
    {"hsl", "HSL", {PrModule::Hsl}, false},
    {"colorEditor", "色彩编辑器", {PrModule::ColorEditor}, false},
    {"colorGrading", "颜色分级", {PrModule::ColorGrading}, false},
    {"detail", "细节", {PrModule::Detail}, false},
    {"grain", "颗粒", {PrModule::Grain}, false},
    {"lens", "镜头调整", {PrModule::Lens}, false},
    {"calibration", "校准", {PrModule::Calibration}, false},
};

// An empty list counts as initial, so the section then offers no reset and resetModules() is not
// called with it.
bool modulesAtInitial(const PrAdjustState& s, const std::vector<PrModule>& modules) {
  return std::ranges::all_of(modules, [&s](PrModule m) { return s.isModuleDefault(m); });
}

// Each reset starts from the result of the one before. For the curve section, the point curves are
// reset on a state whose parametric curve is already reset; starting from `s` each time would keep
// only the last reset. `modules` must not be empty, because of front().
PrAdjustStatePtr resetModules(const PrAdjustState& s, const std::vector<PrModule>& modules) {
  PrAdjustStatePtr reset = prResetModule(s, modules.front());
  for (std::size_t i = 1; i < modules.size(); ++i) reset = prResetModule(*reset, modules[i]);
  return reset;
}

QLabel* captionLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(app_style::styleSheetColour(app_style::kSecondaryText)));
  return label;
}

QWidget* groupFrame(bool boxed) {
  auto* frame = new QWidget;
  if (boxed) {
    frame->setObjectName(QStringLiteral("prBox"));
    frame->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the background to the frame itself, otherwise the sliders and labels
    // inside would inherit the rule.
    frame->setStyleSheet(QStringLiteral("#prBox { background: rgba(255, 255, 255, 8); border-radius: 6px; }"));
  }
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(boxed ? 10 : 0, boxed ? 8 : 0, boxed ? 10 : 0, boxed ? 8 : 0);
  layout->setSpacing(8);
  return frame;
}

}  // namespace

PrColorAdjustView::PrColorAdjustView(PrAdjustStatePtr state, bool disabled, PrPanelCallbacks callbacks, EventBus& bus,
                                     std::shared_ptr<AppClock> clock, QWidget* parent)
    : QWidget(parent),
      _protocol(std::move(state), std::move(callbacks), [this] { refresh(); }),
      _disabled(disabled),
      _clock(std::move(clock)) {
  for (const SectionInfo& info : kSections) _expandedSections[QString::fromUtf8(info.key)] = info.open;
  QScrollArea* scroll = makePanelScrollArea(*this, _clock);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _histogram = new PrHistogramStrip;
  column->addWidget(_histogram);
  buildSections(column);
  column->addStretch(1);
  scroll->setWidget(content);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  // Subscribed only after the sections are built, as the two handlers use _histogram and
  // _curveEditor without a null check. The returned subscriptions are kept in members.
  _onHistogramUpdate = bus.on(QStringLiteral("pr_histogram_update"), [this](const QVariant& value) {
    // A value of another type, such as an empty QVariant, clears the strip instead of leaving the
    // last photo's histogram in place.
    _histogram->setData(value.canConvert<PrHistogramPtr>() ? value.value<PrHistogramPtr>() : nullptr);
  });
  _onOriginalHistogramUpdate = bus.on(QStringLiteral("pr_original_histogram_update"), [this](const QVariant& value) {
    _originalHistogram = value.canConvert<PrHistogramPtr>() ? value.value<PrHistogramPtr>() : nullptr;
    // The curve editor reads the original histogram through access(), so it has to be told to read
    // it again.
    _curveEditor->refresh();
  });
  refresh();
}

PrColorAdjustView::~PrColorAdjustView() = default;

void PrColorAdjustView::setAdjustState(PrAdjustStatePtr state) { _protocol.setPageState(std::move(state)); }

void PrColorAdjustView::setEditingDisabled(bool disabled) {
  if (disabled == _disabled) return;
  _disabled = disabled;
  refresh();
}

PrSectionHeader* PrColorAdjustView::sectionHeader(const QString& key) const {
  for (const Section& s : _sections) {
    if (s.key == key) return s.header;
  }
  return nullptr;
}

QWidget* PrColorAdjustView::sectionBody(const QString& key) const {
  for (const Section& s : _sections) {
    if (s.key == key) return s.body;
  }
  return nullptr;
}

PrPanelAccess PrColorAdjustView::access() {
  // The flag and the histogram are passed as functions, so a section reads their present values
  // and not those from when it was built. The protocol is passed by address, so the result is
  // valid only as long as this view.
  return {&_protocol, [this] { return _disabled; }, [this] { return _originalHistogram; }};
}


void PrColorAdjustView::buildSections(QVBoxLayout* column) {
  const int count = static_cast<int>(std::size(kSections));
  for (int i = 0; i < count; ++i) {
    const SectionInfo& info = kSections[i];
    Section section{QString::fromUtf8(info.key), QString::fromUtf8(info.title), info.modules};
    // Opening or closing a section changes no adjust value, so the headers and bodies are
    // refreshed and the sliders left alone.
    auto header = buildPrSectionHeaderFromMap(_expandedSections, section.key, section.title, [this] { refreshSections(); });
    auto body = buildPrSectionBody(bodyFor(section.key));
    section.header = header.get();
    section.body = body.get();
    column->addWidget(header.release());
    column->addWidget(body.release());
    // Dividers stand only between sections: ten sections get nine.
    if (i + 1 < count) column->addWidget(buildPrSectionDivider().release());
    _sections.push_back(section);
  }
}

std::unique_ptr<QWidget> PrColorAdjustView::bodyFor(const QString& key) {
  if (key == u"whiteBalance") return buildRows(prWhiteBalanceRows());
  if (key == u"tone") return buildRows(prToneRows());
  if (key == u"curve") {
    auto editor = std::make_unique<PrCurveEditor>(access(), _clock);
    _curveEditor = editor.get();
    return editor;
  }
  if (key == u"colorEditor") {
    auto editor = std::make_unique<PrColorEditorSection>(access(), _clock);
    _colorEditor = editor.get();
    return editor;
  }
  if (key == u"colorGrading") {
    auto grading = std::make_unique<PrColorGradingSection>(access(), _clock);
    _colorGrading = grading.get();
    return grading;
  }
  if (key == u"hsl") return buildHsl();
  if (key == u"detail") return buildRows(prDetailRows());
  if (key == u"grain") return buildRows(prGrainRows());
  if (key == u"lens") return buildLens();
  // Also the fallback for an unknown key, so a section added to kSections without a case above
  // would show the calibration rows.
  return buildRows(prCalibrationRows());
}

// Makes one frame per group and adds a binding to _sliders for each row, through which refresh()
// later sets the slider up. `leadingRow`, if given, must have no owner yet and is taken over by
// the first frame that has a slider.
std::unique_ptr<QWidget> PrColorAdjustView::buildRows(std::vector<PrRowGroup> groups, QWidget* leadingRow) {
  auto body = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(body.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  for (PrRowGroup& group : groups) {
    QWidget* frame = groupFrame(group.boxed);
    auto* frameLayout = static_cast<QVBoxLayout*>(frame->layout());
    if (!group.caption.isEmpty()) frameLayout->addWidget(captionLabel(group.caption));
    for (PrSliderRow& row : group.rows) {
      auto* slider = new CustomSlider(CustomSliderConfig{}, _clock);
      slider->setObjectName(row.key);
      frameLayout->addWidget(slider);
      // Despite its name, the extra row goes below the first slider. Clearing the pointer keeps it
      // from being added again after the next one.
      if (leadingRow != nullptr) {
        frameLayout->addWidget(leadingRow);
        leadingRow = nullptr;
      }
      // Moves the row out of `groups`, so row.key has to be read before this line.
      _sliders.push_back({std::make_shared<const PrSliderRow>(std::move(row)), slider});
    }
    layout->addWidget(frame);
  }
  return body;
}

std::unique_ptr<QWidget> PrColorAdjustView::buildHsl() {
  auto body = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(body.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  _hslTabs = new PrTabRow({QStringLiteral("色相"), QStringLiteral("饱和度"), QStringLiteral("明亮度")}, [this](int tab) {
    // The rows stay the same widgets for all three tabs. They were given a function that returns
    // _hslTab, so a refresh after the change is enough to show the other values.
    _hslTab = tab;
    refresh();
  });
  _hslTabs->setObjectName(QStringLiteral("hslTabs"));
  layout->addWidget(_hslTabs);
  layout->addWidget(buildRows(prHslRows([this] { return _hslTab; })).release());
  return body;
}

std::unique_ptr<QWidget> PrColorAdjustView::buildLens() {
  auto* row = new QWidget;
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QStringLiteral("锁定剪裁"));
  label->setStyleSheet(QStringLiteral("color: #DDDDDD; font-size: 12px;"));
  rowLayout->addWidget(label);
  rowLayout->addStretch(1);
  _constrainCrop = new ToggleSwitch;
  _constrainCrop->setCheckable(true);
  _constrainCrop->setObjectName(QStringLiteral("lensConstrainCrop"));
  rowLayout->addWidget(_constrainCrop);
  connect(_constrainCrop, &QAbstractButton::toggled, this, [this](bool on) {
    PrAdjustChanges changes;
    changes.lensConstrainCrop = on;
    // Built on shown(), so the values of a drag still pending go along with the switch.
    // applyImmediate() drops the pending state itself, and starting from the page's state would
    // lose them.
    _protocol.applyImmediate(_protocol.shown()->copyWith(changes));
  });
  return buildRows(prLensRows(), row);
}

void PrColorAdjustView::refresh() {
  const PrAdjustState& shown = *_protocol.shown();
  const PrRowMoved moved = [this](const PrSliderRow& row, double v) {
    // Asks for shown() at each move instead of using the reference above. The first move makes a
    // pending state and the second builds on it, so an earlier preview is not lost.
    _protocol.preview(row.set(_protocol.shown(), v));
  };
  for (const PrSliderBinding& binding : _sliders)
    prRefreshBinding(binding, shown, _disabled, moved, [this] { _protocol.commitPending(); });
  if (_constrainCrop != nullptr) {
    // setChecked() emits toggled when the value changes. Unblocked, a state arriving from the page
    // would be sent straight back to it as an edit, with a commit.
    const QSignalBlocker quiet(_constrainCrop);
    _constrainCrop->setChecked(shown.lensConstrainCrop);
    _constrainCrop->setEnabled(!_disabled);
  }
  if (_hslTabs != nullptr) _hslTabs->setSelected(_hslTab);
  if (_curveEditor != nullptr) _curveEditor->refresh();
  if (_colorEditor != nullptr) _colorEditor->refresh();
  if (_colorGrading != nullptr) _colorGrading->refresh();
  refreshSections();
}

// Runs at the end of each refresh() and alone when a header is toggled. A key absent from the map
// counts as closed.
void PrColorAdjustView::refreshSections() {
  const PrAdjustStatePtr& shown = _protocol.shown();
  for (Section& section : _sections) {
    const bool open = _expandedSections.value(section.key, false);
    section.header->setExpanded(open);
    section.body->setVisible(open);
    std::function<void()> reset;
    if (!modulesAtInitial(*shown, section.modules)) {
      // The reset state is worked out now and captured by value. It includes the values of a
      // pending drag, because it starts from shown(), and each preview renews it through
      // refresh().
      reset = [this, resetState = resetModules(*shown, section.modules)] { _protocol.applyImmediate(resetState); };
    }
    section.header->setReset(std::move(reset), _disabled);
  }
}
