// A face-clustering flow sees the tool's services and data and the shared folders, and neither the tool's
// controllers nor its pages. Each case includes a header its library may not see.
#include "face_cluster/flow/fc_flow_page.h"
#include "face_cluster/service/fc_event_names.h"
#include "page/component/common/app_style.h"

#if defined(VEXILO_MISMATCH_flow_includes_page)
#include "face_cluster/page/fc_detail_flow_page.h"
#elif defined(VEXILO_MISMATCH_flow_includes_controller)
#include "face_cluster/controller/fc_project_detail_controller.h"
#elif defined(VEXILO_MISMATCH_flow_includes_start_up)
#include "main/app_launcher.h"
#endif
