// The two dialogs of the sign-in page: the agreement that a code request without consent asks for, and
// the choice of an account when a staff member works for several.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "app_export.h"
#include "entity/photog_simple.h"

class QNetworkAccessManager;

// "同意并继续" sets the agreement (`onAgree`) and answers true; any other way out answers false.
APP_EXPORT QCoro::Task<bool> showAgreementDialog(QWidget* context, std::function<void()> onAgree,
                                                 std::function<void()> openAgreement);

// One card per account in the given order; a click answers with that account, any other way out with none.
// Avatars load through `network` when given.
APP_EXPORT QCoro::Task<std::optional<PhotogSimple>> showSelectPhotogAccountDialog(QWidget* context,
                                                                                  QList<PhotogSimple> accounts,
                                                                                  QNetworkAccessManager* network);

// The masked mobile number under a card: none without a number.
APP_EXPORT std::optional<QString> accountCardMobileText(const std::optional<QString>& mobileNum);
