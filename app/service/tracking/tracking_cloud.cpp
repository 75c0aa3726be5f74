#include "service/tracking/tracking_cloud.h"

TrackingCloud::~TrackingCloud() = default;
