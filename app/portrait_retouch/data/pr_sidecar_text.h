// The text of a photo's sidecar: an XMP packet whose one rdf:Description carries every field of the state
// as a "vexilo:" attribute, in four groups (doubles, flags, point lists, integers).
#pragma once

#include <QByteArray>
#include <QString>

#include "app_export.h"
#include "portrait_retouch/data/pr_adjust_state.h"

APP_EXPORT QByteArray prSidecarText(const PrAdjustState& state);
// Reads the attributes without reading XML: a field missing from the text keeps its initial value, one
// whose value does not read gets 0, 0.0 or false. The body skin degrees follow the face ones.
APP_EXPORT PrAdjustStatePtr prParseSidecarText(const QString& text);
// Bytes that are not UTF-8 give the initial state.
APP_EXPORT PrAdjustStatePtr prParseSidecarBytes(const QByteArray& bytes);
