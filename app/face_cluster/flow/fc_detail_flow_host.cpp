#include "face_cluster/flow/fc_detail_flow_host.h"

bool fcModelsReady(const FcDetailFlowHost& host, FcFlowPage& page) {
  if (host.enginesInitialized()) return true;
  page.warn(QStringLiteral("模型尚未初始化，请稍后再试"));
  return false;
}
