// The producer name an ONNX model file carries, read from the head of the file without loading the model.
// The contract stand-ins that tools/test_models writes (and that the local model host serves when a studio
// supplies no model of its own) are all stamped with the producer kContractStandInProducer.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

#include "app_export.h"

inline constexpr char kContractStandInProducer[] = "vexilo_tests";

// The producer name of a serialised ONNX model whose first bytes are `head`; none when the head holds no
// producer name before the graph, or is no model.
APP_EXPORT std::optional<QString> onnxProducerNameInHead(QByteArrayView head);
// The same for a file: none when it cannot be read.
APP_EXPORT std::optional<QString> onnxProducerNameOfFile(const QString& path);
// Whether the file is one of the generated contract stand-ins.
APP_EXPORT bool isContractStandInModelFile(const QString& path);
