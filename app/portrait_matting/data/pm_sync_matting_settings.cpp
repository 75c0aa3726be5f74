/*
 * Each switch copies its own group of fields and leaves the others on the target alone.
 */
#include "portrait_matting/data/pm_sync_matting_settings.h"

#include "portrait_matting/data/pm_project.h"
#include "portrait_matting/data/pm_subject_layout.h"

void pmCopySyncedSettings(const PmImage& source, PmImage& target, const PmSyncMattingSettings& settings) {
  if (settings.syncBackground) target.backgroundIndex = source.backgroundIndex;
  if (settings.syncEdgeAdjust) {
    target.edgeAdjust = source.edgeAdjust;
    // The preview is marked gone even when both adjustments were already equal.
    target.hasPreview = false;
    target.previewEdgeAdjust = 0;
  }
  if (settings.syncSubjectLayout) {
    // Limiting happens on the way over: a source scale of 9 arrives as 4, while the source keeps
    // its 9.
    const PortraitMattingSubjectLayout layout = PortraitMattingSubjectLayout::of(source).clamped();
    target.subjectOffsetX = layout.offset.x();
    target.subjectOffsetY = layout.offset.y();
    target.subjectScale = layout.scale;
  }
  if (settings.syncIdPhotoCrop) {
    target.idPhotoCropEnabled = source.idPhotoCropEnabled;
    target.idPhotoSpecId = source.idPhotoSpecId;
  }
}
