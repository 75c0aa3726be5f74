/*
 * Forwards the pack check and the wait to the manager given at construction, caching neither
 * answer.
 */
#include "optimal_group_photo/service/ogp_model_pack_gate.h"

#include "service/native/model_init_manager.h"

bool OgpModelInitPackGate::isPackLoaded(const QString& packName) const { return _models->isPackLoaded(packName); }

QCoro::Task<> OgpModelInitPackGate::waitPackReady(QString packName) { return _models->waitPackReady(packName); }
