#!/usr/bin/env python3
"""Writes runner/startup-functions.txt: the program's own functions that a start runs up to its
first frame, which the program's link places next to each other at the front of its code (see
runner/CMakeLists.txt). Scattered over the whole file, those few functions made a start map
nearly all of it. Run it by hand after start-up code changed much; a stale list only places less
code together, it never breaks the link.

    scripts/startup-order.py build/runner/zenplot [five-year-data.db]

Runs the built program under valgrind's callgrind, offscreen, quitting after its first frame,
on an empty data folder and, if given, on a copy of a data file; both starts' functions are kept.
"""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "runner", "startup-functions.txt")


def functions_run(program, data_dir, scratch):
    profile = os.path.join(scratch, "callgrind.out")
    env = {k: os.environ[k] for k in ("PATH", "HOME", "LANG", "TZ") if k in os.environ}
    for d in ("runtime", "config", "share", "cache"):
        os.makedirs(os.path.join(scratch, d), mode=0o700, exist_ok=True)
    env.update(XDG_RUNTIME_DIR=os.path.join(scratch, "runtime"), XDG_CONFIG_HOME=os.path.join(scratch, "config"),
               XDG_DATA_HOME=os.path.join(scratch, "share"), XDG_CACHE_HOME=os.path.join(scratch, "cache"),
               QT_QPA_PLATFORM="offscreen", ZENPLOT_BENCH_QUIT_AFTER_FIRST_FRAME="1", ZENPLOT_DATA_DIR=data_dir)
    subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no", "--compress-strings=no", "--compress-pos=no",
                    "--dump-line=no", "--callgrind-out-file=" + profile, program],
                   env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    names, in_program = set(), False
    real = os.path.realpath(program)
    with open(profile, errors="replace") as f:
        for line in f:
            if line.startswith("ob="):
                in_program = os.path.realpath(line[3:].strip()) == real
            elif line.startswith("fn=") and in_program:
                # A recursive call's deeper levels come as name'2, name'3.
                names.add(line[3:].strip().split("'")[0])
    os.remove(profile)
    return names


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    program = sys.argv[1]
    defined = set()
    for line in subprocess.run(["nm", "--defined-only", program], capture_output=True, text=True,
                               check=True).stdout.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "tTwW":
            defined.add(parts[2])
    hot = set()
    with tempfile.TemporaryDirectory(prefix="zenplot-startup-order-") as scratch:
        empty = os.path.join(scratch, "empty")
        os.mkdir(empty)
        hot |= functions_run(program, empty, scratch)
        if len(sys.argv) == 3:
            data = os.path.join(scratch, "data")
            os.mkdir(data)
            shutil.copyfile(sys.argv[2], os.path.join(data, "zenplot.db"))
            hot |= functions_run(program, data, scratch)
    hot &= defined
    with open(OUT, "w") as f:
        f.write("# The program's functions a start runs up to its first frame; scripts/startup-order.py\n")
        f.write("# writes this list, the program's link lays them out first, in this order.\n")
        for name in sorted(hot):
            f.write(name + "\n")
    print(f"{len(hot)} functions written to {OUT}")


if __name__ == "__main__":
    main()
