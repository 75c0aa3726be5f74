/*
 * Lets the user give a face another expression, either from a donor face or with sliders, and
 * stores the result through the detail controller. _current holds the values being changed and
 * _committed those the flyout started from or last stored. Widgets report into _current and then
 * call _refresh, which writes the state back to the widgets, the confirm button and the width.
 * commitFlyout waits for the controller and perhaps for the user, so it works on copies and checks
 * after each wait what still exists.
 */
#include "optimal_group_photo/tools/ogp_face_flyout.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/tools/ogp_expression_edit_preview.h"
#include "optimal_group_photo/tools/ogp_expression_edit_sliders.h"
#include "optimal_group_photo/tools/ogp_face_flyout_actions.h"
#include "optimal_group_photo/tools/ogp_flyout_pill_bar.h"
#include "optimal_group_photo/tools/ogp_replace_settings_panel.h"
#include "optimal_group_photo/tools/ogp_replacement_face_pick_tile.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/icon_font/icon_font.h"
#include "utils/app_key_value_store.h"
#include "utils/view_util.h"

namespace {

constexpr int kDonorColumns = 3;
constexpr int kTileGap = 6;
constexpr int kHeaderButtonWidth = 80;
constexpr int kHeaderButtonHeight = 32;
constexpr int kBodyHeight = 424;  // the body's full height under the header
constexpr char kFlyoutStyle[] =
    "#ogpFaceFlyout { background: #161618; border: 1px solid rgba(255,255,255,31); border-radius: 10px; }";
constexpr char kButtonStyle[] =
    "QPushButton { color: white; background: rgba(255,255,255,26); border: none; border-radius: 6px; font-size: 12px; }"
    "QPushButton:disabled { color: rgba(255,255,255,77); }";
constexpr char kConfirmStyle[] =
    "QPushButton { color: black; background: #00E64B; border: none; border-radius: 6px; font-size: 12px; }"
    "QPushButton:disabled { color: rgba(0,0,0,102); background: rgba(0,230,75,77); }";

// The donor list without candidates: a faint face icon above two lines of advice.
QWidget* donorPickEmptyHint() {
  auto* hint = new QWidget;
  hint->setObjectName(QStringLiteral("donorPickEmptyHint"));
  auto* column = new QVBoxLayout(hint);
  column->addStretch(1);
  column->addWidget(new IconFont(IconNames::renlianguanli, 60, QStringLiteral("#47FFFFFF")), 0, Qt::AlignHCenter);
  column->addSpacing(10);
  auto* text = new QLabel(QStringLiteral("暂无该人脸的其他照片\n建议导入多张同一批人的照片"));
  text->setObjectName(QStringLiteral("donorPickEmptyText"));
  text->setAlignment(Qt::AlignCenter);
  text->setStyleSheet(QStringLiteral("color: rgba(255,255,255,140); font-size: 12px; background: transparent;"));
  column->addWidget(text);
  column->addStretch(1);
  return hint;
}

QPushButton* headerButton(const QString& text, const char* style) {
  auto* button = new QPushButton(text);
  button->setFixedSize(kHeaderButtonWidth, kHeaderButtonHeight);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QString::fromLatin1(style));
  return button;
}

}  // namespace

OgpFaceFlyout::OgpFaceFlyout(OgpFaceFlyoutContext context, OgpProjectDetailController& controller, OgpFaceModel face,
                             OgpReplacementPickSections sections, const std::optional<OgpReplacementWeights>& stored,
                             QWidget* parent)
    : QWidget(parent),
      _context(std::move(context)),
      _controller(&controller),
      _face(std::move(face)),
      _sections(std::move(sections)) {
  setObjectName(QStringLiteral("ogpFaceFlyout"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QString::fromLatin1(kFlyoutStyle));
  _committed = ogpFaceFlyoutStartValues(stored, controller.replacementSourceForFace(_face.id));
  // _current, _tab and _showFileNames must be set before the header and body are built, because
  // the builders read them.
  _current = _committed;
  _tab = ogpFaceFlyoutStartTab(_committed);
  // Without a settings store or a stored value, the file names stay hidden.
  _showFileNames = _context.settings != nullptr &&
                   _context.settings->readBool(QString::fromLatin1(kOgpShowSelfFaceFileNamesKey)).value_or(false);
  auto* column = new QVBoxLayout(this);
  // The 1 pixel margin keeps the children off the border that the style sheet draws.
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);
  column->addWidget(_buildHeader());
  column->addWidget(_buildBody(), 1);
  // Needs the body, which creates _previewSquare and _rightPages, and must come before _refresh,
  // which selects the page added here.
  if (_tab == OgpFaceFlyoutTab::editExpression) _ensureExpressionTab();
  _refresh();
}

OgpFaceFlyout::~OgpFaceFlyout() = default;

QWidget* OgpFaceFlyout::_buildHeader() {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(8);
  auto* title = new QLabel(QStringLiteral("选择表情进行替换"));
  title->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: 600; background: transparent;"));
  row->addWidget(title);
  row->addStretch(1);
  // File names appear on donor tiles only, so the switch is left out when there are no donors.
  if (!_sections.sameClusterFaces.empty()) {
    auto* label = new QLabel(QStringLiteral("显示文件名"));
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,200); font-size: 12px; background: transparent;"));
    row->addWidget(label);
    _fileNames = new QCheckBox;
    _fileNames->setObjectName(QStringLiteral("showFileNamesSwitch"));
    _fileNames->setChecked(_showFileNames);
    // clicked is sent for the user's clicks and not for setChecked, so setting the state in code
    // never writes the setting.
    connect(_fileNames, &QCheckBox::clicked, this, [this](bool on) { _setShowFileNames(on); });
    row->addWidget(_fileNames);
  }
  // Decided once, when the header is built: a face without a replacement gets no restore button.
  if (_controller->hasReplacementForFace(_face.id)) {
    _restore = headerButton(QStringLiteral("还原"), kButtonStyle);
    connect(_restore, &QPushButton::clicked, this, [this] {
      const QPointer<QWidget> page = _context.page;
      const QPointer<OgpProjectDetailController> controller = _controller;
      const OgpFaceModel face = _face;
      ViewUtil* view = _context.view;
      _close();  // deletes this flyout later; what follows holds its own copies
      if (page && controller && view) ogpConfirmRestoreFace(page, *controller, face, *view);
    });
    row->addWidget(_restore);
  }
  _confirm = headerButton(QStringLiteral("确定"), kConfirmStyle);
  _confirm->setObjectName(QStringLiteral("flyoutConfirm"));
  // The returned task is dropped; the coroutine runs on by itself, and commitFlyout guards against
  // a second start.
  connect(_confirm, &QPushButton::clicked, this, [this] { commitFlyout(); });
  row->addWidget(_confirm);
  return header;
}

QWidget* OgpFaceFlyout::_buildBody() {
  auto* body = new QWidget;
  body->setFixedHeight(kBodyHeight);
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* left = new QWidget;
  auto* leftColumn = new QVBoxLayout(left);
  leftColumn->setContentsMargins(12, 0, 8, 12);
  leftColumn->setSpacing(6);
  // The labels must stand in the order of OgpFaceFlyoutTab, as the bar's index is cast straight to
  // the enum and back.
  _tabBar = new OgpFlyoutPillBar({QStringLiteral("替换表情"), QStringLiteral("编辑表情")}, static_cast<int>(_tab),
                                 [this](int index) { setTab(static_cast<OgpFaceFlyoutTab>(index)); }, {1});
  leftColumn->addWidget(_tabBar);
  _leftPages = new QStackedWidget;
  // Page 0 holds the donors and page 1 the preview square; _refresh selects them by these numbers.
  _leftPages->addWidget(_buildDonorList());
  // Stays empty until _ensureExpressionTab puts the preview into it.
  _previewSquare = new QWidget;
  _previewSquare->setObjectName(QStringLiteral("exprPreviewSquare"));
  _leftPages->addWidget(_previewSquare);
  leftColumn->addWidget(_leftPages, 1);
  row->addWidget(left, 1);
  auto* divider = new QWidget;
  divider->setFixedWidth(1);
  divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,31);"));
  row->addWidget(divider);
  _rightPages = new QStackedWidget;
  _rightPages->setFixedWidth(kRightColumnWidth);
  auto* settingsHost = new QWidget;
  auto* settingsColumn = new QVBoxLayout(settingsHost);
  settingsColumn->setContentsMargins(10, 0, 12, 12);
  // The panel reports a whole set of values that replaces _current, donor and expression controls
  // included. _refresh therefore has to pass it every change made elsewhere, or its next report
  // could bring back old ones.
  _settings = new OgpReplaceSettingsPanel(
      _current,
      OgpReplaceSettingsActions{[this](OgpFaceFlyoutValues values) {
                                  _current = std::move(values);
                                  _refresh();
                                },
                                [this] {
                                  if (_context.view) ogpShowIdentityEnhanceSliderLockedHint(*_context.view);
                                }},
      _context.clock);
  settingsColumn->addWidget(_settings);
  // Page 0 of the right column; the expression sliders become page 1 once they are made.
  _rightPages->addWidget(settingsHost);
  row->addWidget(_rightPages);
  return body;
}

QWidget* OgpFaceFlyout::_buildDonorList() {
  // No grid is made in this case. _rebuildDonorTiles is not reached then, since the file name
  // switch is missing for an empty list too.
  if (_sections.sameClusterFaces.empty()) {
    _emptyHint = donorPickEmptyHint();
    return _emptyHint;
  }
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _donorHost = new QWidget;
  _donorHost->setObjectName(QStringLiteral("donorTiles"));
  _donorHost->setStyleSheet(QStringLiteral("#donorTiles { background: transparent; }"));
  _donorGrid = new QGridLayout(_donorHost);
  _donorGrid->setContentsMargins(0, 0, 0, 0);
  _donorGrid->setHorizontalSpacing(kTileGap);
  _donorGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  scroll->setWidget(_donorHost);
  scroll->viewport()->setAutoFillBackground(false);
  _rebuildDonorTiles();
  return scroll;
}

void OgpFaceFlyout::_rebuildDonorTiles() {
  for (OgpReplacementFacePickTile* tile : _tiles) tile->deleteLater();
  _tiles.clear();
  _donorGrid->setVerticalSpacing(_showFileNames ? 10 : kTileGap);
  for (std::size_t i = 0; i < _sections.sameClusterFaces.size(); ++i) {
    const OgpFaceModel& donor = _sections.sameClusterFaces[i];
    // The click handler keeps the id by value and looks the face up again in chooseDonor.
    const std::int64_t id = donor.id;
    auto* tile = new OgpReplacementFacePickTile(
        {donor, _current.donorFaceId, _showFileNames, [this, id] { chooseDonor(id); }, {}, this});
    // Filled row by row, three to a row: index 7 goes to row 7 / 3 = 2, column 7 % 3 = 1.
    _donorGrid->addWidget(tile, static_cast<int>(i) / kDonorColumns, static_cast<int>(i) % kDonorColumns,
                          Qt::AlignTop);
    _tiles.push_back(tile);
  }
}

void OgpFaceFlyout::chooseDonor(std::int64_t faceId) {
  _current.donorFaceId = faceId;
  // The tiles are updated in place and not rebuilt, since this usually runs inside the click of
  // one of them.
  for (OgpReplacementFacePickTile* tile : _tiles) tile->setSelectedDonorFaceId(faceId);
  _refresh();
  const auto donor = std::find_if(_sections.sameClusterFaces.begin(), _sections.sameClusterFaces.end(),
                                  [faceId](const OgpFaceModel& f) { return f.id == faceId; });
  // Announces the donor to the controller before the user confirms. An id that is not in the list
  // stays in _current, but commitFlyout stops when it cannot find the face.
  if (donor != _sections.sameClusterFaces.end() && _controller) _controller->warmSmartReplaceDonorFace(*donor);
}

void OgpFaceFlyout::_setShowFileNames(bool on) {
  _showFileNames = on;
  if (_context.settings) _context.settings->write(QString::fromLatin1(kOgpShowSelfFaceFileNamesKey), on);
  // A tile gets the flag when it is made, so a change needs new tiles; the row spacing changes
  // with it.
  _rebuildDonorTiles();
}

void OgpFaceFlyout::setTab(OgpFaceFlyoutTab tab) {
  _tab = tab;
  if (tab == OgpFaceFlyoutTab::editExpression) {
    // Must run before _refresh, which can show the sliders' page only once it exists.
    _ensureExpressionTab();
    if (_controller) _controller->warmExpressionEditPreview(_face);
  }
  _refresh();
}

// The expression tab's parts are made the first time it shows, so that a flyout used only for a replace
// never asks the engine for a preview.
void OgpFaceFlyout::_ensureExpressionTab() {
  // _sliders marks the parts as made, so later calls do nothing. Without a controller nothing is
  // made, and the right column stays on the settings page.
  if (_sliders != nullptr || !_controller) return;
  const int side = ogpExprPreviewSideFromBodyHeight(kBodyHeight);
  _previewSquare->setFixedSize(side, side);
  _preview = new OgpExpressionEditPreview(*_controller, _face, {_current.controls, _current.faceSharpen, _previewNonce},
                                          _context.clock, _previewSquare);
  // _previewSquare has no layout, so the preview is sized by hand to fill it.
  _preview->setGeometry(0, 0, side, side);
  _sliders = new OgpExpressionEditSliders(
      _current.controls, _current.faceSharpen,
      OgpExpressionEditSlidersActions{[this](OgpExpressionControls controls) {
                                        _current.controls = controls;
                                        _refresh();
                                      },
                                      [this](double sharpen) {
                                        _current.faceSharpen = sharpen;
                                        _refresh();
                                      },
                                      [this] {
                                        // The preview gets this number as its release count. A
                                        // changed count makes it fetch at once, without the 400 ms
                                        // delay.
                                        ++_previewNonce;
                                        _refresh();
                                      }},
      _context.clock);
  auto* host = new QWidget;
  auto* column = new QVBoxLayout(host);
  column->setContentsMargins(10, 0, 4, 12);
  column->addWidget(_sliders);
  // Added second and so page 1, the index _refresh uses for the expression tab.
  _rightPages->addWidget(host);
}

// The button needs three things: no commit under way, values that differ from the stored ones and,
// on the replace tab only, a chosen donor.
bool OgpFaceFlyout::canConfirm() const {
  if (_committing || !ogpFaceFlyoutDirty(_tab, _current, _committed)) return false;
  return _tab == OgpFaceFlyoutTab::editExpression || _current.donorFaceId.has_value();
}

// Writes _tab, _current and _committing out to the widgets, so it has to be called after a change
// to any of them.
void OgpFaceFlyout::_refresh() {
  const bool expression = _tab == OgpFaceFlyoutTab::editExpression;
  _tabBar->setSelected(static_cast<int>(_tab));
  _leftPages->setCurrentIndex(expression ? 1 : 0);
  // Falls back to the settings page as long as the expression page has not been made.
  _rightPages->setCurrentIndex(expression && _rightPages->count() > 1 ? 1 : 0);
  // Fine to repeat on every refresh: the preview compares the inputs with its last ones and
  // fetches only after a change.
  if (_preview) _preview->setInputs({_current.controls, _current.faceSharpen, _previewNonce});
  if (_sliders) _sliders->setValues(_current.controls, _current.faceSharpen);
  _settings->setValues(_current);
  _confirm->setEnabled(canConfirm());
  if (expression) {
    setFixedWidth(kExpressionWidth);
  } else {
    // setFixedWidth on the expression tab pins both the minimum and the maximum, so both are set
    // again here before the width can follow the content up to its limit.
    setMinimumWidth(0);
    setMaximumWidth(kMaxReplaceWidth);
    resize(std::min(sizeHint().width(), kMaxReplaceWidth), height());
  }
  setMaximumHeight(kMaxHeight);
}

// Stores the edit of the tab in front: it checks the donor, asks the controller for a clearing
// plan, lets the user confirm if the plan meets anything, and applies the change. What is needed
// after the first wait is copied beforehand, because the flyout may be deleted meanwhile; the work
// then still goes on while the page and the controller exist.
QCoro::Task<> OgpFaceFlyout::commitFlyout() {
  if (_committing || !_controller) co_return;
  const QPointer<OgpFaceFlyout> self(this);
  const QPointer<QWidget> page = _context.page;
  const QPointer<OgpProjectDetailController> controller = _controller;
  const OgpFaceFlyoutTab tab = _tab;
  const OgpFaceFlyoutValues current = _current;
  const OgpFaceModel face = _face;
  std::optional<OgpFaceModel> donor;
  // The expression tab plans with this default; the replace tab uses the chosen range, clamped.
  double cropScale = kOgpCropScaleDefault;
  if (tab == OgpFaceFlyoutTab::replace) {
    cropScale = ogpClampCropScale(current.replaceRange);
    if (!current.donorFaceId) {
      if (_context.view) {
        _context.view->showInfoBar({QStringLiteral("请先选择用于替换的表情"), QStringLiteral("提示"),
                                    InfoBarSeverity::Info, std::nullopt});
      }
      co_return;
    }
    const auto found = std::find_if(_sections.sameClusterFaces.begin(), _sections.sameClusterFaces.end(),
                                    [&current](const OgpFaceModel& f) { return f.id == *current.donorFaceId; });
    if (found == _sections.sameClusterFaces.end()) co_return;
    // From here on a replace always has a donor, which the *donor in the replace branch below
    // relies on.
    donor = *found;
  }
  // A second "确定" while this one waits would store the edit twice.
  _committing = true;
  _confirm->setEnabled(false);
  OgpAiInpaintClearPlan plan;
  bool ok = true;
  try {
    auto planning = controller->planAiInpaintClearForFaceChange(face, false, cropScale, donor);
    plan = co_await planning;
  } catch (const std::exception&) {
    ok = false;
    // _context belongs to the flyout, so self is tested before it is read.
    if (self && page) ogpShowFaceFlowError(_context.view, std::current_exception());
  }
  // Both are QPointers and may have become null during the wait.
  ok = ok && page && controller;
  // Asked only if the plan meets something. A refusal takes the same way out as a failed plan:
  // nothing is applied and the flyout stays open.
  if (ok && !plan.intersecting.empty()) ok = co_await ogpConfirmAiInpaintClearForFace(page);
  // Tested again, since the confirmation was another wait during which the page or the controller
  // could go.
  if (ok && page && controller) {
    if (tab == OgpFaceFlyoutTab::editExpression) {
      auto applying = controller->applyFaceExpressionEdit(face, current.controls, plan.toRemove, current.faceSharpen);
      ok = co_await applying;
    } else {
      auto applying = controller->applyFaceReplace(face, *donor, plan.toRemove, ogpReplaceWeightsFor(current));
      ok = co_await applying;
    }
  }
  // Everything below touches members, so it ends here if the flyout has gone.
  if (!self) co_return;
  _committing = false;
  if (!ok || !page) {
    // Lets the confirm button come back for another try, with the user's values unchanged.
    _refresh();
    co_return;
  }
  // Uses the copy taken at the start and not _current, which the user may have changed while the
  // work ran.
  _committed = ogpCommittedAfter(tab, current, _committed);
  _refresh();
  _close();
}

void OgpFaceFlyout::_close() {
  // The flyout controller does the closing and deletes the flyout later, so a caller can still
  // finish its own statements. Without a flyout controller nothing happens.
  if (_context.flyouts) _context.flyouts->dismissIfOpen();
}
