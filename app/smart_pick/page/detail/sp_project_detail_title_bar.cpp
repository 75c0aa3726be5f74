/*
 * Builds the project page's title bar once and from then on adjusts it to the controller. The
 * controller's changed signal runs _sync, which computes a fresh SpTitleBarModel and applies it to
 * the widgets; user input goes the other way, straight to the controller's setters and tasks. The
 * name, filter and tool widgets live as long as the bar, while the action group is thrown away and
 * rebuilt when its text or buttons differ. The controller is held by reference and must outlive
 * the bar.
 */
#include "smart_pick/page/detail/sp_project_detail_title_bar.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolTip>

#include "page/component/common/app_style.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/list_display_glyphs.h"
#include "page/component/common/pick_list_display_flyout_body.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/view_util_dialogs.h"
#include "page/component/window/title_bar.h"
#include "page/component/window/window_buttons.h"
#include "smart_pick/controller/sp_project_detail_controller.h"

namespace {

constexpr int kControlSpacing = 10;
constexpr int kRingSide = 14;

// Shows the widget's tooltip as soon as the pointer enters it, instead of after the usual delay.
class InstantToolTip final : public QObject {
 public:
  using QObject::QObject;

 protected:
  // One filter object can serve several buttons, since it works on the watched widget. The tooltip
  // is read on entry, so a text changed by _sync shows at the next hover. Returning false lets the
  // button still handle its own enter and leave events.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && event->type() == QEvent::Enter) {
      QToolTip::showText(widget->mapToGlobal(QPoint(0, widget->height())), widget->toolTip(), widget);
    } else if (widget && event->type() == QEvent::Leave) {
      QToolTip::hideText();
    }
    return false;
  }
};

// Three sliders: the detection settings' glyph.
void drawSettingsGlyph(QPainter& painter, const QRectF& box, const QColor& colour) {
  painter.save();
  painter.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(colour);
  // The knobs' places along the lines, as shares of the width. The lines lie at 0.2, 0.5 and 0.8
  // of the height: in the 16-high box that starts at 1, y is 4.2, 9 and 13.8.
  const qreal knobs[] = {0.3, 0.7, 0.45};
  for (int line = 0; line < 3; ++line) {
    const qreal y = box.top() + box.height() * (0.2 + 0.3 * line);
    painter.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
    painter.drawEllipse(QPointF(box.left() + box.width() * knobs[line], y), 2.2, 2.2);
  }
  painter.restore();
}

// A 0.5-wide, 30-high line with `margin` on each side.
QWidget* verticalSeparator(int margin) {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(margin, 0, margin, 0);
  auto* line = new QWidget;
  line->setFixedSize(1, 30);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 40);"));
  row->addWidget(line);
  return holder;
}

QPushButton* glyphButton(const SegmentGlyph& glyph, const QString& name) {
  auto* button = new QPushButton;
  button->setObjectName(name);
  button->setFixedSize(28, 28);
  button->setCursor(Qt::PointingHandCursor);
  button->setFlat(true);
  const qreal ratio = button->devicePixelRatioF();
  // Sized in device pixels: at a ratio of 2 the pixmap is 36 by 36. The ratio is set before
  // painting, so that the glyph can be drawn in logical units, in a 16-unit box with a margin of
  // 1.
  QPixmap pixmap(QSize(18, 18) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the pixmap is made into an icon.
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    glyph(painter, QRectF(1, 1, 16, 16), QColor(255, 255, 255, 215));
  }
  button->setIcon(QIcon(pixmap));
  button->setIconSize(QSize(18, 18));
  return button;
}

// The action group's text: the numbers in the accent green, the words plain.
QWidget* statusText(const SpTitleBarModel& model, QLabel*& plain) {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  plain = new QLabel(model.status);
  plain->setTextFormat(Qt::RichText);
  // The numbers of "N 张照片" and "…共 M 张正常" stand out; the running count stays plain.
  QString rich = model.status.toHtmlEscaped();
  // The text is escaped first and the spans are added after, so that the escaping leaves the tags
  // alone. %1 takes the colour and \1 is the matched number: in "12 张照片" only the 12 is wrapped.
  if (model.actions != std::vector<SpTitleAction>{SpTitleAction::stopPick}) {
    static const QRegularExpression number(QStringLiteral("(\\d+)"));
    rich.replace(number, QStringLiteral("<span style=\"color:%1\">\\1</span>")
                             .arg(QColor::fromRgba(app_style::kAccentGreen).name()));
  }
  plain->setText(rich);
  row->addWidget(plain);
  return holder;
}

}  // namespace

SpProjectDetailTitleBar::SpProjectDetailTitleBar(SpProjectDetailController& controller, SpTitleBarDeps deps,
                                                 QWidget* parent)
    : QWidget(parent), _controller(controller), _deps(std::move(deps)) {
  setFixedHeight(kHeight);
  // The two builders are arguments of one call and may run in either order, so neither may use
  // widgets the other creates.
  _bar = new TitleBar(_deps.chrome, _buildLeading(), _buildTrailing(), false, this);
  // The name and filter take one share of the free width, the drag strip two.
  auto* row = static_cast<QHBoxLayout*>(_bar->layout());
  // Relies on TitleBar laying out its parts in a QHBoxLayout with the leading widget at index 0
  // and the drag strip at 1; the cast is not checked.
  row->setStretch(0, 1);
  row->setStretch(1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_bar);

  CustomSliderConfig slider;
  slider.value = _controller.gridThumbnailSliderT();
  slider.onChanged = [this](double t) { _controller.setGridThumbnailFromSliderT(t); };
  slider.defaultValue = 0.5;
  slider.showValue = false;
  // A direct child of this widget and in no layout, so that it can be centred over the whole bar;
  // _placeSlider sets its position. It has to exist before the first _sync, which uses it.
  _slider = new CustomSlider(std::move(slider), _deps.clock, this);
  _slider->setFixedSize(kSliderWidth, kSliderHeight);
  _slider->setToolTip(QStringLiteral("缩略图大小（左多列 / 右少列）"));

  connect(&_controller, &SpProjectDetailController::changed, this, &SpProjectDetailTitleBar::_sync);
  _sync();
}

// The flyout's callbacks hold a bare pointer to the controller, so an open panel is closed along
// with the bar.
SpProjectDetailTitleBar::~SpProjectDetailTitleBar() { _flyout.dismissIfOpen(); }

QWidget* SpProjectDetailTitleBar::_buildLeading() {
  auto* leading = new QWidget;
  auto* row = new QHBoxLayout(leading);
  row->setContentsMargins(20, 0, 0, 0);
  row->setSpacing(0);
  _name = new QLabel;
  QFont font = _name->font();
  font.setPointSize(14);
  _name->setFont(font);
  // With the Ignored policy the text has no say in the label's width. Otherwise cutting the name
  // would resize the label, which would cut the name again.
  _name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  _name->installEventFilter(this);  // cut anew at every width
  row->addWidget(_name, 1);

  _filterRow = new QWidget;
  auto* filter = new QHBoxLayout(_filterRow);
  filter->setContentsMargins(0, 0, 0, 0);
  filter->setSpacing(8);
  filter->addWidget(verticalSeparator(30));
  filter->addWidget(new QLabel(QStringLiteral("筛选")));
  _filterBox = new QComboBox;
  _filterBox->setFixedWidth(kFilterBoxWidth);
  // activated reports only the user's choices, so the setCurrentIndex in _syncFilterBox does not
  // come back to the controller. The index is cast directly to the filter kind, so the items must
  // stand in the enum's order.
  connect(_filterBox, &QComboBox::activated, this,
          [this](int index) { _controller.setFilterKind(static_cast<SpPhotoFilterKind>(index)); });
  filter->addWidget(_filterBox);
  row->addWidget(_filterRow);
  return leading;
}

QWidget* SpProjectDetailTitleBar::_buildTrailing() {
  auto* trailing = new QWidget;
  auto* row = new QHBoxLayout(trailing);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kControlSpacing);

  // The buttons and their separator share one holder, so _sync hides them together; the slider is
  // not in it and is hidden separately.
  _tools = new QWidget;
  auto* tools = new QHBoxLayout(_tools);
  tools->setContentsMargins(0, 0, 0, 0);
  tools->setSpacing(kControlSpacing);
  auto* instant = new InstantToolTip(this);
  _displayButton = glyphButton(list_display_glyphs::squareGrid(), QStringLiteral("spDisplayOptions"));
  _displayButton->setToolTip(QStringLiteral("缩略图与布局"));
  _displayButton->installEventFilter(instant);
  connect(_displayButton, &QPushButton::clicked, this, &SpProjectDetailTitleBar::_openDisplayFlyout);
  _settingsButton = glyphButton(&drawSettingsGlyph, QStringLiteral("spDetectionSettings"));
  _settingsButton->installEventFilter(instant);
  connect(_settingsButton, &QPushButton::clicked, this, &SpProjectDetailTitleBar::_onSettingsPressed);
  tools->addWidget(_displayButton);
  tools->addWidget(_settingsButton);
  tools->addWidget(verticalSeparator(20));
  row->addWidget(_tools);

  _actions = new QWidget;
  _actionsLayout = new QHBoxLayout(_actions);
  _actionsLayout->setContentsMargins(0, 0, 0, 0);
  _actionsLayout->setSpacing(kControlSpacing);
  row->addWidget(_actions);
  return trailing;
}

// Null when the current group lacks the action. A returned button is good only until the group is
// next rebuilt, so look it up anew instead of keeping it.
QPushButton* SpProjectDetailTitleBar::actionButton(SpTitleAction action) const {
  for (const auto& [shown, button] : _actionButtons) {
    if (shown == action) return button;
  }
  return nullptr;
}

QWidget* SpProjectDetailTitleBar::closeButton() const { return _bar->windowButtons(); }

void SpProjectDetailTitleBar::_sync() {
  const SpTitleBarModel model = spTitleBarModel(_controller);
  _elideName();
  _tools->setVisible(model.showsTools);
  _slider->setVisible(model.showsTools);
  _settingsButton->setToolTip(model.settingsTooltip);
  _filterRow->setVisible(model.showsFilterRow);
  _syncFilterBox(model);
  _syncActions(model);
  // Set only on a real difference: 0.5 against 0.5000000001 is 1e-10 apart and counts as equal, so
  // rounding alone does not move the slider.
  if (std::abs(_slider->config().value - _controller.gridThumbnailSliderT()) > 1e-9) {
    _slider->setValue(_controller.gridThumbnailSliderT());
  }
  // The weak pointer turns null once the panel has been destroyed, and the cast then gives null
  // too, so a closed flyout is skipped.
  if (auto* body = qobject_cast<PickListDisplayFlyoutBody*>(_flyoutBody.data())) body->rebuild();
  _placeSlider();
}

void SpProjectDetailTitleBar::_syncFilterBox(const SpTitleBarModel& model) {
  // The items are renamed in place, so an open list follows the counts.
  for (int index = 0; index < model.filterItems.size(); ++index) {
    if (index < _filterBox->count()) {
      _filterBox->setItemText(index, model.filterItems[index]);
    } else {
      _filterBox->addItem(model.filterItems[index]);
    }
  }
  // The same index-to-kind mapping as in the activated handler, the other way round.
  const int selected = static_cast<int>(_controller.display().filterKind);
  if (_filterBox->currentIndex() != selected) _filterBox->setCurrentIndex(selected);
}

QPushButton* SpProjectDetailTitleBar::_addAction(SpTitleAction action, const QString& text, const char* styleName) {
  auto* button = new QPushButton(text);
  button->setObjectName(QString::fromLatin1(styleName));
  button->setFixedHeight(30);
  button->setCursor(Qt::PointingHandCursor);
  _actionsLayout->addWidget(button);
  // Recorded for actionButton(). Buttons are appended in call order, so they stand as listed in
  // the model's actions.
  _actionButtons.emplace_back(action, button);
  return button;
}

void SpProjectDetailTitleBar::_syncActions(const SpTitleBarModel& model) {
  // The key joins the status and the action numbers: 12 photos before a pick give "12 张照片0", as
  // startPick is 0. If it is unchanged the buttons stay, so a change of, say, the slider alone
  // does not replace a button under the pointer.
  QString key = model.status;
  for (SpTitleAction action : model.actions) key += QString::number(static_cast<int>(action));
  if (key == _actionsShown) return;
  _actionsShown = key;
  // A button may be rebuilt from its own click, so the old ones go once the event has been handled.
  for (QWidget* old : _actions->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    _actionsLayout->removeWidget(old);
    old->hide();
    old->deleteLater();
  }
  _actionButtons.clear();
  // The old label is about to be deleted; statusLabel() gives null until statusText sets a new
  // one.
  _status = nullptr;
  if (model.actions.empty()) return;
  if (model.actions.front() == SpTitleAction::stopPick) {
    auto* ring = new ProgressRing;
    ring->setFixedSize(kRingSide, kRingSide);
    ring->setStrokeWidth(2);
    _actionsLayout->addWidget(ring);
  }
  _actionsLayout->addWidget(statusText(model, _status));
  for (SpTitleAction action : model.actions) {
    switch (action) {
      case SpTitleAction::startPick:
        // The call returns a task that runs on after the click, so _tasks keeps it; the stop and
        // re-run buttons do the same.
        connect(_addAction(action, QStringLiteral("开始AI挑图"), app_style_names::kFilledButton), &QPushButton::clicked,
                this, [this] { _tasks.keep(_controller.startSmartPick(_deps.context)); });
        break;
      case SpTitleAction::stopPick: {
        QPushButton* stop = _addAction(action, QStringLiteral("停止挑图"), "spStopButton");
        stop->setStyleSheet(QStringLiteral("QPushButton { background: #E53935; color: white; border: none; "
                                           "border-radius: 6px; padding: 0 14px; }"
                                           "QPushButton:pressed { background: #C62828; }"));
        connect(stop, &QPushButton::clicked, this, [this] { _tasks.keep(_controller.stopSmartPick()); });
        break;
      }
      case SpTitleAction::reanalyze:
        connect(_addAction(action, QStringLiteral("重新分析"), app_style_names::kPlainButton), &QPushButton::clicked,
                this, [this] { _tasks.keep(_confirmReanalyze()); });
        break;
      case SpTitleAction::exportPhotos:
        connect(_addAction(action, QStringLiteral("导出照片"), app_style_names::kFilledButton), &QPushButton::clicked,
                this, [this] {
                  if (_deps.openExport) _deps.openExport(this);
                });
        break;
    }
  }
}

QCoro::Task<> SpProjectDetailTitleBar::_confirmReanalyze() {
  // The bar may be destroyed while the question is open. After the wait `self` must be tested
  // before any member is used, since `this` may no longer be valid.
  QPointer<SpProjectDetailTitleBar> self = this;
  ConfirmDialogOptions question;
  question.content = QStringLiteral("将清除本项目中所有照片的问题标记（含手工与 AI），并重新开始挑图分析。是否继续？");
  question.cancelText = QStringLiteral("取消");
  const bool yes = co_await ViewUtilDialogs::askConfirmation(this, QStringLiteral("重新分析"), std::move(question));
  if (!yes || !self) co_return;
  co_await _controller.reanalyzeSmartPick(_deps.context);
}

void SpProjectDetailTitleBar::_onSettingsPressed() {
  // The button stays enabled during a pick, so a press can explain the refusal. The state is read
  // at the press, not taken from the last model.
  if (_controller.project().pickSessionState == SpPickSessionState::running) {
    if (_deps.context) {
      _deps.context->showInfoBar(InfoBarOptions{.content = QStringLiteral("请先停止挑图后再修改检测设置"),
                                                .title = QStringLiteral("检测设置"),
                                                .severity = InfoBarSeverity::Info,
                                                .seconds = std::nullopt});
    }
    return;
  }
  if (_deps.openDetectionSettings) _deps.openDetectionSettings(this, _controller.project().settings());
}

void SpProjectDetailTitleBar::_openDisplayFlyout() {
  SpProjectDetailController* controller = &_controller;
  auto body = std::make_unique<PickListDisplayFlyoutBody>(
      [controller] {
        const SpDisplayOptions& display = controller->display();
        return PickListDisplayOptions{.listLayout = display.pickListLayout,
                                      .thumbFit = display.pickThumbFit,
                                      .showPhotoInfo = display.pickShowPhotoInfo};
      },
      PickListDisplayActions{
          .setPickListLayout = [controller](int value) { controller->setPickListLayout(value); },
          .setPickThumbFit = [controller](int value) { controller->setPickThumbFit(value); },
          .setPickShowPhotoInfo = [controller](int value) { controller->setPickShowPhotoInfo(value); },
      });
  const QPoint below = _displayButton->mapToGlobal(QPoint(0, _displayButton->height() + 4));
  // Kept so that _sync can refresh the panel while it is open.
  _flyoutBody = _flyout.showPanel(_displayButton, below, std::move(body), {.barrierColor = QColor(0, 0, 0, 56)});
}

void SpProjectDetailTitleBar::_placeSlider() {
  // For a bar 1000 wide this gives x = (1000 - 132) / 2 = 434 and y = (44 - 20) / 2 = 12. Raising
  // keeps the slider above _bar, which fills the same area.
  _slider->move((width() - kSliderWidth) / 2, (height() - kSliderHeight) / 2);
  _slider->raise();
}

void SpProjectDetailTitleBar::_elideName() {
  const QString& name = _controller.project().name;
  _name->setToolTip(name);
  // Cuts the full name from the project, not the text already shown, so the name grows back when
  // the bar widens.
  _name->setText(_name->fontMetrics().elidedText(name, Qt::ElideRight, std::max(0, _name->width())));
}

void SpProjectDetailTitleBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _placeSlider();
}

bool SpProjectDetailTitleBar::eventFilter(QObject* watched, QEvent* event) {
  // Watches the label's own resize, since its width can change without the bar's, for instance
  // when the filter row appears. The event is passed on, not consumed.
  if (watched == _name && event->type() == QEvent::Resize) _elideName();
  return QWidget::eventFilter(watched, event);
}
