// Edits of a template's SVG text before it is drawn: the export removes the slot elements, the preview
// hides those of filled slots. Both serialise through pugixml, which keeps no DOCTYPE, so the rasteriser
// never sees an entity declaration.
#pragma once

#include <QSet>
#include <QString>

#include <expected>

#include "app_export.h"

struct JigsawSlotRemoval {
  QString svgText;  // serialised, any XML declaration cut off before "<svg"
  int removed = 0;
  QString rootName;
};

// Removes every element whose id starts with "slot-" (case-sensitive), at any depth, with its subtree.
APP_EXPORT std::expected<JigsawSlotRemoval, QString> removeSvgSlotElements(const QString& svgText);

// Hides (fill "none", opacity "0") the shapes, images, groups and uses keyed by a filled slot: the key is
// the "slot-N" its clip-path attribute names, else its own "slot-" id. A keyed element whose slot is empty
// loses its opacity attribute.
APP_EXPORT std::expected<QString, QString> hideFilledSvgSlots(const QString& svgText, const QSet<QString>& filledKeys);

// The text as the rasteriser gets it: parsed and serialised again without DOCTYPE or XML declaration. The
// parser expands no entity a DOCTYPE declares and reads nothing outside the text: a reference to one stays
// as its literal characters, escaped.
APP_EXPORT std::expected<QString, QString> svgTextForRendering(const QString& svgText);
