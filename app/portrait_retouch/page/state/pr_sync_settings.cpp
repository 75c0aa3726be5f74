/*
 * Builds the adjustments a photo ends up with after a sync. prMergeState copies the target state,
 * walks the adjustment field table once and overwrites the fields whose group flag is on.
 * PrSyncSettings::copies turns a field's module, and for crop fields also its name, into that
 * flag, while sourceFieldOf picks the source field that supplies the value. Neither input state is
 * modified.
 */
#include "portrait_retouch/page/state/pr_sync_settings.h"

#include <cstring>
#include <memory>
#include <stdexcept>

#include "portrait_retouch/data/pr_adjust_field_table.h"

namespace {

// These names split PrModule::Crop between two flags; copies() counts every other field of that
// module under crop.
bool isRotateFlipField(const char* name) {
  return std::strcmp(name, "cropFlipH") == 0 || std::strcmp(name, "cropFlipV") == 0 ||
         std::strcmp(name, "cropRotation90") == 0;
}

// Returns a reference into the table itself, because sourceFieldOf compares fields by address. An
// unknown name throws, so renaming one of the four degrees in the table shows up at the first
// merge that copies a field.
const PrFieldInfo& fieldNamed(const char* name) {
  for (const PrFieldInfo& field : prAdjustFields()) {
    if (std::strcmp(field.name, name) == 0) return field;
  }
  throw std::logic_error(name);
}

// The field whose source value a field receives.
const PrFieldInfo& sourceFieldOf(const PrFieldInfo& field) {
  static const PrFieldInfo& flawBody = fieldNamed("flawRemovalBodyDegree");
  static const PrFieldInfo& flaw = fieldNamed("flawRemovalDegree");
  static const PrFieldInfo& retouchBody = fieldNamed("retouchBodyDegree");
  static const PrFieldInfo& retouch = fieldNamed("retouchDegree");
  if (&field == &flawBody) return flaw;
  if (&field == &retouchBody) return retouch;
  return field;
}

}  // namespace

bool PrSyncSettings::hasAny() const {
  return skin || face || hair || retouchDetail || body || whiteBalance || tone || curve || hsl || colorEditor ||
         colorGrading || colorDetail || grain || lens || calibration || crop || rotateFlip;
}

void PrSyncSettings::setAllPortrait(bool on) { skin = face = hair = retouchDetail = body = on; }

void PrSyncSettings::setAllColor(bool on) {
  whiteBalance = tone = curve = hsl = colorEditor = colorGrading = colorDetail = grain = lens = calibration = on;
}

void PrSyncSettings::setAllCrop(bool on) { crop = rotateFlip = on; }

bool PrSyncSettings::copies(const char* fieldName, PrModule module) const {
  switch (module) {
    case PrModule::Skin: return skin;
    case PrModule::Face: return face;
    case PrModule::RetouchDetail: return retouchDetail;
    case PrModule::Body: return body;
    case PrModule::Hair: return hair;
    case PrModule::WhiteBalance: return whiteBalance;
    case PrModule::Tone: return tone;
    case PrModule::ParametricCurve:
    case PrModule::PointCurves: return curve;
    case PrModule::Hsl: return hsl;
    case PrModule::ColorGrading: return colorGrading;
    case PrModule::ColorEditor: return colorEditor;
    case PrModule::Detail: return colorDetail;
    case PrModule::Grain: return grain;
    case PrModule::Lens: return lens;
    case PrModule::Calibration: return calibration;
    case PrModule::Crop: return isRotateFlipField(fieldName) ? rotateFlip : crop;
  }
  return false;
}

PrAdjustStatePtr prMergeState(const PrAdjustState& source, const PrAdjustState& target, const PrSyncSettings& settings) {
  // Starting from the target keeps every field whose flag is off; with all flags off the result is
  // a plain copy of it.
  auto merged = std::make_shared<PrAdjustState>(target);
  for (const PrFieldInfo& field : prAdjustFields()) {
    if (settings.copies(field.name, field.module)) prCopyFieldValue(*merged, field, source, sourceFieldOf(field));
  }
  return merged;
}
