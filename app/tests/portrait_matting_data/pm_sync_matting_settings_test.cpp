// The copy of chosen settings from one photo onto another: only the chosen groups move, the scale is kept in
// its limits, and a copied edge adjustment marks the cached preview as gone.
#include <gtest/gtest.h>

#include "portrait_matting/data/pm_project.h"
#include "portrait_matting/data/pm_sync_matting_settings.h"

namespace {

// Copies groups of settings from one photo record to another and compares the whole target with
// the record expected. Source and target differ in every group of settings, so a group copied by
// mistake or left out shows up. Comparing complete records also proves that id and path stay the
// target's own.
PmImage sourcePhoto() {
  return PmImage{.id = 1, .projectId = 7, .path = QStringLiteral("/shots/a.jpg"), .backgroundIndex = 5,
                 .edgeAdjust = 0.4, .subjectOffsetX = 12, .subjectOffsetY = -3, .subjectScale = 6.5,
                 .hasPreview = true, .previewEdgeAdjust = 0.4, .idPhotoCropEnabled = true,
                 .idPhotoSpecId = QStringLiteral("one_inch")};
}

PmImage targetPhoto() {
  return PmImage{.id = 2, .projectId = 7, .path = QStringLiteral("/shots/b.jpg"), .backgroundIndex = 1,
                 .edgeAdjust = -0.1, .subjectOffsetX = 0, .subjectOffsetY = 0, .subjectScale = 1,
                 .hasPreview = true, .previewEdgeAdjust = -0.1, .idPhotoCropEnabled = false,
                 .idPhotoSpecId = QString()};
}

TEST(PmSyncMattingSettings, OnlyTheChosenGroupsAreCopied) {
  const PmImage source = sourcePhoto();
  // Names the four switches once, so that each case below reads as a row of flags.
  const auto only = [](bool background, bool layout, bool edge, bool crop) {
    return PmSyncMattingSettings{.syncBackground = background, .syncSubjectLayout = layout,
                                 .syncEdgeAdjust = edge, .syncIdPhotoCrop = crop};
  };
  PmImage background = targetPhoto();
  background.backgroundIndex = 5;
  PmImage layout = targetPhoto();
  layout.subjectOffsetX = 12;
  layout.subjectOffsetY = -3;
  // The source's 6.5 is above the upper limit, so 4.0 arrives.
  layout.subjectScale = 4.0;  // kept in its limits
  PmImage edge = targetPhoto();
  edge.edgeAdjust = 0.4;
  // The cached preview was made with the target's old adjustment of -0.1 and no longer fits 0.4,
  // so the flag and the remembered adjustment are both cleared.
  edge.hasPreview = false;
  edge.previewEdgeAdjust = 0;
  PmImage crop = targetPhoto();
  crop.idPhotoCropEnabled = true;
  crop.idPhotoSpecId = QStringLiteral("one_inch");
  const struct {
    const char* name;
    PmSyncMattingSettings settings;
    PmImage expected;
  } cases[] = {
      {"background", only(true, false, false, false), background},
      {"layout", only(false, true, false, false), layout},
      {"edge", only(false, false, true, false), edge},
      {"crop", only(false, false, false, true), crop},
      {"nothing", only(false, false, false, false), targetPhoto()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh target per case keeps one case's copied settings out of the next.
    PmImage target = targetPhoto();
    pmCopySyncedSettings(source, target, c.settings);
    EXPECT_EQ(target, c.expected);
  }
  EXPECT_FALSE(only(false, false, false, false).any());
  EXPECT_TRUE(only(false, false, false, true).any());
  // A default-made value counts as a choice, unlike one with all four switches off.
  EXPECT_TRUE(PmSyncMattingSettings{}.any()) << "all four are chosen by default";
}

}  // namespace
