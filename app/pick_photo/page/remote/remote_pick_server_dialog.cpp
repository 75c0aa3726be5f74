#include "pick_photo/page/remote/remote_pick_server_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "page/component/common/common_dialog.h"
#include "page/component/common/my_floating_dialog.h"
#include "page/component/common/progress_ring.h"
#include "page/home/title_bar/official_site_redirect_dialog.h"
#include "pick_photo/page/pp_rebuilt_part.h"
#include "server/server.h"
#include "utils/view_util.h"

namespace {

const QString kGreen = QStringLiteral("#00E64B");

bool conclusive(const Result<Ipv6PingData>& answer) {
  return answer.code == u"0000" || answer.code == u"0";
}

QLabel* textLabel(const QString& text, const QString& style, const QString& objectName = {}) {
  auto* label = new QLabel(text);
  if (!objectName.isEmpty()) label->setObjectName(objectName);
  label->setStyleSheet(style);
  return label;
}

QWidget* smallRing(int size) {
  auto* ring = new ProgressRing;
  ring->setFixedSize(size, size);
  return ring;
}

}  // namespace

bool ppServerSwitchedOn(const Server* server) {
  if (server == nullptr) return false;
  try {
    return server->serverEnabled();
  } catch (const std::exception& error) {
    qWarning().noquote() << "[RemotePick] 无法读取远程选片开关:" << error.what();
    return false;
  }
}

RemotePickServerBody::RemotePickServerBody(PpRemotePickServerDialogDeps deps, QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)) {
  setObjectName(QStringLiteral("ppRemotePickBody"));
  _enabled = ppServerSwitchedOn(_deps.server);
  _allowed = _deps.server && _deps.server->ipv6EnabledByConfig();
  if (!_allowed) _tab = 1;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 10, 20, 20);
  _rebuild();
  // The address is stored once the dialog has shown its first frame, and only while it is open.
  QTimer::singleShot(0, this, [this] { _lookUpAddress(); });
}

void RemotePickServerBody::_lookUpAddress() {
  if (!_deps.server) return;
  _deps.server->refreshNetworkInfo();
  _address = _deps.server->preferredIpv6();
  _loadingAddress = false;
  _rebuild();
  if (_enabled && _address && !_address->isEmpty()) _checkReachability();
}

QCoro::Task<> RemotePickServerBody::_checkReachability() {
  if (!_address || _address->isEmpty() || !_enabled || _checking || !_deps.server) co_return;
  QPointer<RemotePickServerBody> self(this);
  _checking = true;
  _rebuild();
  std::optional<bool> verdict;
  try {
    auto asking = _deps.server->pingIpv6(*_address);
    const Result<Ipv6PingData> answer = co_await asking;
    if (conclusive(answer) && answer.data) verdict = answer.data->reachable;
  } catch (const std::exception& error) {
    qWarning().noquote() << "[RemotePick] 外网检测失败:" << error.what();
  }
  if (!self) co_return;
  // Only a badge: this check never switches remote picking off.
  self->_checking = false;
  self->_reachable = verdict;
  self->_rebuild();
}

void RemotePickServerBody::_bar(int severity, const QString& text) const {
  if (!_deps.feedback) return;
  _deps.feedback->showInfoBar(
      {.content = {}, .title = text, .severity = static_cast<InfoBarSeverity>(severity), .seconds = std::nullopt});
}

QCoro::Task<> RemotePickServerBody::_enable() {
  if (_loadingAddress || _toggling || !_deps.server) co_return;
  QPointer<RemotePickServerBody> self(this);
  QPointer<Server> server = _deps.server;
  _toggling = true;
  _rebuild();
  auto switching = server->setServerEnabled(true);
  co_await switching;
  if (!self || !server) co_return;
  if (const std::optional<QString> error = server->lastError()) {
    _toggling = false;
    _bar(static_cast<int>(InfoBarSeverity::Error), *error);
    _rebuild();
    co_return;
  }
  server->refreshNetworkInfo();
  _address = server->preferredIpv6();
  if (!_address || _address->isEmpty()) {
    auto refusing = _refuse(QStringLiteral("开启失败：未检测到公网 IPv6"));
    co_await refusing;
    co_return;
  }
  std::optional<Result<Ipv6PingData>> answer;
  QString unreadable;
  try {
    auto asking = server->pingIpv6(*_address);
    answer = co_await asking;
  } catch (const std::exception& error) {
    unreadable = QString::fromUtf8(error.what());
  }
  // Closed while the ping ran: remote picking stays on whatever the answer.
  if (!self || !server) co_return;
  if (answer && conclusive(*answer) && answer->data && answer->data->reachable) {
    _bar(static_cast<int>(InfoBarSeverity::Success), QStringLiteral("远程选片已开启，外网可访问"));
    DialogRoute::finishOf(this);
    co_return;
  }
  QString reason;
  if (!answer)
    reason = unreadable;
  else if (!conclusive(*answer))
    reason = answer->message;
  else if (!answer->data)
    reason = QStringLiteral("无返回数据");
  else
    reason = answer->data->error.value_or(QString()).isEmpty() ? QStringLiteral("外网不可达") : *answer->data->error;
  auto refusing = _refuse(QStringLiteral("开启失败：IPv6") + reason);
  co_await refusing;
}

QCoro::Task<> RemotePickServerBody::_refuse(QString warning) {
  QPointer<RemotePickServerBody> self(this);
  QPointer<Server> server = _deps.server;
  std::shared_ptr<ViewUtil> feedback = _deps.feedback;
  if (server) {
    auto switching = server->setServerEnabled(false);
    co_await switching;
  }
  if (feedback)
    feedback->showInfoBar({.content = {}, .title = warning, .severity = InfoBarSeverity::Warning, .seconds = std::nullopt});
  if (!self) co_return;
  self->_toggling = false;
  self->_reachable.reset();
  self->_rebuild();
}

QCoro::Task<> RemotePickServerBody::_disable() {
  if (_toggling || !_deps.server) co_return;
  QPointer<RemotePickServerBody> self(this);
  _toggling = true;
  _rebuild();
  auto switching = _deps.server->setServerEnabled(false);
  co_await switching;
  if (!self) co_return;
  self->_toggling = false;
  DialogRoute::finishOf(self);
}

void RemotePickServerBody::_selectTab(int tab) {
  if (tab == _tab) return;
  _tab = tab;
  _rebuild();
}

void RemotePickServerBody::_rebuild() {
  auto* fresh = new QWidget;
  auto* column = new QVBoxLayout(fresh);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  if (_allowed) column->addWidget(_buildTabs());
  if (_tab == 1) {
    auto* cloud = new RemotePickCloudTabContent(_deps.openMainApp, nullptr, _deps.clock);
    cloud->setObjectName(QStringLiteral("ppRemoteCloudTab"));
    column->addWidget(cloud);
  } else {
    column->addWidget(_buildDirectTab());
  }
  column->addStretch(1);
  ppReplaceRebuilt(_content, fresh, layout());
  _fitFrame();
}

// The dialog is as wide as its tab wants: 600 for the direct connection, 800 for the cloud.
void RemotePickServerBody::_fitFrame() {
  // The scrolled area is as high as the content, up to the dialog's bound less its header.
  // The cloud tab's picture is as high as its width allows, which a plain size hint does not tell.
  const int wanted = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(dialogWidth()) : sizeHint().height();
  // Within the window too, so that the content scrolls rather than leaving it.
  const int windowBound = window() != this ? window()->height() - 40 : kMaxHeight;
  const int contentHeight = std::max(0, std::min(wanted, std::min(kMaxHeight, windowBound) - 60));
  for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(up)) scroll->setMinimumHeight(contentHeight);
    if (auto* frame = qobject_cast<CommonDialog*>(up)) {
      frame->setFixedWidth(dialogWidth());
      // Placed anew at its new size: centred until the user moves it.
      if (DialogRoute* route = DialogRoute::of(frame); route != nullptr && route->placement() != nullptr)
        route->placement()->remeasure();
      return;
    }
  }
}

QWidget* RemotePickServerBody::_buildTabs() {
  auto* tabs = new QWidget;
  auto* row = new QHBoxLayout(tabs);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(24);
  for (int index : {0, 1}) {
    auto* label = new QPushButton(index == 0 ? QStringLiteral("本机直连") : QStringLiteral("上传至云端"));
    label->setObjectName(index == 0 ? QStringLiteral("ppRemoteTabDirect") : QStringLiteral("ppRemoteTabCloud"));
    label->setCursor(Qt::PointingHandCursor);
    label->setFlat(true);
    const bool selected = index == _tab;
    label->setStyleSheet(selected ? QStringLiteral("QPushButton { color: %1; font-weight: 700; text-decoration: underline; "
                                                   "border: none; font-size: 15px; }")
                                        .arg(kGreen)
                                  : QStringLiteral("QPushButton { color: rgba(255, 255, 255, 178); border: none; font-size: 15px; }"));
    connect(label, &QPushButton::clicked, this, [this, index] { _selectTab(index); });
    row->addWidget(label);
  }
  row->addStretch(1);
  return tabs;
}

QWidget* RemotePickServerBody::_buildDirectTab() {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("ppRemoteDirectTab"));
  auto* column = new QVBoxLayout(tab);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(textLabel(QStringLiteral("开启直连，客户在线选片或下载!"),
                              QStringLiteral("color: white; font-size: 20px; font-weight: 600;")));
  column->addWidget(textLabel(QStringLiteral("需要您的路由器开启IPv6"), QStringLiteral("color: rgba(255, 255, 255, 128);")));

  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("ppRemoteStatusBox"));
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(QStringLiteral("#ppRemoteStatusBox { background: #2A2A2D; border-radius: 6px; }"));
  auto* boxColumn = new QVBoxLayout(box);
  boxColumn->setContentsMargins(16, 14, 16, 14);
  boxColumn->setSpacing(10);
  boxColumn->addWidget(textLabel(_enabled ? QStringLiteral("服务状态：已开启") : QStringLiteral("服务状态：未开启"),
                                 _enabled ? QStringLiteral("color: %1;").arg(kGreen) : QStringLiteral("color: white;"),
                                 QStringLiteral("ppRemoteStatus")));
  if (_loadingAddress) {
    auto* loading = new QHBoxLayout;
    loading->addWidget(smallRing(14));
    loading->addWidget(textLabel(QStringLiteral("正在获取本机地址…"), QStringLiteral("color: rgba(255, 255, 255, 178);"),
                                 QStringLiteral("ppRemoteAddressLoading")));
    loading->addStretch(1);
    boxColumn->addLayout(loading);
  } else {
    auto* caption = new QHBoxLayout;
    caption->addWidget(textLabel(QStringLiteral("公网 IPv6 地址："), QStringLiteral("color: rgba(255, 255, 255, 178);")));
    caption->addStretch(1);
    caption->addWidget(_buildBadge());
    boxColumn->addLayout(caption);
    if (_address && !_address->isEmpty()) {
      auto* addressRow = new QHBoxLayout;
      auto* address = textLabel(*_address, QStringLiteral("color: white;"), QStringLiteral("ppRemoteAddress"));
      address->setTextInteractionFlags(Qt::TextSelectableByMouse);
      addressRow->addWidget(address, 1);
      auto* copy = new QToolButton;
      copy->setObjectName(QStringLiteral("ppRemoteCopyAddress"));
      copy->setText(QStringLiteral("复制"));
      copy->setToolTip(QStringLiteral("复制 IP"));
      copy->setCursor(Qt::PointingHandCursor);
      copy->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; background: rgba(255,255,255,20); "
                                         "border-radius: 4px; padding: 4px 8px; }"));
      connect(copy, &QToolButton::clicked, this, [this] {
        const QString text = _address.value_or(QString());
        if (_deps.copyText)
          _deps.copyText(text);
        else
          QApplication::clipboard()->setText(text);
        _bar(static_cast<int>(InfoBarSeverity::Success), QStringLiteral("已复制"));
      });
      addressRow->addWidget(copy);
      boxColumn->addLayout(addressRow);
    } else {
      boxColumn->addWidget(textLabel(QStringLiteral("未检测到公网 IPv6"), QStringLiteral("color: rgba(255, 255, 255, 128);"),
                                     QStringLiteral("ppRemoteNoAddress")));
    }
  }
  column->addWidget(box);

  auto* toggle = new QPushButton(_enabled ? QStringLiteral("关闭远程选片") : QStringLiteral("立即开启"));
  toggle->setObjectName(QStringLiteral("ppRemoteToggle"));
  toggle->setFixedSize(200, 40);
  toggle->setCursor(Qt::PointingHandCursor);
  toggle->setStyleSheet(_enabled ? QStringLiteral("QPushButton { color: white; background: #3A3A3D; border: none; border-radius: 4px; }")
                                 : QStringLiteral("QPushButton { color: black; background: %1; border: none; border-radius: 4px; "
                                                  "font-weight: 600; }")
                                       .arg(kGreen));
  if (_toggling) {
    auto* ringRow = new QHBoxLayout(toggle);
    ringRow->addWidget(smallRing(16), 0, Qt::AlignLeft | Qt::AlignVCenter);
  }
  connect(toggle, &QPushButton::clicked, this, [this] {
    if (_enabled)
      _disable();
    else
      _enable();
  });
  column->addSpacing(8);
  column->addWidget(toggle, 0, Qt::AlignHCenter);
  return tab;
}

QWidget* RemotePickServerBody::_buildBadge() {
  auto* badge = new QWidget;
  badge->setObjectName(QStringLiteral("ppRemoteBadge"));
  auto* row = new QHBoxLayout(badge);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  const bool shown = _address && !_address->isEmpty() && _enabled && (_checking || _reachable.has_value());
  if (!shown) {
    badge->hide();
    return badge;
  }
  if (_checking) {
    row->addWidget(smallRing(12));
    row->addWidget(textLabel(QStringLiteral("检测外网…"), QStringLiteral("color: rgba(255, 255, 255, 178);"),
                             QStringLiteral("ppRemoteBadgeText")));
  } else if (*_reachable) {
    row->addWidget(textLabel(QStringLiteral("✔ 外网可访问"), QStringLiteral("color: %1;").arg(kGreen),
                             QStringLiteral("ppRemoteBadgeText")));
  } else {
    row->addWidget(textLabel(QStringLiteral("⚠ 外网不可达"), QStringLiteral("color: #FF9500;"),
                             QStringLiteral("ppRemoteBadgeText")));
  }
  return badge;
}

QCoro::Task<> showRemotePickServerDialog(QWidget* context, PpRemotePickServerDialogDeps deps) {
  auto body = std::make_unique<RemotePickServerBody>(std::move(deps));
  const int width = body->dialogWidth();
  auto scroll = std::make_unique<QScrollArea>();
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  scroll->setWidget(body.release());
  CommonDialogOptions options;
  options.width = width;
  options.height = RemotePickServerBody::kMaxHeight;
  options.title = QStringLiteral("远程选片");
  options.backgroundColor = QColor(0xFF1E1E20);
  auto frame = std::make_unique<CommonDialog>(std::move(options), std::move(scroll));
  frame->setFixedWidth(width);
  auto showing = showCommonDialog(context, std::move(frame), DialogOptions{.barrierDismissible = true});
  co_await showing;
}
