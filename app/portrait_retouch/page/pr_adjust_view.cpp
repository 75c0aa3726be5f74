/*
 * Builds the portrait panel's five collapsible sections and keeps their sliders in step with the
 * page's adjust state. Data runs in a circle: a moved control derives a new state from _state and
 * passes it to send(), the page answers through setAdjustState(), and refresh() writes the values
 * back into the controls. The view never stores its own edits, so a page that doesn't answer
 * leaves _state as it was. build() runs once, while fillRows() replaces a section's rows when the
 * face tab or the disabled flag changes and needs a refresh() after it.
 */
#include "portrait_retouch/page/pr_adjust_view.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "page/component/common/custom_slider.h"
#include "page/component/common/left_right_slider.h"
#include "portrait_retouch/data/pr_adjust_resets.h"
#include "portrait_retouch/page/pr_tab_row.h"
#include "page/component/common/panel_scroll_bar.h"

namespace {

struct PortraitSectionInfo {
  const char* key;
  const char* title;
  PrModule module;
  bool open;
};
constexpr PortraitSectionInfo kPortraitSections[] = {
    {"skin", "皮肤调整", PrModule::Skin, true},       {"face", "面部调整", PrModule::Face, true},
    {"hair", "头发调整", PrModule::Hair, false},      {"detail", "细节调整", PrModule::RetouchDetail, false},
    {"body", "全身美型", PrModule::Body, false},
};

// `tab` matters only for the face section. An unknown key falls through to the body rows, so a new
// section needs its own line here.
std::vector<PrPortraitRow> rowsOf(const QString& key, PrFaceTab tab) {
  if (key == u"skin") return prSkinRows();
  if (key == u"face") return prFaceRows(tab);
  if (key == u"hair") return prHairRows();
  if (key == u"detail") return prRetouchDetailRows();
  return prBodyRows();
}

// Limits a value to the range -1 to 1 for the paired sliders: 1.4 is shown as 1.0. Only the
// display is limited, the state keeps its value.
double withinSlider(double v) { return std::min(std::max(v, -1.0), 1.0); }

}  // namespace

PrAdjustView::PrAdjustView(PrAdjustStatePtr state, bool disabled, PrPanelCallbacks callbacks,
                           std::shared_ptr<AppClock> clock, QWidget* parent)
    : QWidget(parent),
      _state(std::move(state)),
      _disabled(disabled),
      _callbacks(std::move(callbacks)),
      _clock(std::move(clock)) {
  for (const PortraitSectionInfo& info : kPortraitSections) _expandedSections[QString::fromUtf8(info.key)] = info.open;
  build();
  refresh();
}

PrAdjustView::~PrAdjustView() = default;

void PrAdjustView::setAdjustState(PrAdjustStatePtr state) {
  // Compares the pointers, not the contents: an equal state in a new object still refreshes. The
  // state must not be null, since refresh() dereferences it.
  if (state == _state) return;
  _state = std::move(state);
  refresh();
}

void PrAdjustView::setEditingDisabled(bool disabled) {
  if (disabled == _disabled) return;
  _disabled = disabled;
  // A pair takes its disabled flag when built: the rows are built again.
  for (Section& section : _sections) fillRows(section);
  // Newly built single sliders have an empty configuration and the pairs have no values yet, and
  // this fills in both.
  refresh();
}

PrSectionHeader* PrAdjustView::sectionHeader(const QString& key) const {
  const auto it = std::ranges::find(_sections, key, &Section::key);
  return it == _sections.end() ? nullptr : it->header;
}

QWidget* PrAdjustView::sectionBody(const QString& key) const {
  const auto it = std::ranges::find(_sections, key, &Section::key);
  return it == _sections.end() ? nullptr : it->body;
}

void PrAdjustView::build() {
  QScrollArea* scroll = makePanelScrollArea(*this, _clock);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const int count = static_cast<int>(std::size(kPortraitSections));
  for (int i = 0; i < count; ++i) {
    Section section{QString::fromUtf8(kPortraitSections[i].key), kPortraitSections[i].module};
    auto header = buildPrSectionHeaderFromMap(_expandedSections, section.key, QString::fromUtf8(kPortraitSections[i].title),
                                              [this] { refresh(); });
    auto inner = std::make_unique<QWidget>();
    auto* innerLayout = new QVBoxLayout(inner.get());
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(20);
    if (section.key == u"face") {
      _faceTabs = new PrTabRow({QStringLiteral("脸型"), QStringLiteral("眉毛"), QStringLiteral("眼睛"),
                                QStringLiteral("鼻子"), QStringLiteral("嘴巴")},
                               [this](int tab) {
                                 // The tab row can still report clicks while editing is disabled,
                                 // so the check is made here. A click on the current tab would
                                 // only rebuild the same rows.
                                 if (_disabled || tab == static_cast<int>(_faceTab)) return;
                                 _faceTab = static_cast<PrFaceTab>(tab);
                                 // Index 1 is the face section's place in kPortraitSections, so
                                 // reordering that table means changing this index too.
                                 fillRows(_sections[1]);
                                 refresh();
                               },
                               PrTabRowLook::outlined(), _clock);
      _faceTabs->setObjectName(QStringLiteral("faceTabs"));
      innerLayout->addWidget(_faceTabs);
    }
    section.rows = new QVBoxLayout;
    section.rows->setSpacing(section.key == u"face" ? 25 : 20);
    innerLayout->addLayout(section.rows);
    auto body = buildPrSectionBody(std::move(inner));
    // The raw pointers are taken before release() empties the owners. From then on the column's
    // parent widget owns the header and body, and Section only refers to them.
    section.header = header.get();
    section.body = body.get();
    column->addWidget(header.release());
    column->addWidget(body.release());
    if (i + 1 < count) column->addWidget(buildPrSectionDivider().release());
    _sections.push_back(section);
  }
  column->addStretch(1);
  scroll->setWidget(content);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  // Rows come last because fillRows() finds a section's old bindings through its body, which must
  // already be set.
  for (Section& section : _sections) fillRows(section);
}

void PrAdjustView::fillRows(Section& section) {
  // Drop the section's old rows and their bindings; the face section shows only the selected tab.
  const auto inSection = [&section](QWidget* w) { return section.body->isAncestorOf(w); };
  // The bindings go before the widgets: inSection() follows the slider pointers, which would
  // dangle once the loop below has deleted the rows.
  std::erase_if(_sliders, [&](const PrSliderBinding& b) { return inSection(b.slider); });
  std::erase_if(_pairs, [&](const auto& b) { return inSection(b.second); });
  while (QLayoutItem* item = section.rows->takeAt(0)) {
    // A layout item doesn't own its widget, so both are deleted. This happens at once, so a row's
    // own callback must not lead here.
    delete item->widget();
    delete item;
  }
  for (const PrPortraitRow& row : rowsOf(section.key, _faceTab)) addRow(section.rows, row);
}

void PrAdjustView::addRow(QVBoxLayout* layout, const PrPortraitRow& row) {
  if (const auto* single = std::get_if<PrSliderRow>(&row)) {
    auto* slider = new CustomSlider(CustomSliderConfig{}, _clock);
    slider->setObjectName(single->key);
    layout->addWidget(slider);
    // The binding shares ownership of the row description, because `row` belongs to a temporary
    // list that is gone after fillRows().
    _sliders.push_back({std::make_shared<const PrSliderRow>(*single), slider});
    return;
  }
  const PrPairRow pair = std::get<PrPairRow>(row);
  LeftRightSliderConfig config;
  config.title = pair.label;
  config.disabled = _disabled;
  // _state is read when the slider moves, not when the row is built, so each value builds on the
  // latest state from the page. The flag tells the left side (true) from the right.
  config.onLeftChanged = [this, pair](double v) { send(prPairMoved(_state, pair, true, v)); };
  config.onRightChanged = [this, pair](double v) { send(prPairMoved(_state, pair, false, v)); };
  config.onChangeEnd = [this] { commit(); };
  // No commit() follows here, unlike at the end of a drag.
  config.onLinkToggle = [this, pair] { send(prPairLinkToggled(_state, pair)); };
  auto slider = buildLeftRightBidirectionalSlider(std::move(config), _clock);
  slider->setObjectName(pair.key);
  _pairs.emplace_back(pair, slider.get());
  layout->addWidget(slider.release());
}

void PrAdjustView::send(PrAdjustStatePtr state) {
  if (_callbacks.onStateChanged) _callbacks.onStateChanged(std::move(state));
}

void PrAdjustView::commit() {
  if (_callbacks.onChangeCommitted) _callbacks.onChangeCommitted();
}

void PrAdjustView::refresh() {
  const PrAdjustState& s = *_state;
  const PrRowMoved moved = [this](const PrSliderRow& row, double v) { send(row.set(_state, v)); };
  for (const PrSliderBinding& binding : _sliders) prRefreshBinding(binding, s, _disabled, moved, [this] { commit(); });
  for (auto& [pair, slider] : _pairs) {
    slider->setValues(withinSlider(s.*pair.left), withinSlider(s.*pair.right));
    slider->setLinked(s.*pair.linked);
  }
  if (_faceTabs != nullptr) {
    _faceTabs->setSelected(static_cast<int>(_faceTab));
    _faceTabs->setCursor(_disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
  }
  for (Section& section : _sections) {
    const bool open = _expandedSections.value(section.key, false);
    section.header->setExpanded(open);
    section.body->setVisible(open);
    std::function<void()> reset;
    // Without a reset function the header has nothing to reset, which marks a section already at
    // its defaults. Otherwise the reset state is worked out now from `s`; it stays current because
    // each new state object passes through refresh() again.
    if (!s.isModuleDefault(section.module)) {
      reset = [this, resetState = prResetModule(s, section.module)] {
        send(resetState);
        commit();
      };
    }
    section.header->setReset(std::move(reset), _disabled);
  }
}
