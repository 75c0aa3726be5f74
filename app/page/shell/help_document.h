// Opening a help document ("0001" the user agreement, "0002" the privacy policy) from a link.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "service/api/cloud_service_context.h"

inline constexpr char kUserAgreementDocId[] = "0001";
inline constexpr char kPrivacyPolicyDocId[] = "0002";

// Opens the document in the browser, or warns over `context` when it has no link. A load of the links
// that failed is logged: a link has nobody to pass it on to.
APP_EXPORT QCoro::Task<> openHelpDocument(QPointer<QWidget> context, CloudServiceContext cloud, QString docId);
