"""Which Debian package ships a program, and which packages a package list provides (see
check_test_programs.py for what counts).
"""
import os
import re
import shutil
import subprocess


SYSTEM_PATH = "/usr/sbin:/usr/bin:/sbin:/bin"


def listed_packages(path):
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.lstrip().startswith("#")]


def installed_packages():
    """Installed packages: name -> (essential, depends groups, provides)."""
    fmt = "${Package}\\t${db:Status-Abbrev}\\t${Essential}\\t${Pre-Depends}, ${Depends}\\t${Provides}\\n"
    out = subprocess.run(["dpkg-query", "-W", "-f=" + fmt], capture_output=True, text=True, check=True).stdout
    packages = {}
    for row in out.splitlines():
        name, status, essential, depends, provides = (row.split("\t") + [""] * 5)[:5]
        if not status.startswith("ii"):
            continue
        groups = [[bare(a) for a in g.split("|")] for g in depends.split(",") if g.strip()]
        packages[name] = (essential == "yes", groups, [bare(p) for p in provides.split(",") if p.strip()])
    return packages


def bare(relation):
    return re.sub(r"\(.*?\)|\[.*?\]|<.*?>", "", relation).strip().split(":")[0]


def provided_packages(listed, packages):
    providers = {}
    for name, (_, _, provides) in packages.items():
        for virtual in provides:
            providers.setdefault(virtual, []).append(name)
    todo = [p for p in listed if p in packages] + [n for n, (essential, _, _) in packages.items() if essential]
    provided = set()
    while todo:
        name = todo.pop()
        if name in provided:
            continue
        provided.add(name)
        for group in packages[name][1]:
            choice = next((c for a in group for c in ([a] if a in packages else providers.get(a, []))), None)
            if choice:
                todo.append(choice)
    return provided


def locate(program):
    if os.path.isabs(program):
        return program if os.path.exists(program) else None
    return shutil.which(program, path=SYSTEM_PATH)


def candidate_paths(path):
    """PATH as found, its target, and both in the other form of merged /usr, as dpkg may know them."""
    candidates = []
    for p in (path, os.path.realpath(path)):
        candidates += [p, p[4:] if p.startswith("/usr/") else "/usr" + p]
    return candidates


def owners_of(paths):
    """Path -> the packages that ship it, for each of PATHS (found through their candidates), in one dpkg run."""
    candidates = {path: candidate_paths(path) for path in paths}
    wanted = sorted({c for cs in candidates.values() for c in cs})
    shipped_by = {}
    if wanted:
        run = subprocess.run(["dpkg", "-S", *wanted], capture_output=True, text=True)
        for row in run.stdout.splitlines():
            if row.startswith("diversion by") or ": " not in row:
                continue
            names, shipped = row.split(": ", 1)
            shipped_by[shipped.strip()] = [n.strip().split(":")[0] for n in names.split(",")]
    return {path: next((shipped_by[c] for c in cs if c in shipped_by), []) for path, cs in candidates.items()}
