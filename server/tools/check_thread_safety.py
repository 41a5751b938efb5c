#!/usr/bin/env python3
"""Checks the locking of server/src with clang's thread-safety analysis.

Usage: check_thread_safety.py BUILD_DIR

Compiles every source file of server/src syntax-only with clang++ and
-Wthread-safety -Werror=thread-safety, with the include paths and defines of
the build's compile_commands.json (the build may be a g++ one: only the
compiler and the warnings change). Prints every finding and fails when there
is one.
"""

import json
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ANALYSIS = ["-fsyntax-only", "-Wthread-safety", "-Werror=thread-safety"]


def clang_command(entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept = ["clang++"]
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
        elif arg == "-o":
            skip = True
        elif arg == "-c" or arg.startswith("-W"):
            # The build's own warnings are g++'s business; this pass reports
            # only what the analysis finds.
            continue
        else:
            kept.append(arg)
    return kept + ANALYSIS


def check(entry):
    run = subprocess.run(clang_command(entry), cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], run.returncode, run.stderr


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(os.path.join(sys.argv[1], "compile_commands.json")) as f:
        entries = json.load(f)
    source_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    source_dir = os.path.realpath(source_dir) + os.sep
    entries = [e for e in entries if os.path.realpath(os.path.join(e["directory"], e["file"])).startswith(source_dir)]
    if not entries:
        sys.exit(f"no source file of {source_dir} in {sys.argv[1]}/compile_commands.json")
    failed = 0
    with ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        for name, code, errors in pool.map(check, entries):
            if code != 0:
                failed += 1
                sys.stderr.write(errors)
    print(f"thread-safety: {len(entries)} files, {failed} with findings")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
