/*
 * Answers at once when the models are loaded; after a wait it touches only the page.
 */
#include "face_cluster/flow/fc_detail_flow_host.h"

QCoro::Task<bool> fcModelsLoaded(FcDetailFlowHost& host, FcFlowPage& page) {
  if (host.enginesInitialized()) co_return true;
  auto waiting = host.enginesLoaded();
  if (co_await waiting) co_return true;
  page.warn(QStringLiteral("模型尚未初始化，请稍后再试"));
  co_return false;
}
