#include "constants/package_info.h"

// The build defines both (app/CMakeLists.txt); these fall-backs only keep a stray build compiling.
#ifndef VEXILO_VERSION_NAME
#define VEXILO_VERSION_NAME "0.0.0"
#endif
#ifndef VEXILO_BUILD_NUMBER
#define VEXILO_BUILD_NUMBER 0
#endif

PackageInfo packageInfo() { return {QStringLiteral(VEXILO_VERSION_NAME), VEXILO_BUILD_NUMBER}; }
