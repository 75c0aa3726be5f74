#!/usr/bin/env python3
"""The app's folders are layered: a folder includes only folders of its own layer or of a layer beneath it,
shared folders never include a tool's folder, and a tool never includes another tool. Inside a tool the same
holds for its own folders: data, then services, flows, controllers, previews, tools and pages, so no flow or controller
includes a page. Every quoted include
of an app folder ("<folder>/<file>.h") in app/ is checked; a violation is named with its file, line and the
rule it breaks.

    check_app_layers.py APP_DIR      checks the app's sources
    check_app_layers.py --self-test  checks the rules on a table of cases and the scan on a small tree
"""

import re
import sys
import tempfile
from pathlib import Path

# Lowest first.
LAYERS = [
    ("plain helpers and records", ["constants", "utils", "entity"]),
    ("database, engine client and services", ["data", "bridge_client", "service"]),
    ("shared widgets", ["page/component/common", "page/component/face", "page/component/icon_font",
                        "page/component/window", "page/component/project_card", "page/component/model_download",
                        "page/component/watermark"]),
    ("app controllers, pages and routes", ["controller", "page/home", "page/login", "page/shell", "page/splash",
                                           "page/super_resolution", "page/face_restoration", "page/eye_detection", "routes",
                                           "server"]),
    ("start-up", ["main"]),
]
START_UP = len(LAYERS) - 1

# A tool sits above every shared layer but start-up; start-up may include every tool.
TOOLS = {
    "face clustering": "face_cluster",
    "group photo roster": "group_photo_roster",
    "best group photo": "optimal_group_photo",
    "portrait retouch": "portrait_retouch",
    "client photo selection": "pick_photo",
    "photo tools": "photo_tools",
    "portrait matting": "portrait_matting",
    "jigsaw": "jigsaw",
    "smart pick": "smart_pick",
    "inpaint": "inpaint",
}
# The prefix of every type a tool's headers declare (check_tool_names.py).
TOOL_PREFIXES = {"face_cluster": "Fc", "group_photo_roster": "Gpr", "optimal_group_photo": "Ogp",
                 "pick_photo": "Pp", "portrait_retouch": "Pr",
                 "photo_tools": "Pt",
                 "portrait_matting": "Pm",
                 "jigsaw": "Jigsaw",
                 "smart_pick": "Sp",
                 "inpaint": "Ip"}
# A tool's own folders, lowest first.
TOOL_LAYERS = ["data", "service", "flow", "controller", "preview", "tools", "page"]

# The app's top folders: a quoted include that starts with one of these names an app folder.
APP_FOLDERS = {"constants", "utils", "entity", "data", "bridge_client", "service", "page", "controller", "routes",
               "server", "main", *TOOLS.values()}

# Includes that break a rule and stay for now: (file under app/, included path): reason.
ALLOWED = {}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp"}


def placed_folders():
    """Every known folder with where it stands: (kind, name, layer), kind "layer" or "tool"; a tool's layer
    indexes TOOL_LAYERS."""
    for index, (_, folders) in enumerate(LAYERS):
        for folder in folders:
            yield folder, ("layer", folder, index)
    for tool, folder in TOOLS.items():
        for index, own in enumerate(TOOL_LAYERS):
            yield f"{folder}/{own}", ("tool", tool, index)


def place(path):
    """Where the longest known folder holding `path` stands; None when no known folder holds it."""
    matches = [(len(folder), where) for folder, where in placed_folders() if path.startswith(folder + "/")]
    return max(matches, key=lambda match: match[0])[1] if matches else None


def describe(where):
    kind, name, layer = where
    if kind == "tool":
        return f"the {name} tool's {TOOL_LAYERS[layer]}"
    return f"{name} (layer {layer + 1}: {LAYERS[layer][0]})"


def broken_rule(source, included):
    """Why `source` may not include `included` (both relative to app/), or None when it may."""
    if included.split("/", 1)[0] not in APP_FOLDERS:
        return None
    here = place(source)
    if here is None:
        return f"{source} lies in no layer: place its folder in LAYERS or TOOLS"
    there = place(included)
    if there is None:
        return f"{included} lies in no layer: place its folder in LAYERS or TOOLS"
    if here[0] == "tool":
        if there[0] == "tool":
            if there[1] != here[1]:
                return f"a tool includes another tool: {describe(here)} includes {describe(there)}"
            if there[2] > here[2]:
                return f"a tool's lower folder includes a higher one: {describe(here)} includes {describe(there)}"
            return None
        if there[2] == START_UP:
            return f"a tool includes start-up: {describe(here)} includes {describe(there)}"
        return None
    if there[0] == "tool":
        if here[2] == START_UP:
            return None
        return f"shared code includes a tool: {describe(here)} includes {describe(there)}"
    if there[2] > here[2]:
        return f"a lower layer includes a higher one: {describe(here)} includes {describe(there)}"
    return None


def violations(app_dir):
    found = []
    for file in sorted(app_dir.rglob("*")):
        relative = file.relative_to(app_dir).as_posix()
        if file.suffix not in SOURCE_SUFFIXES or relative.split("/", 1)[0] not in APP_FOLDERS:
            continue
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            rule = broken_rule(relative, match.group(1))
            if rule:
                found.append((relative, number, match.group(1), rule))
    return found


def failures(app_dir, allowed):
    """The violations not in `allowed`, then the entries of `allowed` that no longer match one."""
    used = set()
    found = []
    for relative, number, included, rule in violations(app_dir):
        if (relative, included) in allowed:
            used.add((relative, included))
            continue
        found.append(f'app/{relative}:{number}: #include "{included}": {rule}')
    for stale in sorted(set(allowed) - used):
        found.append(f'allow-list entry no longer needed: {stale[0]} -> "{stale[1]}"')
    return found


# (file, included, the start of the broken rule or None)
SELF_TEST_CASES = [
    ("utils/a.cpp", "utils/b.h", None),
    ("utils/a.cpp", "entity/photog.h", None),
    ("constants/a.cpp", "utils/b.h", None),
    ("utils/a.cpp", "service/api/x.h", "a lower layer includes a higher one"),
    ("entity/a.cpp", "main/app_launcher.h", "a lower layer includes a higher one"),
    ("data/a.cpp", "bridge_client/x.h", None),
    ("service/api/a.h", "controller/login_controller.h", "a lower layer includes a higher one"),
    ("page/component/window/a.cpp", "page/component/common/x.h", None),
    ("page/component/common/a.cpp", "routes/app_router.h", "a lower layer includes a higher one"),
    ("page/component/window/a.cpp", "controller/main_controller.h", "a lower layer includes a higher one"),
    ("page/splash/a.cpp", "controller/x.h", None),
    ("routes/a.cpp", "main/x.h", "a lower layer includes a higher one"),
    ("main/a.cpp", "face_cluster/page/x.h", None),
    ("utils/a.h", "face_cluster/data/fc_sql.h", "shared code includes a tool"),
    ("data/a.cpp", "face_cluster/data/x.h", "shared code includes a tool"),
    ("page/component/common/a.cpp", "face_cluster/page/x.h", "shared code includes a tool"),
    ("page/component/face/a.cpp", "data/face/face_model.h", None),
    ("controller/a.cpp", "group_photo_roster/controller/x.h", "shared code includes a tool"),
    ("group_photo_roster/controller/a.cpp", "utils/xlsx_writer.h", None),
    ("group_photo_roster/controller/a.cpp", "group_photo_roster/controller/b.h", None),
    ("group_photo_roster/controller/a.cpp", "face_cluster/data/x.h", "a tool includes another tool"),
    ("group_photo_roster/controller/a.cpp", "main/x.h", "a tool includes start-up"),
    ("face_cluster/page/a.cpp", "face_cluster/controller/x.h", None),
    ("face_cluster/page/view/a.cpp", "face_cluster/data/x.h", None),
    ("face_cluster/controller/a.cpp", "face_cluster/flow/x.h", None),
    ("face_cluster/flow/a.cpp", "face_cluster/service/x.h", None),
    ("face_cluster/controller/a.cpp", "face_cluster/page/x.h", "a tool's lower folder includes a higher one"),
    ("face_cluster/flow/a.cpp", "face_cluster/page/component/x.h", "a tool's lower folder includes a higher one"),
    ("face_cluster/flow/a.cpp", "face_cluster/controller/x.h", "a tool's lower folder includes a higher one"),
    ("face_cluster/data/a.cpp", "face_cluster/service/x.h", "a tool's lower folder includes a higher one"),
    ("face_cluster/controller/a.cpp", "page/component/common/x.h", None),
    ("face_cluster/a.cpp", "utils/x.h", "face_cluster/a.cpp lies in no layer"),
    ("optimal_group_photo/service/a.cpp", "optimal_group_photo/data/x.h", None),
    ("optimal_group_photo/data/a.cpp", "optimal_group_photo/service/x.h", "a tool's lower folder includes a higher one"),
    ("optimal_group_photo/data/a.cpp", "face_cluster/data/x.h", "a tool includes another tool"),
    ("optimal_group_photo/preview/a.cpp", "optimal_group_photo/controller/x.h", None),
    ("optimal_group_photo/page/a.cpp", "optimal_group_photo/preview/x.h", None),
    ("optimal_group_photo/tools/a.cpp", "optimal_group_photo/preview/x.h", None),
    ("optimal_group_photo/preview/a.cpp", "optimal_group_photo/tools/x.h",
     "a tool's lower folder includes a higher one"),
    ("optimal_group_photo/controller/a.cpp", "optimal_group_photo/preview/x.h",
     "a tool's lower folder includes a higher one"),
    ("page/a.cpp", "utils/x.h", "page/a.cpp lies in no layer"),
    ("utils/a.cpp", "page/x.h", "page/x.h lies in no layer"),
    ("utils/a.cpp", "app_export.h", None),
    ("utils/a.cpp", "bridge/records/face_avatar.h", None),
]


def scan_self_test():
    """The scan over a small tree: the offending line is named, allowed and stale entries are handled."""
    with tempfile.TemporaryDirectory() as folder:
        app_dir = Path(folder)
        (app_dir / "utils").mkdir()
        (app_dir / "utils/a.cpp").write_text('#include "utils/a.h"\n\n  #  include "main/b.h"\n'
                                               '#include <main/c.h>\n#include "service/d.h"\n')
        (app_dir / "tests").mkdir()
        (app_dir / "tests/t.cpp").write_text('#include "main/b.h"\n')
        allowed = {("utils/a.cpp", "service/d.h"): "why", ("utils/gone.cpp", "main/b.h"): "why"}
        expected = ['app/utils/a.cpp:3: #include "main/b.h": a lower layer includes a higher one: utils (layer 1: '
                    'plain helpers and records) includes main (layer 5: start-up)',
                    'allow-list entry no longer needed: utils/gone.cpp -> "main/b.h"']
        found = failures(app_dir, allowed)
        if found != expected:
            print("scan of a small tree: expected", expected, "got", found, sep="\n")
            return 1
    return 0


def self_test():
    failed = 0
    for source, included, expected in SELF_TEST_CASES:
        rule = broken_rule(source, included)
        ok = rule is None if expected is None else rule is not None and rule.startswith(expected)
        if not ok:
            failed += 1
            print(f'{source} -> "{included}": expected {expected or "allowed"}, got {rule or "allowed"}')
    return 1 if failed or scan_self_test() else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    found = failures(Path(sys.argv[1]), ALLOWED)
    for failure in found:
        print(failure)
    sys.exit(1 if found else 0)
