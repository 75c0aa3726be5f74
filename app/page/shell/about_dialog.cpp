/*
 * Lays out the about box in two rows, logo with name and version above, document links and the
 * update button below, and opens it in a CommonDialog. The links and the button read _deps when
 * clicked, so the widget keeps its own copy for as long as it lives.
 */
#include "page/shell/about_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/app_storage.h"
#include "page/component/common/common_dialog.h"
#include "page/shell/help_document.h"
#include "page/shell/shell_widgets.h"
#include "utils/app_key_value_store.h"

namespace {

const QString kLargeBold = QStringLiteral("font-size: 24px; font-weight: 700;");

}  // namespace

AboutUsDialog::AboutUsDialog(AboutDialogDeps deps, QWidget* parent) : QWidget(parent), _deps(std::move(deps)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(35, 35, 35, 35);
  column->setSpacing(40);

  auto* first = new QHBoxLayout;
  first->setSpacing(16);
  auto* logo = new QLabel;
  logo->setFixedWidth(90);
  // Without a logo image the label stays empty but keeps its 90 pixels, so the name does not
  // shift.
  if (const QPixmap image = shell_widgets::appLogo(90); !image.isNull()) logo->setPixmap(image);
  first->addWidget(logo);
  first->addWidget(shell_widgets::textLabel(QStringLiteral("墨岚册-DErez"), kLargeBold));
  first->addWidget(shell_widgets::divider(true));
  const std::optional<QString> versionName =
      appStorage().readString(QString::fromLatin1(app_storage_keys::kVersionName));
  // A version that was never stored shows as an empty label. It is read once, when the widget is
  // built.
  _version = shell_widgets::textLabel(versionName.value_or(QString()), kLargeBold);
  first->addWidget(_version);
  first->addStretch(1);
  column->addLayout(first);

  auto* second = new QHBoxLayout;
  second->setSpacing(20);
  _agreement = _link(QStringLiteral("用户协议"), QString::fromLatin1(kUserAgreementDocId));
  _privacy = _link(QStringLiteral("隐私协议"), QString::fromLatin1(kPrivacyPolicyDocId));
  second->addWidget(_agreement);
  second->addWidget(shell_widgets::divider(true));
  second->addWidget(_privacy);
  second->addWidget(shell_widgets::divider(true));
  _checkUpdate = shell_widgets::dialogButton(QStringLiteral("检查更新"), true);
  _checkUpdate->setFixedHeight(36);
  connect(_checkUpdate, &QPushButton::clicked, this, [this] {
    if (_deps.checkVersion) _deps.checkVersion();
  });
  second->addWidget(_checkUpdate, 1);
  column->addLayout(second);
}

// Both document links come from here and differ only in text and document. The id is captured by
// value because the reference ends with this call, long before a click.
QPushButton* AboutUsDialog::_link(const QString& text, const QString& docId) {
  auto* link = new QPushButton(text);
  link->setFlat(true);
  link->setCursor(Qt::PointingHandCursor);
  link->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,200); border: none; background: transparent; }"
                                     "QPushButton:hover { color: #FFFFFF; }"));
  connect(link, &QPushButton::clicked, this, [this, docId] { openHelpDocument(this, _deps.cloud, docId); });
  return link;
}

// The content is built before the wait and passed by unique_ptr to the dialog, which is in turn
// handed to showCommonDialog, so nothing is left to free here. The task ends when
// showCommonDialog's does.
QCoro::Task<> showAboutDialog(QWidget* context, AboutDialogDeps deps) {
  CommonDialogOptions options;
  options.width = AboutUsDialog::kWidth;
  options.height = AboutUsDialog::kHeight;
  // The content brings its own title row, so the header is off while the close button stays.
  options.showHeader = false;
  options.showClose = true;
  auto dialog = std::make_unique<CommonDialog>(std::move(options), std::make_unique<AboutUsDialog>(std::move(deps)));
  co_await showCommonDialog(context, std::move(dialog));
}
