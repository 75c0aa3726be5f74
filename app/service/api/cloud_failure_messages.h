// The two-line texts (headline, line break, advice) of the client's local failures: HTTP statuses other
// than 200, and connections that failed twice.
#pragma once

#include <QNetworkReply>
#include <QString>

#include <optional>

#include "app_export.h"
#include "service/api/cloud_http_transport.h"

// An answer without status, or with 408, 504 or 599.
APP_EXPORT bool isCloudConnectionFailure(const CloudHttpAnswer& answer);
// The text of an HTTP status that is no connection failure.
APP_EXPORT QString cloudHttpFailureMessage(int status);
// The text of a connection failure: 408/504/599, else the platform's classification, else the first row
// whose words the lower-cased description contains.
APP_EXPORT QString cloudConnectionFailureMessage(const CloudHttpAnswer& answer);
APP_EXPORT QString cloudConnectionFailureMessage(CloudConnectionFailureKind kind);
// The row whose words a failure description contains, in any letter case.
APP_EXPORT CloudConnectionFailureKind cloudConnectionFailureKindFromText(const QString& description);
// The row of a Qt network error; none for errors Qt does not classify (their description decides).
APP_EXPORT std::optional<CloudConnectionFailureKind> cloudConnectionFailureKindFromNetworkError(
    QNetworkReply::NetworkError error);
