#include "service/api/cloud_http_transport.h"

CloudHttpTransport::~CloudHttpTransport() = default;
