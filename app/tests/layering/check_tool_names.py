#!/usr/bin/env python3
"""Every class, struct and enum that a tool's headers declare at the top level carries the tool's prefix
(`FcProjectCard`, `GprAssistNamingExcelRow`), so two tools never declare one name. Face clustering keeps
the established names listed below, which no other tool uses, and the best group photo keeps the few names its
services are known by: every other name of a tool carries its prefix.

    check_tool_names.py APP_DIR      checks the tools' headers
    check_tool_names.py --self-test  checks the rule on a table of cases
"""

import re
import sys
from pathlib import Path

from check_app_layers import TOOL_PREFIXES

# Established names each tool keeps, as its records, repositories, services and screens are known by them.
KEPT_NAMES = {
    "face_cluster": {
        "AssistNamingDialog", "AutoNameIntroDialog", "ClusterItemWidget", "ClusterModel", "ClusterProgressDialog",
        "ClusterRepository", "ClusterSortOrder", "ClusterSortType", "ClusteredView", "EditableClusterNameWidget", "EditableSceneClusterNameWidget",
        "ExportProgressDialog", "FaceClusterPane", "FaceRepository", "ImageDetailSidebar", "ImageRepository",
        "ImageWithFaceAnnotationsWidget", "ImportTargetPersonDialog", "IsolatedClusterItemWidget",
        "ModelDownloadDialog", "OcrAutoNameProgressDialog", "PersonSelectorDialog", "Project", "ProjectRepository",
        "ReferenceAutoNameIntroDialog", "StartClusteringConfirmDialog", "TargetPersonAvatarWidget",
        "TargetPersonFaceModel", "TargetPersonImageInsertData", "TargetPersonImageModel",
        "TargetPersonImportProgressDialog", "TargetPersonListDialog", "TargetPersonModel", "TargetPersonRepository",
        "UnclusterView",
    },
    "group_photo_roster": {
        "EditableGprIdNameWidget",
    },
    "optimal_group_photo": {
        "AiInpaintCropContext", "AiInpaintGptQuality", "AiInpaintOutputTier", "AiInpaintPromptHistory",
        "OptimalGroupPhotoService",
    },
    "pick_photo": {
        "LocalPhoto", "PickGalleryPage", "PickListDisplayFlyoutBody", "PickedGalleryPage", "PickSlidePlayPage", "PhotoRemarkDialog", "PickPhotoController", "PickPhotoControllerDeps", "PickPhotoGridCell", "ExportPhotosDialog", "StarExportDialog", "StarExportExcelDialog", "StarExportTxtDialog", "RemotePickServerBody", "NonNegativeDecimalTextInputFormatter", "NonNegativeIntTextInputFormatter", "PickPhotoPage", "PickPhotoPageDeps", "PickPhotoTitleBar", "PickPhotoTitleBarDeps", "PickPhotoTitleBarHooks", "LocalTagInput", "PickRemoteTokenValidity", "PickServerBridge", "PickServerService", "RemoteDeliveryTokenRow", "RemotePickTokenRow",
    },
    "portrait_retouch": {"CropConfirmResult", "CropDisplayInfo"},
    "inpaint": {"InpaintService", "InpaintServiceState"},
    "photo_tools": {"WatermarkToolController", "WatermarkToolDeps", "WmNineGridAnchor", "BatchCompressToolController", "ImageToPdfToolController", "RawEmbeddedJpgToolController",
                    "BatchCompressDialog", "ImageToPdfDialog", "RawEmbeddedJpgDialog", "ExifViewerDialog",
                    "WatermarkToolDialog", "WatermarkToolPreview", "ToolsPane", "ImageSplitToolDialog"},
    "portrait_matting": {
        "IdPhotoCategory", "IdPhotoLayoutGeometry", "IdPhotoLayoutGridLimits", "IdPhotoLayoutJudgeResult",
        "IdPhotoLayoutOrientation", "IdPhotoLayoutPreviewItem", "IdPhotoLayoutSettings", "IdPhotoLayoutSettingsChanges", "IdPhotoPrintPaper",
        "IdPhotoSpecPickerField", "IdPhotoSpecService", "IdPhotoSpecsConfig", "PortraitMattingBackgroundPreset",
        "PortraitMattingCheckerboardPainter", "PortraitMattingService", "PortraitMattingSubjectLayout",
        "PortraitMattingSyncSettingsDialog",
    },
    "jigsaw": {
        "GridCell", "GridLayout", "ImageTransform", "SvgLayout", "SvgPhotoSlot", "SvgTemplate", "SvgTemplateGroups",
        "SvgTemplateService", "TemplatePresets", "TemplateType", "PsdLayout", "PsdPhotoSlot", "PsdTemplateMeta",
        "PsdTemplateSlotMeta", "PsdTemplateService",
    },
}

# A top-level declaration that defines a type: `class APP_EXPORT Name final : Base {`, `struct Name {`,
# `enum class Name : int {`, `using Name = ...;` (a forward declaration `class Name;` defines none).
DECLARATION = re.compile(r"^(?:class|struct|enum(?: class)?)\s+(?:APP_EXPORT\s+)?([A-Za-z_]\w*)(?![\w\s]*;)"
                         r"|^using\s+([A-Za-z_]\w*)\s*=")


def declared_types(text):
    """(line number, name) of every type a header declares at the top level (at the line's start)."""
    for number, line in enumerate(text.splitlines(), start=1):
        match = DECLARATION.match(line)
        if match:
            yield number, match.group(1) or match.group(2)


def badly_named(tool_folder, name):
    prefix = TOOL_PREFIXES[tool_folder]
    return not name.startswith(prefix) and name not in KEPT_NAMES.get(tool_folder, set())


def failures(app_dir):
    found = []
    for folder, prefix in TOOL_PREFIXES.items():
        for header in sorted((app_dir / folder).rglob("*.h")):
            for number, name in declared_types(header.read_text(encoding="utf-8")):
                if badly_named(folder, name):
                    relative = header.relative_to(app_dir).as_posix()
                    found.append(f"app/{relative}:{number}: {name} lacks the tool's prefix {prefix}")
    return found


# (tool folder, header text, the names that break the rule)
SELF_TEST_CASES = [
    ("face_cluster", "class APP_EXPORT FcProjectCard : public QWidget {\n", []),
    ("optimal_group_photo", "struct APP_EXPORT OgpFaceModel {\n", []),
    ("optimal_group_photo", "class APP_EXPORT ProjectRepository {\n", ["ProjectRepository"]),
    ("face_cluster", "class ProjectCard;\nstruct Photo;\n", []),
    ("face_cluster", "struct Photo {\n", ["Photo"]),
    ("face_cluster", "class APP_EXPORT PhotoGrid final : public QListView {\n", ["PhotoGrid"]),
    ("face_cluster", "enum class SortOrder { Name, Count };\n", ["SortOrder"]),
    ("face_cluster", "enum class FcSortOrder : int { Name };\nusing Ids = QList<qint64>;\n", ["Ids"]),
    ("face_cluster", "class ProjectRepository {\n", []),
    ("face_cluster", "  struct Nested {\n", []),
    ("group_photo_roster", "struct GprRow {\nstruct Project {\n", ["Project"]),
]


def self_test():
    failed = 0
    for folder, text, expected in SELF_TEST_CASES:
        got = [name for _, name in declared_types(text) if badly_named(folder, name)]
        if got != expected:
            failed += 1
            print(f"{folder}: {text!r}: expected {expected}, got {got}")
    return 1 if failed else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    found = failures(Path(sys.argv[1]))
    for failure in found:
        print(failure)
    sys.exit(1 if found else 0)
