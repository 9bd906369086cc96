#!/usr/bin/env python3
"""Writes cmake/used_code.txt: the functions of the program's own code that a replayed
page-tool step runs (start-up, tool window, engine, writer), most used first.

The release build links those functions next to each other at the start of the code
(cmake/VexaCodeOrder.cmake). The system maps a program's code 64 KiB around each page a
run touches, and the few hundred kilobytes of functions a step runs were spread over the
whole program's code, so a run held some 2 MiB of it resident; packed together they take
a fraction of that. The list only orders code: a function missing from it (new since the
list was made) is linked where it was before, a name that no longer exists is ignored.

Run it on a release build made with the list (the names are the linked program's):

    cmake/used_code.py --run-script build/tests/tools/run_script --pdf some.pdf

It replays each step below under callgrind (valgrind) on a copy of the given PDF (a few
pages do: the same code runs for each page) and writes the list.
"""
import argparse
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The steps whose code is packed: the page tools the bench replays (bench/page_tools_replay.cpp).
STEPS = {
    "rotate": ("rotate\r\nrotate_flip~1,0|hor_ver~1,0|rot~0|sides~0,0,1,0,0,0|ex_pages~All|\r\n", 1),
    "select": ("page\r\neven_odd~1,0,0,0,0,0,0,0,0|ex_pages~1-2|back~0|last_page~0|inter_pages~1|\r\n", 1),
    "reverse": ("page\r\neven_odd~0,0,0,1,0,0,0,0,0|ex_pages~|back~0|last_page~0|inter_pages~1|\r\n", 1),
    "duplicate": ("duplicate\r\npg_no~|delete_others~0|times~2|page_wise~0|\r\n", 1),
    "combine": ("combine\r\nname_sort~0|odd_even~0|\r\n", 2),
    "interleave": ("combine\r\nname_sort~0|odd_even~1|\r\n", 2),
    "split": ("split\r\nhor_ver~1,0|parts~1,1|\r\n", 1),
    "scale": ("scale\r\ns_width~100|s_height~|\r\n", 1),
    "add_text": ("add_text\r\nfield~1|p_x~20.00mm|p_y~15.00mm|\r\n", 1),
}

# A line of callgrind_annotate: "cost (percent)  file:function [object]".
LINE = re.compile(r"^\s*[\d,]+\s+\([\s\d.]+%\)\s+\S*?:(\S+)\s+\[(.+)\]\s*$")


def functions_run(program, step, inputs, folder):
    """The mangled names of the program's functions that the step ran."""
    os.makedirs(os.path.join(folder, "data"), exist_ok=True)
    os.makedirs(os.path.join(folder, "home"), exist_ok=True)
    script = os.path.join(folder, "step.sts")
    with open(script, "wb") as f:
        f.write(step.encode())
    profile = os.path.join(folder, "callgrind.out")
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "data"), HOME=os.path.join(folder, "home"),
               QT_QPA_PLATFORM="offscreen")
    subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no", "--callgrind-out-file=" + profile,
                    program, script] + inputs, cwd=folder, env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    report = subprocess.run(["callgrind_annotate", "--threshold=100", "--auto=no", profile],
                            capture_output=True, text=True, check=True).stdout
    real = os.path.realpath(program)
    names = set()
    for line in report.splitlines():
        m = LINE.match(line)
        if m and os.path.realpath(m.group(2)) == real and re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.]*", m.group(1)):
            names.add(m.group(1))
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--run-script", required=True)
    parser.add_argument("--pdf", required=True)
    parser.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "used_code.txt"))
    args = parser.parse_args()
    args.run_script = os.path.abspath(args.run_script)
    uses = collections.Counter()
    with tempfile.TemporaryDirectory(prefix="vexa-used-code-") as work:
        for name, (step, files) in STEPS.items():
            folder = os.path.join(work, name)
            os.makedirs(folder)
            inputs = []
            for k in range(files):
                path = os.path.join(folder, "ab"[k] + ".pdf")
                shutil.copyfile(args.pdf, path)
                inputs.append(path)
            found = functions_run(args.run_script, step, inputs, folder)
            print(f"{name}: {len(found)} functions", file=sys.stderr)
            uses.update(found)
    # Code every step runs first, then code fewer steps share; by name within each.
    ordered = sorted(uses, key=lambda n: (-uses[n], n))
    with open(args.out, "w") as f:
        f.write("# Written by cmake/used_code.py: the functions a replayed page-tool step runs, most used first.\n")
        for n in ordered:
            f.write(n + "\n")
    print(f"{len(ordered)} functions written to {args.out}", file=sys.stderr)


if __name__ == "__main__":
    main()
