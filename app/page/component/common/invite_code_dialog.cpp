/*
 * Shows the account's invite codes and lets the user copy unused ones or ask for more. Two
 * coroutines, _load and _onGenerate, set the state flags and the item list and then call _rebuild,
 * which redraws everything from them; no other method changes the rows or the button's state. A
 * successful generation ends by loading the list again. Both coroutines can outlive the widget, so
 * each checks that it still exists after its service call before touching a member.
 */
#include "page/component/common/invite_code_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/common_dialog.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/common/progress_ring.h"
#include "service/api/invite_service.h"
#include "utils/date_format_util.h"

namespace {

constexpr char kDimmedSmall[] = "color: rgba(255,255,255,128); font-size: 12px;";
constexpr char kUnusedColour[] = "#6CCB5F";
// The values are the page indexes in the stacked widget, so the constructor has to insert the
// pages in this order.
enum ListPage { kLoadingPage, kEmptyPage, kRowsPage };

// The text is set as plain text so that markup in a code is shown as written. The label has no
// parent yet; the layout or stacked widget it is put in takes it over.
QLabel* label(const QString& text, const QString& style, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* widget = new QLabel(text);
  widget->setTextFormat(Qt::PlainText);
  widget->setStyleSheet(style);
  widget->setAlignment(alignment);
  return widget;
}

// Columns of two, one and two parts of the width.
QHBoxLayout* threeColumns(QWidget* row, QWidget* first, QWidget* second, QWidget* third) {
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(first, 2);
  layout->addWidget(second, 1);
  layout->addWidget(third, 2);
  return layout;
}

// Sets only content and severity; the other options keep their defaults.
InfoBarOptions bar(const QString& content, InfoBarSeverity severity) {
  InfoBarOptions options;
  options.content = content;
  options.severity = severity;
  return options;
}

}  // namespace

InviteCodeDialog::InviteCodeDialog(CloudServiceContext cloud, QWidget* parent)
    : QWidget(parent),
      _service(std::make_shared<InviteService>(cloud)),
      _view(std::make_unique<OverlayViewUtil>(this, cloud.clock)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 16, 20, 20);
  column->setSpacing(12);
  column->addWidget(label(QStringLiteral("每日最多新建 3 条；未使用邀请码最多保留 3 条。"), QString::fromLatin1(kDimmedSmall)));
  column->addWidget(_buildHeaderRow().release());

  _listArea = new QStackedWidget(this);
  auto* ringHost = new QWidget;
  auto* ringLayout = new QVBoxLayout(ringHost);
  auto* ring = new ProgressRing;
  ring->setFixedSize(36, 36);
  ringLayout->addWidget(ring, 0, Qt::AlignCenter);
  _listArea->insertWidget(kLoadingPage, ringHost);
  _listArea->insertWidget(kEmptyPage, label(QStringLiteral("暂无邀请码"), QStringLiteral("color: rgba(255,255,255,128);"),
                                            Qt::AlignCenter));
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  _rowsHost = new QWidget;
  _rowsLayout = new QVBoxLayout(_rowsHost);
  _rowsLayout->setContentsMargins(0, 0, 0, 0);
  _rowsLayout->setSpacing(0);
  scroll->setWidget(_rowsHost);
  _listArea->insertWidget(kRowsPage, scroll);
  column->addWidget(_listArea, 1);

  _generate = new QPushButton(QStringLiteral("生成邀请码"));
  _generate->setObjectName(QString::fromLatin1(app_style_names::kFilledButton));
  _generate->setFixedHeight(40);
  // The ring is a child of the button but in no layout, so _rebuild has to place it.
  _generateRing = new ProgressRing(_generate);
  _generateRing->setFixedSize(20, 20);
  _generateRing->setStrokeWidth(2);
  _generateRing->hide();
  connect(_generate, &QPushButton::clicked, this, [this] { _onGenerate(); });
  column->addWidget(_generate);

  _rebuild();
  // The coroutine runs inside the constructor up to its first suspension, and dropping the
  // returned task does not cancel the rest. Signals emitted by then reach nobody, as no one can
  // have connected yet.
  _load();
}

InviteCodeDialog::~InviteCodeDialog() = default;

std::unique_ptr<QWidget> InviteCodeDialog::_buildHeaderRow() const {
  auto row = std::make_unique<QWidget>();
  const QString style = QString::fromLatin1(kDimmedSmall);
  threeColumns(row.get(), label(QStringLiteral("邀请码"), style), label(QStringLiteral("状态"), style),
               label(QStringLiteral("生成时间"), style, Qt::AlignRight | Qt::AlignVCenter));
  return row;
}

std::unique_ptr<QWidget> InviteCodeDialog::_buildRow(const InviteCodeItem& item) {
  auto row = std::make_unique<QWidget>();
  row->setObjectName(QStringLiteral("inviteCodeRow"));
  row->setFixedHeight(44);
  auto* codeCell = new QWidget;
  auto* codeLayout = new QHBoxLayout(codeCell);
  codeLayout->setContentsMargins(0, 0, 0, 0);
  codeLayout->setSpacing(4);
  auto* code = label(item.code, QStringLiteral("font-weight: 600;"));
  code->setObjectName(QStringLiteral("inviteCode"));
  code->setMinimumWidth(0);
  code->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // cut rather than widen the column
  codeLayout->addWidget(code, 1);
  if (!item.isUsed) {
    auto* copy = new QToolButton;
    copy->setObjectName(QStringLiteral("copyInviteCode"));
    copy->setText(QStringLiteral("⧉"));
    copy->setToolTip(QStringLiteral("复制"));
    copy->setCursor(Qt::PointingHandCursor);
    // The handler keeps its own copy of the text, because `item` refers into a list that the next
    // load replaces.
    const QString text = item.code;
    connect(copy, &QToolButton::clicked, this, [this, text] { _copy(text); });
    codeLayout->addWidget(copy);
  }
  auto* state = item.isUsed ? label(QStringLiteral("已使用"), QStringLiteral("color: rgba(255,255,255,128);"))
                            : label(QStringLiteral("未使用"), QStringLiteral("color: %1;").arg(QLatin1String(kUnusedColour)));
  state->setObjectName(QStringLiteral("inviteState"));
  auto* time = label(DateFormatUtil::formatDateTime(item.createTime.toMSecsSinceEpoch()), QString(),
                     Qt::AlignRight | Qt::AlignVCenter);
  time->setObjectName(QStringLiteral("inviteTime"));
  threeColumns(row.get(), codeCell, state, time);
  return row;
}

// Dividers are direct children of the host too, and the object name is what tells rows from them.
// Children are listed in the order they were added, which is the order of the items.
QList<QWidget*> InviteCodeDialog::rows() const {
  return _rowsHost->findChildren<QWidget*>(QStringLiteral("inviteCodeRow"), Qt::FindDirectChildrenOnly);
}

void InviteCodeDialog::_rebuild() {
  // takeAt hands the layout item to the caller, who has to delete it, while the widget stays a
  // child of the host until its deferred deletion runs; hence it is hidden at once. The stretch at
  // the end is an item without a widget.
  while (QLayoutItem* old = _rowsLayout->takeAt(0)) {
    if (QWidget* widget = old->widget()) {
      widget->hide();
      widget->deleteLater();
      widget->setObjectName(QString());  // out of rows() at once
    }
    delete old;
  }
  for (qsizetype i = 0; i < _items.size(); ++i) {
    if (i > 0) {
      auto* divider = new QFrame;
      divider->setFixedHeight(1);
      divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,20);"));
      _rowsLayout->addWidget(divider);
    }
    _rowsLayout->addWidget(_buildRow(_items[i]).release());
  }
  // Takes up the spare height so that a few rows stay at the top instead of spreading out.
  _rowsLayout->addStretch(1);
  // Loading wins over the list, so a reload shows the ring even while older items are still held.
  _listArea->setCurrentIndex(_loading ? kLoadingPage : (_items.isEmpty() ? kEmptyPage : kRowsPage));

  // Disabled during either request, so a click cannot start a second generation while one is
  // running.
  _generate->setEnabled(!_loading && !_generating);
  _generate->setText(_generating ? QString() : QStringLiteral("生成邀请码"));
  _generateRing->setVisible(_generating);
  // Centred in the button as it is sized now: a height of 40 with a ring of 20 puts it 10 from the
  // top.
  _generateRing->move((_generate->width() - _generateRing->width()) / 2, (_generate->height() - _generateRing->height()) / 2);
  // Emitted last, so that a listener finds flags, items, rows and button in agreement.
  Q_EMIT changed();
}

QCoro::Task<> InviteCodeDialog::_load() {
  // Both locals live in the coroutine's frame: the guarded pointer turns null if the dialog is
  // destroyed during the wait, and the shared pointer keeps the service alive until the call
  // returns.
  QPointer<InviteCodeDialog> self(this);
  std::shared_ptr<InviteService> service = _service;
  _loading = true;
  _rebuild();
  Result<QList<InviteCodeItem>> result;
  try {
    result = co_await service->listCodes();
  } catch (const JsonRecordError& error) {
    // An unreadable record is turned into a failed result, so it takes the same path below as a
    // failure reported by the service.
    result.code = QStringLiteral("-1");
    result.message = QStringLiteral("邀请码列表无法读取\n") + error.message();
  }
  if (!self) co_return;
  _loading = false;
  if (result.isSuccess()) {
    // Success without data counts as an empty list.
    _items = result.data.value_or(QList<InviteCodeItem>{});
  } else {
    // After a failure the empty page is shown rather than rows from an earlier load.
    _items.clear();
    _view->showInfoBar(bar(result.message, InfoBarSeverity::Warning));
  }
  _rebuild();
}

QCoro::Task<> InviteCodeDialog::_onGenerate() {
  QPointer<InviteCodeDialog> self(this);
  std::shared_ptr<InviteService> service = _service;
  _generating = true;
  _rebuild();
  const QJsonObject envelope = co_await service->generateCodes();
  // Nothing of `this` may be used between the wait and this check.
  if (!self) co_return;
  _generating = false;
  _rebuild();
  if (jsonValueText(envelope.value(QLatin1String("code"))) == QLatin1String(cloud_result_codes::kSuccess)) {
    _view->showInfoBar(bar(QStringLiteral("已生成邀请码"), InfoBarSeverity::Success));
    // The answer is read only for its code and message, so the new codes come from a fresh
    // listing. Nothing follows this wait, so the dialog may go away during it.
    co_await _load();
  } else {
    // A failed generation leaves the list as it was.
    _view->showInfoBar(bar(jsonValueText(envelope.value(QLatin1String("message"))), InfoBarSeverity::Error));
  }
}

void InviteCodeDialog::_copy(const QString& code) {
  QGuiApplication::clipboard()->setText(code);
  _view->showInfoBar(bar(QStringLiteral("已复制到剪贴板"), InfoBarSeverity::Success));
}

// The dialog frame takes ownership of the content widget, whose constructor already starts the
// load, so the request may be under way before the dialog is on screen.
QCoro::Task<> showInviteCodeDialog(QWidget* context, CloudServiceContext cloud) {
  CommonDialogOptions options;
  options.width = InviteCodeDialog::kWidth;
  options.height = InviteCodeDialog::kHeight;
  options.title = QStringLiteral("邀请码");
  options.expand = true;
  auto dialog = std::make_unique<CommonDialog>(std::move(options), std::make_unique<InviteCodeDialog>(std::move(cloud)));
  co_await showCommonDialog(context, std::move(dialog));
}
