/*
 * Opens and runs the pick and delivery link dialogs. A shared opening coroutine checks the server,
 * makes the link and its short form, and only then builds the body around them. The body shows
 * that link at once with most controls disabled, loads the stored settings, rebuilds the link and
 * then enables everything. User actions write to the project repository, update the members and
 * call `_show()`, which derives the widgets from those members. Coroutines may outlast the widget,
 * hence the guarded `self` pointers tested after a wait.
 */
#include "pick_photo/page/share/pp_share_link_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "page/component/common/common_dialog.h"
#include "page/component/common/custom_slider.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/page/package/pp_drawn_glyph.h"
#include "pick_photo/page/remark/pp_wrap_layout.h"
#include "pick_photo/service/pp_remote_token_validity.h"
#include "utils/app_clock.h"
#include "utils/view_util.h"

namespace {

const QString kSecondary = QStringLiteral("rgba(255,255,255,128)");
const QString kBoxStyle = QStringLiteral("background: #272729; border: 1px solid rgba(255,255,255,20); border-radius: 6px;");

QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QStringLiteral("color: %1; font-size: 12pt; background: transparent;").arg(kSecondary));
  return label;
}

// Without a view the message is dropped, so callers need no check of their own.
void tellSuccess(ViewUtil* view, const QString& text) {
  if (view) view->showInfoBar({.content = text, .title = {}, .severity = InfoBarSeverity::Success, .seconds = {}});
}

void tellWarning(ViewUtil* view, const QString& text) {
  if (view) view->showInfoBar({.content = text, .title = {}, .severity = InfoBarSeverity::Warning, .seconds = {}});
}

// A small chain link in the accent green.
QPixmap linkGlyph() {
  return ppDrawnGlyph(16, [](QPainter& painter) {
    painter.setPen(QPen(QColor(0x00, 0xE6, 0x4B), 1.6));
    // With the origin in the middle of the 16-unit square, the two links run from -7 to 0.5 and
    // from -0.5 to 7. They overlap by one unit and so read as a chain; the rotation then tilts
    // both together.
    painter.translate(8, 8);
    painter.rotate(-45);
    painter.drawRoundedRect(QRectF(-7, -2.5, 7.5, 5), 2.5, 2.5);
    painter.drawRoundedRect(QRectF(-0.5, -2.5, 7.5, 5), 2.5, 2.5);
  });
}

// Two overlapping sheets in the accent green.
QIcon copyGlyph() {
  return QIcon(ppDrawnGlyph(15, [](QPainter& painter) {
    painter.setPen(QPen(QColor(0x00, 0xE6, 0x4B, 242), 1.4));
    painter.drawRoundedRect(QRectF(5, 1.5, 8.5, 9.5), 1.8, 1.8);
    // The front sheet is filled with an opaque colour so that it covers the corner of the sheet
    // behind it.
    painter.setBrush(QColor(0x27, 0x27, 0x29));
    painter.drawRoundedRect(QRectF(1.5, 4.5, 8.5, 9.5), 1.8, 1.8);
  }));
}

}  // namespace

// The position in the array is the validity code that gets stored, so the order must not change:
// code 1 is "3天", the default.
const std::array<QString, 5>& PpShareLinkDialogBody::validityLabels() {
  static const std::array<QString, 5> labels{QStringLiteral("1天"), QStringLiteral("3天"), QStringLiteral("7天"),
                                              QStringLiteral("一个月"), QStringLiteral("永久")};
  return labels;
}

// `_url` is copied from the member `_shareUrl`, not from the moved parameter, which relies on
// `_shareUrl` being declared before `_url`. The widgets must exist before `_show()` fills them,
// and `_show()` runs before `_load()` so that the opening link is visible while the stored values
// are still being read.
PpShareLinkDialogBody::PpShareLinkDialogBody(PpShareLinkKind kind, std::int64_t projectId, QString longUrl,
                                             QString shareUrl, PpShareDialogDeps deps, QWidget* parent)
    : QWidget(parent), _kind(kind), _projectId(projectId), _deps(std::move(deps)), _longUrl(std::move(longUrl)),
      _shareUrl(std::move(shareUrl)), _url(_shareUrl) {
  setObjectName(QStringLiteral("ppShareLinkDialogBody"));
  setFixedWidth(kDialogWidth);  // the frame's full width
  _build();
  _show();
  _load();
}

// Builds the widgets without their values. The slider exists only for the pick link and the folder
// row only for the delivery link; the pointers left null are how `_show()` knows which of them to
// fill.
void PpShareLinkDialogBody::_build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  column->setSpacing(_kind == PpShareLinkKind::Pick ? 20 : 16);
  const bool pick = _kind == PpShareLinkKind::Pick;
  if (pick) {
    _slider = new CustomSlider(CustomSliderConfig{}, _deps.clock ? _deps.clock : systemAppClock(), this);
    _slider->setObjectName(QStringLiteral("ppShareThumbMaxSlider"));
    column->addWidget(_slider);
  } else {
    column->addWidget(caption(QStringLiteral("交付文件夹"), this));
    column->addWidget(_buildFolderRow());
  }

  auto* linkBlock = new QVBoxLayout;
  linkBlock->setSpacing(12);
  linkBlock->addWidget(caption(pick ? QStringLiteral("当前选片链接") : QStringLiteral("当前交付链接"), this));
  linkBlock->addWidget(_buildLinkBox());
  column->addLayout(linkBlock);

  auto* validityBlock = new QVBoxLayout;
  validityBlock->setSpacing(12);
  validityBlock->addWidget(caption(QStringLiteral("链接有效期"), this));
  auto* radioGroup = new QWidget(this);
  _radioGroup = radioGroup;
  auto* radios = new PpWrapLayout(25, 15, radioGroup);
  radios->setContentsMargins(0, 0, 0, 0);
  for (std::size_t code = 0; code < _radios.size(); ++code) {
    auto* radio = new QRadioButton(validityLabels()[code], radioGroup);
    radio->setObjectName(QStringLiteral("ppShareValidity"));
    radio->setStyleSheet(QStringLiteral("color: white; font-size: 12pt;"));
    radio->ensurePolished();  // its size in its own font, for the lines below
    // `clicked` comes from the user alone. `_show()` also checks radios in code, which does not
    // emit it, so showing a stored choice does not store it again or renew its expiry.
    connect(radio, &QRadioButton::clicked, this, [this, code] { _onValidityChanged(static_cast<std::int64_t>(code)); });
    radios->addWidget(radio);
    _radios[code] = radio;
  }
  validityBlock->addWidget(radioGroup);
  // The dialog is as high as its content: the wrapped lines of the choices at the dialog's width count.
  radioGroup->setMinimumHeight(radios->heightForWidth(kDialogWidth - 2 * kMargin));
  column->addLayout(validityBlock);
  column->addSpacing(pick ? 12 : 4);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(10);
  _invalidate = new QPushButton(QStringLiteral("失效链接"), this);
  _invalidate->setObjectName(QStringLiteral("ppShareInvalidate"));
  _invalidate->setFixedSize(120, 44);
  _invalidate->setStyleSheet(QStringLiteral("font-size: 14pt;"));
  connect(_invalidate, &QPushButton::clicked, this, [this] { _invalidateLink(); });
  actions->addWidget(_invalidate);
  _copyButton = new QPushButton(QStringLiteral("复制链接"), this);
  _copyButton->setObjectName(QStringLiteral("ppShareCopyLink"));
  _copyButton->setFixedHeight(44);
  _copyButton->setStyleSheet(QStringLiteral(
      "QPushButton { font-size: 14pt; font-weight: 600; color: black; background: #00E64B; border: none; "
      "border-radius: 6px; } QPushButton:disabled { background: rgba(0,230,75,90); }"));
  // The large button closes the dialog after copying; the small icon in the link box copies and
  // leaves it open.
  connect(_copyButton, &QPushButton::clicked, this, [this] { _copy(true); });
  actions->addWidget(_copyButton, 1);
  column->addLayout(actions);
}

QWidget* PpShareLinkDialogBody::_buildFolderRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  _folderText = new QLabel(row);
  // A path is shown literally, even if it contains characters that would pass for rich text
  // markup.
  _folderText->setTextFormat(Qt::PlainText);
  _folderText->setObjectName(QStringLiteral("ppShareFolder"));
  _folderText->setWordWrap(true);
  _folderText->setStyleSheet(kBoxStyle + QStringLiteral(" padding: 10px 12px; font-size: 12pt;"));
  layout->addWidget(_folderText, 1);
  _chooseFolder = new QPushButton(QStringLiteral("选择…"), row);
  _chooseFolder->setObjectName(QStringLiteral("ppShareChooseFolder"));
  _chooseFolder->setFixedHeight(36);
  _chooseFolder->setStyleSheet(QStringLiteral("font-size: 13pt; padding: 0 12px;"));
  connect(_chooseFolder, &QPushButton::clicked, this, [this] { _pickFolder(); });
  layout->addWidget(_chooseFolder);
  return row;
}

QWidget* PpShareLinkDialogBody::_buildLinkBox() {
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("ppShareLinkBox"));
  box->setAttribute(Qt::WA_StyledBackground);
  // The id selector limits border and background to the box itself; without it the labels inside
  // would inherit the frame.
  box->setStyleSheet(QStringLiteral("#ppShareLinkBox { %1 }").arg(kBoxStyle));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  auto* icon = new QLabel(box);
  icon->setPixmap(linkGlyph());
  icon->setFixedSize(16, 16);
  row->addWidget(icon);
  _urlText = new QLabel(box);
  _urlText->setTextFormat(Qt::PlainText);
  _urlText->setObjectName(QStringLiteral("ppShareUrl"));
  _urlText->setStyleSheet(QStringLiteral("color: rgba(255,255,255,230); font-size: 13pt; background: transparent;"));
  _urlText->setMinimumWidth(40);
  // The label's own text width is ignored in the layout, so a long link cannot push the copy icon
  // out of the fixed-width dialog.
  _urlText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(_urlText, 1);
  _copyIcon = new QToolButton(box);
  _copyIcon->setObjectName(QStringLiteral("ppShareCopyIcon"));
  _copyIcon->setIcon(copyGlyph());
  _copyIcon->setIconSize(QSize(15, 15));
  _copyIcon->setToolTip(QStringLiteral("复制"));
  _copyIcon->setCursor(Qt::PointingHandCursor);
  _copyIcon->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  connect(_copyIcon, &QToolButton::clicked, this, [this] { _copy(false); });
  row->addWidget(_copyIcon);
  return box;
}

// Every shown value and which controls react, from the state.
void PpShareLinkDialogBody::_show() {
  // The first call comes before the layout has given the label its width, so at least 240 is
  // assumed. Only the label is shortened: the tooltip and the clipboard use the whole `_url`.
  _urlText->setText(_urlText->fontMetrics().elidedText(_url, Qt::ElideRight, std::max(_urlText->width(), 240)));
  _urlText->setToolTip(_url);
  // A code outside 0 to 4 has no radio, so the default is ticked instead: a stored 7 shows as
  // "3天". `_validity` itself keeps the value read.
  const std::int64_t shown = _validity >= 0 && _validity < 5 ? _validity : kDefaultValidity;
  for (std::size_t code = 0; code < _radios.size(); ++code) {
    // Radios with one parent exclude each other, so unchecking the current one has no effect by
    // itself; checking the chosen one is what clears it.
    _radios[code]->setChecked(static_cast<std::int64_t>(code) == shown);
    _radios[code]->setEnabled(_loaded);
  }
  _invalidate->setEnabled(_loaded);
  const bool pick = _kind == PpShareLinkKind::Pick;
  // The pick link was complete when the dialog opened and can be copied straight away. Copying a
  // delivery link depends on the folder, which is known only after loading.
  _copyIcon->setEnabled(pick || _loaded);
  _copyButton->setEnabled(pick || _loaded);
  if (_slider) {
    CustomSliderConfig config;
    config.label = QStringLiteral("限制长边尺寸（px）");
    config.value = _thumbMax;
    config.min = kMinThumbMax;
    config.max = kMaxThumbMax;
    config.valueFormatter = [](double value) { return QString::number(std::lround(value)); };
    config.valueParser = [](const QString& text) -> std::optional<double> {
      bool ok = false;
      // Typed values are pulled into the range instead of refused: "9000" gives 4000 and "200"
      // gives 500. Text that is no number gives no value.
      const double value = text.trimmed().toDouble(&ok);
      return ok ? std::optional<double>(std::clamp(value, double(kMinThumbMax), double(kMaxThumbMax))) : std::nullopt;
    };
    // Until the stored limit has been read the slider gets no callbacks, so an early drag cannot
    // write a value based on the default of 1280 over the stored one.
    if (_loaded) {
      // While dragging, the value changes only in memory and is handed back to the slider; the
      // database is written once, when the change ends.
      config.onChanged = [this](double value) {
        _thumbMax = value;
        if (_slider) _slider->setValue(value);
      };
      config.onChangeEnd = [this] { _persistThumbMax(); };
    }
    _slider->setConfig(std::move(config));
  }
  if (_folderText) {
    const bool has = _hasDeliveryFolder();
    // The path may take 720 pixels because the label wraps. Cutting in the middle keeps both the
    // start of the path and the folder's own name readable.
    _folderText->setText(has ? _folderText->fontMetrics().elidedText(*_folder, Qt::ElideMiddle, 3 * 240)
                             : QStringLiteral("未选择"));
    _folderText->setStyleSheet(kBoxStyle + QStringLiteral(" padding: 10px 12px; font-size: 12pt; color: %1;")
                                               .arg(has ? QStringLiteral("rgba(255,255,255,230)") : kSecondary));
    _chooseFolder->setEnabled(_loaded);
  }
}

std::int64_t PpShareLinkDialogBody::_nowMs() const {
  return (_deps.clock ? _deps.clock : systemAppClock())->now().toMSecsSinceEpoch();
}

// A stored path of nothing but blanks counts as no folder.
bool PpShareLinkDialogBody::_hasDeliveryFolder() const { return _folder && !_folder->trimmed().isEmpty(); }

// Gives an empty link when the callback for this kind is not set. `make` refers into `_deps`, so
// it is used before the first wait.
QCoro::Task<QString> PpShareLinkDialogBody::_guestLink() {
  auto& make = _kind == PpShareLinkKind::Pick ? _deps.pickLink : _deps.deliveryLink;
  if (!make) co_return QString();
  auto building = make(_projectId);
  co_return co_await building;
}

// Makes the link anew and stores nothing in the members until both waits are over, so `_longUrl`
// and `_shareUrl` are still the previous pair when they are offered for reuse. It does not refresh
// the widgets: the caller tests its own guard and then calls `_show()`.
QCoro::Task<> PpShareLinkDialogBody::_rebuildLink() {
  QPointer<PpShareLinkDialogBody> self(this);
  auto building = _guestLink();
  const QString longUrl = co_await building;
  if (!self) co_return;
  QString shareUrl = longUrl;
  // Without this callback the long link itself serves as the share link.
  if (_deps.shortLinkIfChanged) {
    auto resolving = _deps.shortLinkIfChanged(longUrl, _longUrl, _shareUrl);
    shareUrl = co_await resolving;
    if (!self) co_return;
  }
  _longUrl = longUrl;
  _shareUrl = shareUrl;
  _url = shareUrl;
}

// Started by the constructor and not awaited there. Each wait is followed by a test of `self`,
// since the dialog may have been closed meanwhile. `_deps.database` must be set, as it is
// dereferenced without a check.
QCoro::Task<> PpShareLinkDialogBody::_load() {
  QPointer<PpShareLinkDialogBody> self(this);
  PpProjectRepository projects(*_deps.database, _deps.clock);
  const bool pick = _kind == PpShareLinkKind::Pick;
  if (pick) {
    auto reading = projects.getRemotePickThumbMaxEdge(_projectId);
    const std::int64_t edge = co_await reading;
    if (!self) co_return;
    // A stored edge outside the slider's range is shown at the nearest limit, for example 0 as
    // 500. The stored value stays as it is until the user moves the slider.
    _thumbMax = static_cast<double>(std::clamp<std::int64_t>(edge, kMinThumbMax, kMaxThumbMax));
  } else {
    auto reading = projects.getRemoteDeliveryRootPath(_projectId);
    std::optional<QString> folder = co_await reading;
    if (!self) co_return;
    _folder = std::move(folder);
  }
  auto validity = pick ? projects.getRemotePickTokenValidity(_projectId) : projects.getRemoteDeliveryTokenValidity(_projectId);
  const std::int64_t code = co_await validity;
  if (!self) co_return;
  _validity = code;
  auto linking = _rebuildLink();
  co_await linking;
  if (!self) co_return;
  // Set last, because this flag opens the actions that write. Setting it earlier would let the
  // user change values that the rest of the loading then overwrites.
  _loaded = true;
  _show();
}

QCoro::Task<> PpShareLinkDialogBody::_pickFolder() {
  if (!_loaded || !_deps.chooseFolder) co_return;
  QPointer<PpShareLinkDialogBody> self(this);
  auto choosing = _deps.chooseFolder();
  const std::optional<QString> chosen = co_await choosing;
  // A cancelled or empty choice keeps the folder that was set before.
  if (!chosen || chosen->isEmpty() || !self) co_return;
  auto storing = PpProjectRepository(*_deps.database, _deps.clock).setRemoteDeliveryRootPath(_projectId, *chosen);
  co_await storing;
  if (!self) co_return;
  _folder = *chosen;
  _show();
}

// For a delivery link without a folder a warning appears, nothing is copied and the dialog stays
// open so that a folder can be chosen.
void PpShareLinkDialogBody::_copy(bool closeAfter) {
  if (_kind == PpShareLinkKind::Delivery) {
    if (!_loaded) return;
    if (!_hasDeliveryFolder()) {
      tellWarning(_deps.view, QStringLiteral("请先指定文件夹"));
      return;
    }
  }
  QGuiApplication::clipboard()->setText(_url);
  tellSuccess(_deps.view, closeAfter ? QStringLiteral("已复制链接") : QStringLiteral("已复制"));
  // The close request comes last, after `_url` and `_deps` have been used.
  if (closeAfter) DialogRoute::finishOf(this);
}

// Stores the chosen code and the expiry derived from it, then makes the link again. Before loading
// has finished a click is ignored.
QCoro::Task<> PpShareLinkDialogBody::_onValidityChanged(std::int64_t code) {
  if (!_loaded) co_return;
  QPointer<PpShareLinkDialogBody> self(this);
  PpProjectRepository projects(*_deps.database, _deps.clock);
  const bool pick = _kind == PpShareLinkKind::Pick;
  auto storing = pick ? projects.setRemotePickTokenValidity(_projectId, code)
                      : projects.setRemoteDeliveryTokenValidity(_projectId, code);
  co_await storing;
  // The validity counts from the moment of choosing.
  const auto expiresAt = PickRemoteTokenValidity::expiresAtMs(code, _nowMs());
  auto expiring = pick ? projects.setRemotePickTokenExpiresAt(_projectId, expiresAt)
                       : projects.setRemoteDeliveryTokenExpiresAt(_projectId, expiresAt);
  co_await expiring;
  if (_deps.afterTokenChange) _deps.afterTokenChange(_projectId);
  if (!self) co_return;
  auto linking = _rebuildLink();
  co_await linking;
  if (!self) co_return;
  // The code is read back, so the radios show what the database now holds and not merely what was
  // clicked.
  auto reading = pick ? projects.getRemotePickTokenValidity(_projectId) : projects.getRemoteDeliveryTokenValidity(_projectId);
  const std::int64_t stored = co_await reading;
  if (!self) co_return;
  _validity = stored;
  _show();
}

QCoro::Task<> PpShareLinkDialogBody::_invalidateLink() {
  if (!_loaded) co_return;
  QPointer<PpShareLinkDialogBody> self(this);
  PpProjectRepository projects(*_deps.database, _deps.clock);
  const bool pick = _kind == PpShareLinkKind::Pick;
  // Revoking is a validity code of its own, outside the five choices, and is stored together with
  // an empty token.
  const std::int64_t revoked = PickRemoteTokenValidity::kRevoked;
  auto storing = pick ? projects.setRemotePickTokenValidity(_projectId, revoked)
                      : projects.setRemoteDeliveryTokenValidity(_projectId, revoked);
  co_await storing;
  const auto pastExpiry = PickRemoteTokenValidity::expiresAtMs(revoked, _nowMs());
  auto clearing = pick ? projects.setRemotePickToken(_projectId, QString(), pastExpiry)
                       : projects.setRemoteDeliveryToken(_projectId, QString(), pastExpiry);
  co_await clearing;
  if (_deps.afterTokenChange) _deps.afterTokenChange(_projectId);
  if (!self) co_return;
  // Copied out first because closing the dialog may take this widget and its `_deps` along, while
  // the message is shown afterwards.
  ViewUtil* view = _deps.view;
  DialogRoute::finishOf(this);
  tellSuccess(view, QStringLiteral("链接已失效"));
}

QCoro::Task<> PpShareLinkDialogBody::_persistThumbMax() {
  // The slider works in fractions but whole pixels are stored: 1280.4 becomes 1280.
  const auto pixels = static_cast<std::int64_t>(std::lround(_thumbMax));
  auto storing = PpProjectRepository(*_deps.database, _deps.clock).setRemotePickThumbMaxEdge(_projectId, pixels);
  co_await storing;
}

namespace {

// The checks run in the order in which they can fail, and each ends with a warning before any
// dialog exists. `deps` is taken by value, so the coroutine owns its callbacks across the waits.
QCoro::Task<> showShareDialog(QWidget* context, std::int64_t projectId, PpShareDialogDeps deps, PpShareLinkKind kind) {
  QPointer<QWidget> held(context);
  // A missing callback counts as a stopped server.
  if (!deps.serverRunning || !deps.serverRunning()) {
    tellWarning(deps.view, QStringLiteral("请先开启远程服务"));
    co_return;
  }
  // A reference into `deps`, so it must not be used once `deps` has been moved into the body
  // below.
  auto& make = kind == PpShareLinkKind::Pick ? deps.pickLink : deps.deliveryLink;
  QString longUrl;
  if (make) {
    auto building = make(projectId);
    longUrl = co_await building;
  }
  // Also reached when no link callback is set, since `longUrl` then stays empty.
  if (longUrl.isEmpty()) {
    tellWarning(deps.view, QStringLiteral("未检测到全局 IPv6，无法生成远程链接"));
    co_return;
  }
  QString shareUrl = longUrl;
  if (deps.shortLink) {
    auto resolving = deps.shortLink(longUrl);
    shareUrl = co_await resolving;
  }
  // The context widget may have been destroyed while the links were made; then there is nothing to
  // open over and the call ends silently.
  if (!held) co_return;
  const bool pick = kind == PpShareLinkKind::Pick;
  CommonDialogOptions options;
  options.width = PpShareLinkDialogBody::kDialogWidth;
  // The delivery dialog is 20 higher than the pick dialog, whose slider takes the place of the
  // folder row.
  options.height = pick ? 500 : 520;
  options.title = pick ? QStringLiteral("选片分享") : QStringLiteral("交付分享");
  auto body = std::make_unique<PpShareLinkDialogBody>(kind, projectId, longUrl, shareUrl, std::move(deps));
  DialogOptions dialog;
  dialog.barrierDismissible = true;
  auto showing = showCommonDialog(held, std::make_unique<CommonDialog>(std::move(options), std::move(body)), dialog);
  co_await showing;
}

}  // namespace

// Not a coroutine itself: it hands on the task of the shared function, so awaiting it lasts until
// the dialog has closed.
QCoro::Task<> showPickRemoteQrDialog(QWidget* context, std::int64_t projectId, PpShareDialogDeps deps) {
  return showShareDialog(context, projectId, std::move(deps), PpShareLinkKind::Pick);
}

QCoro::Task<> showPickDeliveryDialog(QWidget* context, std::int64_t projectId, PpShareDialogDeps deps) {
  return showShareDialog(context, projectId, std::move(deps), PpShareLinkKind::Delivery);
}
