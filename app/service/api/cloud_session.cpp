#include "service/api/cloud_session.h"

CloudSession::~CloudSession() = default;
