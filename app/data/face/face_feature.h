// The stored layout of a face embedding: consecutive little-endian IEEE-754 single-precision values, 4 bytes
// each, in vector order, with no header.
#pragma once

#include <QByteArray>

#include <span>
#include <vector>

#include "app_export.h"

APP_EXPORT QByteArray encodeFaceFeature(std::span<const float> values);
// Trailing bytes that do not make a whole value are ignored.
APP_EXPORT std::vector<float> decodeFaceFeature(const QByteArray& blob);
