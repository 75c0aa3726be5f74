// The name offered for a new person: "人物" and one more than the largest number already used that way.
#pragma once

#include <QString>

#include <vector>

#include "app_export.h"
#include "face_cluster/data/fc_cluster_model.h"

// Reads the first "人物<digits>" anywhere in each confirmed person's name (digits too large to read count as
// 0); isolated clusters and unnamed persons are not looked at.
APP_EXPORT QString nextFcDefaultClusterName(const std::vector<ClusterModel>& clusters);
