/*
 * Shows the state of a LoginController and sends the user's input back to it. Edits and clicks
 * call the controller's setters, its changed signal runs _rebuild, and _rebuild copies the state
 * into the widgets, so the controller stays the one source of truth. The input signals used here
 * fire on user action only, which keeps _rebuild from feeding its own writes back. Sign-in and
 * code requests are coroutines that can outlast the form or the controller, so they hold guarded
 * pointers across each wait.
 */
#include "page/login/login_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "controller/login_controller.h"
#include "page/component/common/app_style.h"
#include "page/component/common/my_drop_down_button.h"
#include "page/component/common/progress_ring.h"

namespace {

constexpr char kAccentGreen[] = "#00E64B";
constexpr int kTabBarWidth = 100;
constexpr int kTabBarMs = 300;
constexpr int kFieldHeight = 44;
const QString kFieldStyle = QStringLiteral(
    "QLineEdit { background: rgba(255,255,255,15); border: 1px solid rgba(255,255,255,30); border-radius: 6px; padding: 0 10px; }");
const QString kLinkStyle = QStringLiteral(
    "QPushButton { color: #00E64B; border: none; background: transparent; } QPushButton:disabled { color: rgba(255,255,255,100); }");

// For a maxLength of 6 the pattern becomes \d{0,6}; the lower bound of 0 lets the user empty the
// field again. The field is the validator's parent and frees it, while the field itself has no
// parent until the caller puts it into a layout.
QLineEdit* digitsField(const QString& placeholder, int maxLength) {
  auto* field = new QLineEdit;
  field->setPlaceholderText(placeholder);
  field->setMaxLength(maxLength);
  field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(maxLength)), field));
  field->setFixedHeight(kFieldHeight);
  field->setStyleSheet(kFieldStyle);
  return field;
}

// Keeps the field's text in step with the controller without moving the cursor when nothing changed.
void syncText(QLineEdit* field, const QString& text) {
  if (field->text() != text) field->setText(text);
}

// CodeButton measures these three texts and _rebuild shows them. A further button text has to join
// the candidates in sizeHint too, or it may not fit.
QString codeSendingText() { return QStringLiteral("发送中"); }
QString codeCountdownText(int seconds) { return QStringLiteral("%1秒后获取").arg(seconds); }
QString codeRequestText() { return QStringLiteral("获取验证码"); }

// Sized for its widest text, the countdown's included, so no text is clipped and the row keeps still
// while the texts change.
class CodeButton final : public QPushButton {
 public:
  QSize sizeHint() const override {
    // Measured as QPushButton measures its own text, so the padding the style adds stays as it is.
    const auto textWidth = [metrics = fontMetrics()](const QString& text) {
      return metrics.size(Qt::TextShowMnemonic, text).width();
    };
    int widest = 0;
    for (const QString& candidate :
         {codeSendingText(), codeCountdownText(LoginController::kCountdownStartSeconds), codeRequestText()})
      widest = std::max(widest, textWidth(candidate));
    QSize hint = QPushButton::sizeHint();
    // Swaps the width of the current text for the widest one and leaves the rest of the hint
    // alone. With a hint of 76, a current text of 60 and a widest text of 90 the result is 76 - 60
    // + 90 = 106.
    hint.setWidth(hint.width() - textWidth(text()) + widest);
    return hint;
  }
  // Equal to the hint, so a layout short of space does not squeeze the button below its widest
  // text.
  QSize minimumSizeHint() const override { return sizeHint(); }
};

}  // namespace

LoginForm::LoginForm(LoginController& controller, LoginFormActions actions, QWidget* parent)
    : QWidget(parent), _controller(&controller), _actions(std::move(actions)) {
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(20);

  auto* tabs = new QHBoxLayout;
  tabs->setSpacing(32);
  // The tabs are appended in the order of their login types, so type n lies at index n - 1. Both
  // tab() and _rebuild count on this.
  for (const auto& [type, text] : {std::pair{1, QStringLiteral("主账号登录")}, std::pair{2, QStringLiteral("子账号登录")}}) {
    auto* tabColumn = new QVBoxLayout;
    tabColumn->setSpacing(6);
    auto* button = new QPushButton(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    const int loginType = type;
    connect(button, &QPushButton::clicked, this, [this, loginType] {
      if (_controller) _controller->changeLoginType(loginType);
    });
    auto* bar = new QWidget;
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 1px;").arg(QLatin1String(kAccentGreen)));
    bar->setFixedHeight(3);
    // The bar starts without width; the _rebuild at the end of the constructor sets the active
    // tab's bar to full width in one step.
    bar->setMaximumWidth(0);
    tabColumn->addWidget(button, 0, Qt::AlignLeft);
    tabColumn->addWidget(bar, 0, Qt::AlignLeft);
    tabs->addLayout(tabColumn);
    _tabs.append(button);
    _tabBars.append(bar);
  }
  tabs->addStretch(1);
  column->addLayout(tabs);

  auto* mobileRow = new QHBoxLayout;
  mobileRow->setSpacing(8);
  // The drop-down button takes ownership of the face this function returns, and _prefixFace only
  // points at it. _rebuild writes to _prefixFace without a null test, so the function must have
  // run before the constructor reaches _rebuild.
  _prefixButton = new MyDropDownButton(
      [this](MyDropDownButton::OpenFunction open) {
        auto face = std::make_unique<QToolButton>();
        face->setCursor(Qt::PointingHandCursor);
        face->setFixedHeight(kFieldHeight);
        face->setStyleSheet(QStringLiteral(
            "QToolButton { background: rgba(255,255,255,15); border: 1px solid rgba(255,255,255,30); border-radius: 6px; "
            "padding: 0 8px; }"));
        connect(face.get(), &QToolButton::clicked, face.get(), std::move(open));
        _prefixFace = face.get();
        return face;
      },
      {});
  mobileRow->addWidget(_prefixButton);
  _mobile = digitsField(QStringLiteral("输入手机号"), 12);
  // textEdited fires for typing but not for setText, so the text that _rebuild writes does not
  // come back here as a new edit.
  connect(_mobile, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (_controller) _controller->setMobileNumber(text);
  });
  mobileRow->addWidget(_mobile, 1);
  column->addLayout(mobileRow);

  auto* codeRow = new QHBoxLayout;
  _code = digitsField(QStringLiteral("输入短信中的验证码"), 6);
  connect(_code, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (_controller) _controller->setCode(text);
  });
  codeRow->addWidget(_code, 1);
  _codeButton = new CodeButton;
  _codeButton->setCursor(Qt::PointingHandCursor);
  _codeButton->setStyleSheet(kLinkStyle);
  connect(_codeButton, &QPushButton::clicked, this, [this] { _onCodePressed(); });
  codeRow->addWidget(_codeButton);
  column->addLayout(codeRow);

  _login = new QPushButton(QStringLiteral("登录"));
  _login->setObjectName(QString::fromLatin1(app_style_names::kFilledButton));
  _login->setFixedHeight(kFieldHeight);
  _login->setCursor(Qt::PointingHandCursor);
  _loginRing = addRingBeforeButtonText(_login, 18, 36);
  connect(_login, &QPushButton::clicked, this, [this] { performLogin(); });
  column->addWidget(_login);

  // The row lies in a host without layout so that the shake can move it sideways.
  _agreementHost = new QWidget;
  _agreementRow = new QWidget(_agreementHost);
  auto* agreementLayout = new QHBoxLayout(_agreementRow);
  agreementLayout->setContentsMargins(0, 0, 0, 0);
  agreementLayout->setSpacing(4);
  _agreement = new QCheckBox;
  // clicked is not emitted by setChecked, so _rebuild can set the box without calling setAgreed
  // again.
  connect(_agreement, &QCheckBox::clicked, this, [this](bool checked) {
    if (_controller) _controller->setAgreed(checked);
  });
  agreementLayout->addWidget(_agreement);
  auto* agreementText = new QLabel(QStringLiteral("已阅读并同意墨岚册-DErez"));
  agreementText->setStyleSheet(QStringLiteral("font-size: 12px; color: rgba(255,255,255,128);"));
  agreementLayout->addWidget(agreementText);
  auto* agreementLink = new QPushButton(QStringLiteral("《用户协议》"));
  agreementLink->setCursor(Qt::PointingHandCursor);
  agreementLink->setStyleSheet(kLinkStyle + QStringLiteral("QPushButton { font-size: 12px; }"));
  connect(agreementLink, &QPushButton::clicked, this, [this] {
    if (_actions.openAgreement) _actions.openAgreement();
  });
  agreementLayout->addWidget(agreementLink);
  agreementLayout->addStretch(1);
  // A host without layout takes no size from its child, so its height and the row's size are set
  // by hand here. The row gets the form's full width.
  _agreementHost->setFixedHeight(_agreementRow->sizeHint().height());
  _agreementRow->resize(kWidth, _agreementRow->sizeHint().height());
  column->addWidget(_agreementHost);

  _shakeAnimation = new QVariantAnimation(this);
  _shakeAnimation->setStartValue(0.0);
  _shakeAnimation->setEndValue(1.0);
  _shakeAnimation->setDuration(kShakeMs);
  connect(_shakeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& t) {
    _agreementRow->move(static_cast<int>(std::lround(shakeOffset(t.toDouble()))), 0);
  });
  // finished comes only when the animation runs to its end, not from the stop() in _shake; that
  // restart begins at offset 0 anyway.
  connect(_shakeAnimation, &QVariantAnimation::finished, this, [this] { _agreementRow->move(0, 0); });

  // Connected after the widgets exist, because _rebuild touches nearly all of them. The direct
  // call below fills the form with the state the controller already has, without waiting for a
  // change.
  connect(&controller, &LoginController::changed, this, &LoginForm::_rebuild);
  connect(&controller, &LoginController::codeFocusRequested, this, [this] { _code->setFocus(); });
  connect(&controller, &LoginController::agreementShakeRequested, this, &LoginForm::_shake);
  _rebuild();
  _mobile->setFocus();
}

// Takes the login type, not an index: tab(1) is the first tab. A type without a tab gives nullptr,
// since value() answers out-of-range indexes with a default.
QPushButton* LoginForm::tab(int loginType) const { return _tabs.value(loginType - 1); }

bool LoginForm::isShaking() const { return _shakeAnimation->state() == QAbstractAnimation::Running; }

// Four full swings of 10 pixels either way, starting and ending at 0. At t = 1/16 the sine's
// argument is π/2 and the shift is 10; at t = 1/8 the row is back in the middle.
double LoginForm::shakeOffset(double t) { return 10 * std::sin(8 * std::numbers::pi * t); }

void LoginForm::_shake() {
  ++_shakeCount;
  _shakeAnimation->stop();  // a second press starts the swing over
  _shakeAnimation->start();
}

QCoro::Task<> LoginForm::performLogin() {
  QPointer<LoginForm> self(this);
  QPointer<LoginController> controller = _controller;
  // The disabled login button does not cover the Enter key, which calls this method directly, so a
  // second sign-in has to be stopped here.
  if (!controller || controller->loggingIn()) co_return;
  // Copied into the coroutine before the wait: entering the app may delete the form and _actions
  // with it while the function is still running.
  const std::function<void()> enterApp = _actions.enterApp;
  QCoro::Task<bool> signingIn = controller->login();
  const bool signedIn = co_await std::move(signingIn);
  if (signedIn && self && enterApp) enterApp();
}

// Without consent it asks first, and goes on to request the code only on a yes; if no askAgreement
// was given, the press does nothing. After the first wait it uses only the local guarded
// controller and no member, so the form may be gone by then.
QCoro::Task<> LoginForm::_onCodePressed() {
  QPointer<LoginController> controller = _controller;
  if (!controller) co_return;
  if (!controller->agreed()) {
    if (!_actions.askAgreement) co_return;
    QCoro::Task<bool> asking = _actions.askAgreement();
    const bool agreed = co_await std::move(asking);
    if (!agreed || !controller) co_return;
  }
  QCoro::Task<> requesting = controller->getValidateCode();
  co_await std::move(requesting);
}

// A line edit passes Enter on to its parent, so the key signs in from the number and code fields
// as well. Key_Return is the main key, Key_Enter the one on the keypad.
void LoginForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    performLogin();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Uses _controller without a test; _rebuild calls it after making its own.
void LoginForm::_rebuildPrefixItems() {
  std::vector<MenuEntry> entries;
  for (const MobileNumPrefix& prefix : _controller->prefixList()) {
    MenuItem item;
    item.text = QStringLiteral("+%1（%2）").arg(prefix.prefix, prefix.name);
    item.selected = prefix.prefix == _controller->currentPrefix();
    const QString code = prefix.prefix;
    // The entry keeps its own guarded pointer and a copy of the code, so it depends neither on the
    // form nor on the list being looped over.
    item.onPressed = [controller = _controller, code] {
      if (controller) controller->setCurrentPrefix(code);
    };
    entries.push_back(std::move(item));
  }
  _prefixButton->setItems(std::move(entries));
}

void LoginForm::_rebuild() {
  if (!_controller) return;
  const LoginController& state = *_controller;
  for (qsizetype i = 0; i < _tabs.size(); ++i) {
    const bool active = state.loginType() == i + 1;
    _tabs[i]->setStyleSheet(active ? QStringLiteral("QPushButton { color: #FFFFFF; font-size: 18px; border: none; }")
                                   : QStringLiteral("QPushButton { color: rgba(255,255,255,102); font-size: 18px; border: none; }"));
    QWidget* bar = _tabBars[i];
    const int target = active ? kTabBarWidth : 0;
    // The last target is remembered on the bar itself. _rebuild runs on every change of state, and
    // without this test a countdown tick or a typed digit would start the bar's animation anew.
    const QVariant previous = bar->property("targetWidth");
    if (previous.isValid() && previous.toInt() == target) continue;
    bar->setProperty("targetWidth", target);
    if (!previous.isValid()) {  // the form opens with the bar in place
      bar->setFixedWidth(target);
      continue;
    }
    auto* grow = new QVariantAnimation(bar);
    // setFixedWidth sets the minimum and maximum alike, so maximumWidth() is the width the bar has
    // now, and a bar caught halfway starts from there.
    grow->setStartValue(bar->maximumWidth());
    grow->setEndValue(target);
    grow->setDuration(kTabBarMs);
    connect(grow, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& width) { bar->setFixedWidth(width.toInt()); });
    grow->start(QAbstractAnimation::DeleteWhenStopped);
  }
  _prefixFace->setText(QStringLiteral("+%1 ⌄").arg(state.currentPrefix()));
  _rebuildPrefixItems();
  syncText(_mobile, state.mobileNumber());
  syncText(_code, state.code());
  // Sending is tested before the countdown, so it wins if both hold.
  if (state.codeSending()) {
    _codeButton->setText(codeSendingText());
  } else if (state.countingDown()) {
    _codeButton->setText(codeCountdownText(state.countdownSeconds()));
  } else {
    _codeButton->setText(codeRequestText());
  }
  _login->setEnabled(!state.loggingIn());
  _loginRing->setVisible(state.loggingIn());
  _agreement->setChecked(state.agreed());
}
