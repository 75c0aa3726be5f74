// The server manager's seams on the real machine and cloud: the network interfaces (with the development
// address of VEXILO_PICK_ADDRESS in their place when it is set), the system configuration and the ping.
#pragma once

#include "app_export.h"
#include "server/server.h"
#include "service/api/cloud_service_context.h"

APP_EXPORT ServerNetworkSeams systemServerSeams(CloudServiceContext cloud, std::function<void(QString)> showWarning);
// The machine's addresses without loopback and link-local ones.
APP_EXPORT std::optional<QStringList> listInterfaceAddresses();
