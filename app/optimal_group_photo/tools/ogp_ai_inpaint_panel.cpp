/*
 * Builds the repaint form once and then brings it in line with each set of inputs. setInputs
 * stores the new values in _in and runs the sync and rebuild steps, which read only from there;
 * user actions leave through the callbacks in _in, so switches, references and history change when
 * the owner sends new inputs. The prompt text is the exception and lives in the edit box. The file
 * chooser and the settings dialog are coroutines that must check the panel again after each wait
 * for the user.
 */
#include "optimal_group_photo/tools/ogp_ai_inpaint_panel.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "optimal_group_photo/service/ai_inpaint_reference_validator.h"
#include "optimal_group_photo/tools/ogp_ai_inpaint_panel_texts.h"
#include "optimal_group_photo/tools/ogp_panel_parts.h"
#include "optimal_group_photo/tools/ogp_prompt_history_chip.h"
#include "optimal_group_photo/tools/ogp_reference_tiles.h"
#include "optimal_group_photo/tools/ogp_segmented_switch.h"
#include "page/component/common/ai_image_form_style.h"
#include "page/component/common/progress_ring.h"

namespace {

constexpr int kReferenceColumns = 4;

QLabel* sectionTitle(const QString& text, QWidget* parent) {
  auto* title = new QLabel(text, parent);
  title->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.7); font-size: 12px; font-weight: 600;"));
  return title;
}

QLabel* centredHint(const QString& text, const QString& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(colour));
  return label;
}

// Amber dot over the settings icon while the API is not configured.
class SettingsButton final : public QToolButton {
 public:
  explicit SettingsButton(QWidget* parent) : QToolButton(parent) {
    setFixedSize(28, 28);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
  }
  // The dimmed look and the amber dot are independent, so a running repaint without a configured
  // API shows both.
  void setLook(bool dimmed, bool warn) {
    _dimmed = dimmed;
    _warn = warn;
    update();
  }
  bool warns() const { return _warn; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A gear: eight teeth round a ring.
    const QColor colour = _dimmed ? QColor(0x5A, 0x5A, 0x5A) : QColor(0xD0, 0xD0, 0xD0);
    const QPointF centre = QRectF(rect()).center();
    painter.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::FlatCap));
    // Teeth stand 45° apart and run from the ring's radius 5.5 out to 8, leaving room inside the
    // 28 pixel button for the dot.
    for (int tooth = 0; tooth < 8; ++tooth) {
      const double angle = tooth * M_PI / 4;
      const QPointF dir(std::cos(angle), std::sin(angle));
      painter.drawLine(centre + dir * 5.5, centre + dir * 8);
    }
    painter.setPen(QPen(colour, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 5.5, 5.5);
    painter.drawEllipse(centre, 2, 2);
    if (_warn) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0xF5, 0x9E, 0x0B));
      // On the fixed 28 pixel width the dot's centre lies at (21, 7), over the gear's upper right.
      painter.drawEllipse(QPointF(width() - 7, 7), 3.5, 3.5);
    }
  }

 private:
  bool _dimmed = false;
  bool _warn = false;
};

}  // namespace

FilePickerTypeGroup ogpReferenceImageTypes() {
  return {QStringLiteral("images"),
          {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp")}};
}

// Keeps the chosen order and takes no more than the free places. With two places left, "a", "",
// "b", "c" gives "a" and "b", since an empty path uses up no place. With no room left the result
// is empty.
QStringList ogpReferencePathsToAdd(const QStringList& chosen, int attached) {
  QStringList kept;
  const int room = kAiInpaintReferenceMaxCount - attached;
  for (const QString& path : chosen) {
    if (kept.size() >= room) break;
    if (!path.isEmpty()) kept.push_back(path);
  }
  return kept;
}

OgpAiInpaintPanel::OgpAiInpaintPanel(QWidget* parent) : QWidget(parent) {
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_buildHeader());
  column->addWidget(ogpPanelDivider(this, 0.08));
  column->addWidget(_buildBody(), 1);
  column->addWidget(ogpPanelDivider(this, 0.08));
  column->addWidget(_buildFooter());
  // All three sections must exist by now, because setInputs touches widgets of each one.
  setInputs({});
  // The call above only set defaults. Clearing the flag keeps the owner's first inputs from being
  // taken for a form reset when their token differs from the default.
  _hasInputs = false;
}

OgpAiInpaintPanel::~OgpAiInpaintPanel() = default;

QSize OgpAiInpaintPanel::sizeHint() const { return {kWidth, QWidget::sizeHint().height()}; }

QString OgpAiInpaintPanel::promptText() const { return _prompt->toPlainText(); }

QWidget* OgpAiInpaintPanel::_buildHeader() {
  auto* header = new QWidget(this);
  header->setFixedHeight(44);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(16, 0, 10, 0);
  auto* title = new QLabel(QStringLiteral("AI 重绘"), header);
  title->setStyleSheet(QStringLiteral("color: #FFFFFF; font-size: 14px; font-weight: 600;"));
  _settings = new SettingsButton(header);
  connect(_settings, &QToolButton::clicked, this, [this] {
    // A QCoro task starts at once and runs on after its Task object is gone, so the click handler
    // returns while the dialog is still open.
    QCoro::Task<> opening = openSettings();
    Q_UNUSED(opening);
  });
  row->addWidget(title);
  row->addStretch(1);
  row->addWidget(_settings);
  return header;
}

QWidget* OgpAiInpaintPanel::_buildBody() {
  _scroll = new QScrollArea(this);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  // The filter shows the scroll bar only while the pointer is over the area.
  _scroll->installEventFilter(this);
  auto* body = new QWidget();
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(8);

  _banner = new QWidget(body);
  _banner->setAttribute(Qt::WA_StyledBackground);
  _banner->setObjectName(QStringLiteral("apiBanner"));
  // The id selector confines the fill and border to the banner; a rule without a selector would
  // also apply to the labels inside it.
  _banner->setStyleSheet(QStringLiteral(
      "#apiBanner { background: rgba(245,158,11,0.10); border: 1px solid rgba(245,158,11,0.35); border-radius: 8px; }"));
  auto* bannerColumn = new QVBoxLayout(_banner);
  bannerColumn->setContentsMargins(10, 8, 10, 8);
  bannerColumn->setSpacing(3);
  _bannerTitle = new QLabel(_banner);
  _bannerTitle->setStyleSheet(QStringLiteral("color: #F59E0B; font-size: 12px; font-weight: 600;"));
  _bannerHint = new QLabel(_banner);
  _bannerHint->setWordWrap(true);
  _bannerHint->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.75); font-size: 12px;"));
  auto* where = new QLabel(QStringLiteral("点击右上角设置图标配置 API"), _banner);
  where->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.5); font-size: 11px;"));
  bannerColumn->addWidget(_bannerTitle);
  bannerColumn->addWidget(_bannerHint);
  bannerColumn->addWidget(where);
  column->addWidget(_banner);

  column->addWidget(sectionTitle(QStringLiteral("模型"), body));
  // _syncSwitches maps these segments by position: 0 is image2 and 1 is the other preset.
  _model = new OgpSegmentedSwitch({ogpAiModelLabel(AiImageModelPreset::image2),
                                   ogpAiModelLabel(AiImageModelPreset::nanoBanana)},
                                  body);
  column->addWidget(_model);
  column->addWidget(sectionTitle(QStringLiteral("输出尺寸"), body));
  // The segment index is cast straight to AiInpaintOutputTier and back, so the labels must follow
  // the values of that enum.
  _size = new OgpSegmentedSwitch({ogpOutputTierLabel(AiInpaintOutputTier::k1), ogpOutputTierLabel(AiInpaintOutputTier::k2),
                                  ogpOutputTierLabel(AiInpaintOutputTier::k4)},
                                 body);
  column->addWidget(_size);
  // The title and the switch share one widget so that both disappear together for models without
  // this setting.
  _qualitySection = new QWidget(body);
  auto* qualityColumn = new QVBoxLayout(_qualitySection);
  qualityColumn->setContentsMargins(0, 0, 0, 0);
  qualityColumn->setSpacing(8);
  qualityColumn->addWidget(sectionTitle(QStringLiteral("输出质量"), _qualitySection));
  QStringList qualities;
  // Labels come from the same array that later turns a segment index back into a quality, which
  // keeps the two in step.
  for (AiInpaintGptQuality quality : kOgpGptQualities) qualities.push_back(ogpGptQualityLabel(quality));
  _quality = new OgpSegmentedSwitch(qualities, _qualitySection);
  qualityColumn->addWidget(_quality);
  column->addWidget(_qualitySection);

  column->addWidget(sectionTitle(QStringLiteral("参考图"), body));
  _referenceGrid = new QGridLayout();
  _referenceGrid->setSpacing(6);
  _referenceGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  column->addLayout(_referenceGrid);

  column->addWidget(sectionTitle(QStringLiteral("提示词"), body));
  // release() gives up the smart pointer's ownership, and setParent hands the box to Qt's
  // parent-child deletion. The footer buttons are taken over the same way.
  _prompt = AiImageFormStyle::promptBox(true).release();
  _prompt->setParent(body);
  connect(_prompt, &QPlainTextEdit::textChanged, this, [this] { _syncFooter(); });
  column->addWidget(_prompt);

  _history = new QWidget(body);
  _historyColumn = new QVBoxLayout(_history);
  _historyColumn->setContentsMargins(0, 4, 0, 0);
  _historyColumn->setSpacing(6);
  column->addWidget(_history);
  column->addStretch(1);
  _scroll->setWidget(body);
  return _scroll;
}

QWidget* OgpAiInpaintPanel::_buildFooter() {
  auto* footer = new QWidget(this);
  auto* column = new QVBoxLayout(footer);
  column->setContentsMargins(16, 12, 16, 14);
  column->setSpacing(6);
  _selectionHint = centredHint(QStringLiteral("请先在照片上框选区域"), QStringLiteral("#F59E0B"), footer);
  _durationHint = centredHint(QStringLiteral("预计需要1-2分钟..."), QStringLiteral("#22C55E"), footer);
  _run = AiImageFormStyle::filledButton(QStringLiteral("开始重绘"), [this] {
           // The copy keeps the function alive if running it leads to setInputs. The prompt is
           // sent trimmed, and neither an empty prompt nor a missing selection is held back here.
           if (const auto run = _in.onRun; run && !_in.running) run(promptText().trimmed());
         }).release();
  _run->setParent(footer);
  // The ring is placed by hand rather than by a layout, so it has to be moved whenever the button
  // changes size.
  _run->installEventFilter(this);
  _runRing = new ProgressRing(_run);
  _runRing->setFixedSize(16, 16);
  _runRing->setStrokeWidth(2);
  // Keeps the ring from taking clicks meant for the button it sits on.
  _runRing->setAttribute(Qt::WA_TransparentForMouseEvents);
  _runRing->hide();
  _cancel = AiImageFormStyle::button([this] {
              if (const auto cancel = _in.onCancel) cancel();
            }).release();
  _cancel->setParent(footer);
  column->addWidget(_selectionHint);
  column->addWidget(_durationHint);
  column->addWidget(_run);
  column->addWidget(_cancel);
  return footer;
}

void OgpAiInpaintPanel::setInputs(OgpAiInpaintPanelInputs inputs) {
  // The tokens must be compared before _in is overwritten. Going from 3 to 4 clears the prompt;
  // staying at 4 keeps what the user typed through every other update.
  const bool resetForm = _hasInputs && inputs.formResetToken != _in.formResetToken;
  _in = std::move(inputs);
  _hasInputs = true;
  // Clearing emits textChanged, which runs _syncFooter immediately, so _in must already hold the
  // new values.
  if (resetForm) _prompt->clear();
  _prompt->setReadOnly(_in.running);
  _prompt->setEnabled(!_in.running);
  _syncHeaderAndBanner();
  _syncSwitches();
  _rebuildReferences();
  _rebuildHistory();
  _syncFooter();
}

void OgpAiInpaintPanel::_syncHeaderAndBanner() {
  // The cast relies on _buildHeader, which creates this button as a SettingsButton.
  auto* settings = static_cast<SettingsButton*>(_settings);
  settings->setLook(_in.running, !_in.apiConfigured);
  settings->setEnabled(!_in.running);
  settings->setToolTip(_in.apiConfigured ? QStringLiteral("API 设置") : QStringLiteral("尚未配置 API，点击设置"));
  _banner->setVisible(!_in.apiConfigured);
  _bannerTitle->setText(QStringLiteral("⚠ %1 尚未配置 API").arg(ogpAiModelLabel(_in.modelPreset)));
  _bannerHint->setText(_in.configurationHint.value_or(QStringLiteral("请选择服务商并填写令牌")));
}

void OgpAiInpaintPanel::_syncSwitches() {
  const bool enabled = !_in.running;
  // The captured callbacks read _in when a segment is clicked, so they use the handler that is
  // current at that moment.
  _model->setState(_in.modelPreset == AiImageModelPreset::image2 ? 0 : 1, enabled, [this](int index) {
    if (const auto change = _in.onModelPresetChanged) change(kAiImageModelPresets[std::size_t(index)]);
  });
  _size->setState(static_cast<int>(_in.outputTier), enabled, [this](int index) {
    if (const auto change = _in.onOutputTierChanged) change(static_cast<AiInpaintOutputTier>(index));
  });
  // Only image2 offers the quality choice; the switch still receives its state below while hidden.
  _qualitySection->setVisible(_in.modelPreset == AiImageModelPreset::image2);
  _quality->setState(ogpGptQualityIndex(_in.gptQuality), enabled, [this](int index) {
    if (const auto change = _in.onGptQualityChanged) change(kOgpGptQualities[std::size_t(index)]);
  });
}

// Replaces every thumbnail and the add tile on each call, so the index held by a thumbnail matches
// the list it was built from.
void OgpAiInpaintPanel::_rebuildReferences() {
  // A thumbnail may be the one whose delete button is being handled: it goes once the click is over.
  for (OgpReferenceThumb* thumb : _thumbs) {
    // deleteLater waits for the event loop, so the old widget is hidden first: it vanishes
    // immediately and the layout ignores it while the new one takes the same cell.
    thumb->hide();
    thumb->deleteLater();
  }
  _thumbs.clear();
  if (_addTile) {
    _addTile->hide();
    _addTile->deleteLater();
    _addTile = nullptr;
  }
  QWidget* body = _scroll->widget();
  int cell = 0;
  for (int i = 0; i < _in.referencePaths.size(); ++i, ++cell) {
    auto* thumb = new OgpReferenceThumb(_in.referencePaths[i], !_in.running, [this, i] {
      // The handler is copied because removing a reference may bring new inputs, and with them
      // another rebuild, before the call returns.
      if (const auto remove = _in.onRemoveReferenceAt; remove && !_in.running) remove(i);
    }, body);
    // Cells fill row by row: with four columns, cell 5 lands in row 1, column 1.
    _referenceGrid->addWidget(thumb, cell / kReferenceColumns, cell % kReferenceColumns);
    _thumbs.push_back(thumb);
  }
  // The add tile takes the cell after the last thumbnail and is absent while a repaint runs or
  // when the maximum is reached.
  if (!_in.running && _in.referencePaths.size() < kAiInpaintReferenceMaxCount) {
    _addTile = new OgpReferenceAddTile(body);
    connect(_addTile, &QAbstractButton::clicked, this, [this] {
      QCoro::Task<> picking = pickReferences();
      Q_UNUSED(picking);
    });
    _referenceGrid->addWidget(_addTile, cell / kReferenceColumns, cell % kReferenceColumns,
                              Qt::AlignBottom | Qt::AlignLeft);
  }
}

// Tapping replaces the whole prompt text instead of adding to it. The lambdas hold their own copy
// of the prompt, since the list it came from is replaced with the next inputs. The chip is also
// entered in _historyItems, through which the next rebuild removes it.
OgpPromptHistoryChip* OgpAiInpaintPanel::_chip(const QString& prompt, bool favorite) {
  OgpPromptHistoryChipInputs chip;
  chip.prompt = prompt;
  chip.favorite = favorite;
  chip.enabled = !_in.running;
  chip.onTap = [this, prompt] { _prompt->setPlainText(prompt); };
  chip.onStar = [this, prompt] {
    if (const auto toggle = _in.onToggleFavorite) toggle(prompt);
  };
  auto* widget = new OgpPromptHistoryChip(std::move(chip), _history);
  _historyColumn->addWidget(widget);
  _historyItems.push_back(widget);
  return widget;
}

void OgpAiInpaintPanel::_rebuildHistory() {
  // A chip may be the one whose star is being handled: it goes once the click is over.
  for (QWidget* item : _historyItems) {
    item->hide();
    item->deleteLater();
  }
  // _historyItems lists each widget in the column, while the chip lists and title pointers only
  // refer to some of the same widgets. They must be reset together, or they would point at widgets
  // about to be deleted.
  _historyItems.clear();
  _favoriteChips.clear();
  _recentChips.clear();
  _favoritesTitle = nullptr;
  _recentTitle = nullptr;
  const auto title = [this](const QString& text) {
    QLabel* label = sectionTitle(text, _history);
    _historyColumn->addWidget(label);
    _historyItems.push_back(label);
    return label;
  };
  if (!_in.favoritePrompts.isEmpty()) {
    _favoritesTitle = title(QStringLiteral("常用"));
    for (const QString& prompt : _in.favoritePrompts) _favoriteChips.push_back(_chip(prompt, true));
  }
  // The gap separates the two groups, so it is needed only when both are present.
  if (!_in.favoritePrompts.isEmpty() && !_in.recentPrompts.isEmpty()) {
    auto* gap = new QWidget(_history);
    gap->setFixedHeight(6);
    _historyColumn->addWidget(gap);
    _historyItems.push_back(gap);
  }
  if (!_in.recentPrompts.isEmpty()) {
    _recentTitle = title(QStringLiteral("最近"));
    for (const QString& prompt : _in.recentPrompts) _recentChips.push_back(_chip(prompt, false));
  }
  _history->setVisible(!_historyItems.empty());
}

void OgpAiInpaintPanel::_syncFooter() {
  // Without a configured API the banner is showing instead, so the selection hint waits until that
  // is settled.
  _selectionHint->setVisible(_in.apiConfigured && !_in.hasSelection);
  _durationHint->setVisible(_in.running);
  _run->setText(_in.running ? QStringLiteral("重绘中…") : QStringLiteral("开始重绘"));
  _run->setEnabled(!_in.running);
  _runRing->setVisible(_in.running);
  // Must follow the text change, because the ring's position is measured from the button's current
  // text.
  _placeRunRing();
  _cancel->setVisible(_in.running);
}

// Left of the centred text.
void OgpAiInpaintPanel::_placeRunRing() {
  const int text = _run->fontMetrics().horizontalAdvance(_run->text());
  // For a 280 pixel button with 60 pixels of text and the 16 pixel ring, x is 110 - 16 - 6 = 88.
  // On a narrow button the result can turn negative, and the ring then stays 4 pixels from the
  // left edge.
  const int x = (_run->width() - text) / 2 - _runRing->width() - 6;
  _runRing->move(std::max(4, x), (_run->height() - _runRing->height()) / 2);
}

QCoro::Task<> OgpAiInpaintPanel::pickReferences() {
  if (_in.running || _in.referencePaths.size() >= kAiInpaintReferenceMaxCount || !_in.pickFiles) co_return;
  // The coroutine may resume after the panel is destroyed. The QPointer lives in the coroutine's
  // frame and turns null in that case, so it can be tested without touching the panel.
  const QPointer<OgpAiInpaintPanel> self(this);
  // A local copy keeps the function alive across the wait, during which setInputs may replace _in.
  const FilePickers::PickFiles pick = _in.pickFiles;
  const QStringList chosen = co_await pick(ogpReferenceImageTypes());
  // The panel may have gone, or a repaint started, while the chooser was open.
  if (!self || _in.running) co_return;
  // The free places are counted from the list as it is now, not as it was when the chooser opened.
  const QStringList toAdd = ogpReferencePathsToAdd(chosen, static_cast<int>(_in.referencePaths.size()));
  if (toAdd.isEmpty() || !_in.onAddReferences) co_return;
  const auto add = _in.onAddReferences;
  co_await add(toAdd);
}

QCoro::Task<> OgpAiInpaintPanel::openSettings() {
  // Settings stay closed during a repaint, matching the disabled button in the header.
  if (_in.running || !_in.showApiSettings) co_return;
  const QPointer<OgpAiInpaintPanel> self(this);
  const auto show = _in.showApiSettings;
  const bool saved = co_await show(_in.modelPreset);
  // Self is tested first; past this point the panel still exists and _in may be read again. A
  // dialog closed without saving triggers no reload.
  if (!self || !saved) co_return;
  if (const auto reload = _in.onApiSettingsSaved) reload();
}

// Only observes: the events go on to the button and the scroll area through the base class.
bool OgpAiInpaintPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _run && event->type() == QEvent::Resize) _placeRunRing();
  if (watched == _scroll && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
    _scroll->setVerticalScrollBarPolicy(event->type() == QEvent::Enter ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  }
  return QWidget::eventFilter(watched, event);
}

void OgpAiInpaintPanel::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), QColor(0x17, 0x17, 0x19));
}
