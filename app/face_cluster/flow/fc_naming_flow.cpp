/*
 * Keeps the host by reference, so the host must outlive the flow.
 */
#include "face_cluster/flow/fc_naming_flow.h"

FcNamingFlow::FcNamingFlow(FcDetailFlowHost& host, QObject* parent) : QObject(parent), _host(host) {}
