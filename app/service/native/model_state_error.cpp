#include "service/native/model_state_error.h"

ModelStateError::ModelStateError(const QString& message) : std::runtime_error(message.toStdString()) {}
