// Progress of a long service call: a fraction 0..1 and a text for the user.
#pragma once

#include <QString>

#include <functional>

using OgpProgressCallback = std::function<void(double fraction, const QString& text)>;
