/*
 * Builds two login dialogs as coroutines: one asks for consent to the agreement, the other lets
 * the user pick an account. Each makes a body widget, hands it to a CommonDialog and suspends
 * until that dialog has a result. A button or card inside the body supplies the answer through
 * DialogRoute::finishOf, as a bool or an account id. The coroutine then turns the answer into its
 * return value, with false or no account when there is none.
 */
#include "page/login/login_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "page/component/common/cloud_thumbnail_image.h"
#include "page/component/common/common_dialog.h"
#include "page/shell/shell_widgets.h"
#include "utils/cloud_image_disk_cache.h"
#include "utils/common_util.h"

namespace {

constexpr char kLoginAccentGreen[] = "#00E64B";

// A card that answers the dialog with its account when clicked.
class AccountCard final : public QFrame {
 public:
  AccountCard(const PhotogSimple& account, QNetworkAccessManager* network) : _id(account.id) {
    setObjectName(QStringLiteral("accountCard"));
    setAttribute(Qt::WA_StyledBackground);
    // Has Qt repaint the card when the pointer enters or leaves, so that the :hover background
    // shows.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("#accountCard { background: rgba(255,255,255,10); border-radius: 8px; }"
                                 "#accountCard:hover { background: rgba(255,255,255,26); }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    // Without a network manager the card is built with no avatar.
    if (network != nullptr) {
      CloudThumbnailOptions options;
      options.thumbnailWidth = 50;
      options.width = 50;
      options.height = 50;
      // Half of the 50-pixel side, which makes the avatar a circle.
      options.cornerRadius = 25;
      row->addWidget(new CloudThumbnailImage(account.avatar, options, *network, CloudImageDiskCache::instance()));
    }
    auto* texts = new QVBoxLayout;
    auto* nickname = new QLabel;
    nickname->setObjectName(QStringLiteral("accountNickname"));
    // A nickname containing markup is shown literally instead of being interpreted.
    nickname->setTextFormat(Qt::PlainText);
    nickname->setText(account.nickname);
    // Ignoring the text's width lets the layout make the label narrower than a long nickname;
    // otherwise the name would widen the card instead of being cut.
    nickname->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _nickname = account.nickname;
    _nicknameLabel = nickname;
    texts->addWidget(nickname);
    if (const std::optional<QString> mobile = accountCardMobileText(account.mobileNum))
      texts->addWidget(shell_widgets::textLabel(*mobile, QStringLiteral("color: rgba(255,255,255,128); font-size: 12px;")));
    row->addLayout(texts, 1);
    row->addWidget(shell_widgets::textLabel(QStringLiteral("›"), QStringLiteral("font-size: 20px;")));
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Releasing the button outside the card cancels the choice. The answer is the id alone, which
    // the dialog function looks up in its list.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      DialogRoute::finishOf(this, QVariant::fromValue(_id));
  }
  // Cuts from the stored full nickname, not from the label's text, which may already be shortened,
  // so a card that grows again gets its letters back.
  void resizeEvent(QResizeEvent* event) override {
    QFrame::resizeEvent(event);
    // Cut a long nickname with an ellipsis.
    _nicknameLabel->setText(_nicknameLabel->fontMetrics().elidedText(_nickname, Qt::ElideRight, _nicknameLabel->width()));
  }

 private:
  qint64 _id;
  QString _nickname;
  QLabel* _nicknameLabel = nullptr;
};

}  // namespace

std::optional<QString> accountCardMobileText(const std::optional<QString>& mobileNum) {
  // A missing or empty number yields none, and the card then has no mobile line.
  if (!mobileNum || mobileNum->isEmpty()) return std::nullopt;
  return CommonUtil::formatStarMobile(*mobileNum);
}

QCoro::Task<bool> showAgreementDialog(QWidget* context, std::function<void()> onAgree, std::function<void()> openAgreement) {
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(20, 16, 20, 20);
  column->setSpacing(16);
  auto* text = new QLabel(QStringLiteral("为了更好地保障您的合法权益，请仔细阅读并同意以下协议<a href=\"#\" style=\"color:%1; "
                                         "text-decoration:none;\">《用户协议》</a>")
                              .arg(QLatin1String(kLoginAccentGreen)));
  text->setWordWrap(true);
  text->setTextFormat(Qt::RichText);
  // Following the link does not finish the dialog, so the user can still agree after reading.
  QObject::connect(text, &QLabel::linkActivated, text, [openAgreement](const QString&) {
    if (openAgreement) openAgreement();
  });
  column->addWidget(text);
  QPushButton* agree = shell_widgets::dialogButton(QStringLiteral("同意并继续"), true);
  column->addWidget(agree);
  // The callback runs before the dialog is answered, so its work is under way or done by the time
  // the awaiting caller resumes. An empty callback is skipped.
  QObject::connect(agree, &QPushButton::clicked, agree, [agree, onAgree] {
    if (onAgree) onAgree();
    DialogRoute::finishOf(agree, true);
  });

  CommonDialogOptions options;
  options.width = 340;
  options.height = 300;
  options.title = QStringLiteral("用户协议");
  options.draggable = true;
  auto dialog = std::make_unique<CommonDialog>(std::move(options), std::move(body));
  const DialogResult result = co_await showCommonDialog(context, std::move(dialog));
  // No result counts as not agreed, the same as false.
  co_return result && result->toBool();
}

// The accounts are taken by value so that the coroutine holds its own list while suspended; the
// lookup after the dialog depends on it.
QCoro::Task<std::optional<PhotogSimple>> showSelectPhotogAccountDialog(QWidget* context, QList<PhotogSimple> accounts,
                                                                       QNetworkAccessManager* network) {
  auto list = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(list.get());
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(15);
  for (const PhotogSimple& account : accounts) column->addWidget(new AccountCard(account, network));
  // Takes up the spare height, so a short list stays at the top.
  column->addStretch(1);
  auto scroll = std::make_unique<QScrollArea>();
  // Makes the list follow the viewport's width, which in turn gives the cards the width their
  // nicknames are cut to.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The scroll area takes ownership of its widget, so the unique_ptr has to let go or the list
  // would be deleted twice.
  scroll->setWidget(list.release());

  CommonDialogOptions options;
  options.width = 400;
  options.height = 500;
  options.title = QStringLiteral("选择要登录的主账号");
  options.draggable = true;
  options.expand = true;
  auto dialog = std::make_unique<CommonDialog>(std::move(options), std::move(scroll));
  const DialogResult result = co_await showCommonDialog(context, std::move(dialog));
  if (!result || !result->canConvert<qint64>()) co_return std::nullopt;
  const qint64 chosen = result->toLongLong();
  // Maps the id back to its account. The first match wins, and an id not in the list gives no
  // account.
  for (const PhotogSimple& account : accounts) {
    if (account.id == chosen) co_return account;
  }
  co_return std::nullopt;
}
