// Which of the machine's addresses a guest link names: its preferred global IPv6 address.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "app_export.h"

// IPv6, and in lower case neither "::1" nor beginning "fe80:", "fc" or "fd".
APP_EXPORT bool isGlobalUnicastIpv6ForQr(const QString& address);
// The first global address by plain text order; none when none passes or the listing failed (none).
APP_EXPORT std::optional<QString> pickPreferredGlobalIpv6(const std::optional<QStringList>& listed);
