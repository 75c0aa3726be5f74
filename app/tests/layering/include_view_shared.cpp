// The database, engine-client and service folders see the plain helpers beneath them, and neither the
// widgets, the app's controllers nor any tool. Each case includes a header its library may not see.
#include "data/sqlite_database.h"
#include "utils/app_paths.h"

#if defined(VEXILO_MISMATCH_services_include_widgets)
#include "page/component/common/app_style.h"
#elif defined(VEXILO_MISMATCH_services_include_controllers)
#include "controller/main_controller.h"
#elif defined(VEXILO_MISMATCH_services_include_a_tool)
#include "face_cluster/data/fc_sql.h"
#endif
