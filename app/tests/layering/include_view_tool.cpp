// A tool sees the shared folders and never another tool. Each case includes a header its library may not
// see.
#include "controller/main_controller.h"
#include "group_photo_roster/controller/gpr_assist_naming_excel_export.h"

#if defined(VEXILO_MISMATCH_tool_includes_another_tool)
#include "face_cluster/data/fc_sql.h"
#endif
