#include "utils/view_util.h"

ViewUtil::~ViewUtil() = default;
