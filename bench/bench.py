#!/usr/bin/env python3
"""Times tandrivo.exe under Wine against the floor and a reg-add script.

Cases run alternated, round after round, so that a slow spell of the machine
touches them all alike; each is reported by its median wall time.

  floor      bench_floor.exe: opens HKCU\\Environment and exits
  tandrivo   tandrivo.exe C:\\ruk, with none of its variables before it: it
             stores a record of the run, then writes them all
  undo       tandrivo.exe --undo, after such a run: deletes them all again
  long-path  the run, with a 27,500-character PATH before it
  machine    the run, with a 40-entry machine PATH before it and the tree's bin
             holding gcc.exe and the other programs it warns about: each is
             looked for in every folder of the machine's PATH
  machine-scope
             tandrivo.exe --machine C:\\ruk, with none of its variables in the
             machine environment and no machine records: it records the run
             under HKLM and writes them all there
  script     a batch file of one `reg add` per variable tandrivo sets
  shell      tandrivo.exe --shell C:\\ruk -- bench_floor.exe: starts the floor
             program with the tree's environment, writing nothing
  print      tandrivo.exe --print cmd C:\\ruk: prints the tree's environment
  print-github
             tandrivo.exe --print github C:\\ruk: adds it to the files that
             GITHUB_ENV and GITHUB_PATH name, scratch files here

It exits with status 1 when a target is missed, and with a message when a
command does not finish within its bound (TIMEOUT seconds).

Every case starts with the variables deleted and no records, so that each
run of tandrivo writes and records them all: a run that finds them already
set writes nothing. The run that the undo takes back is not timed. The shell
case is held to starting the program directly (the floor case) plus the
floor, which is what tandrivo.exe itself costs to start; the print cases,
which start nothing, to the floor.
"""

import argparse
import os
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "windows"
PREFIX = ROOT / "build" / "wine-bench"

# No command of the benchmark takes near this long; one that does hangs.
TIMEOUT = 120
# Making a prefix takes longer.
PREFIX_TIMEOUT = 600

VARIABLES = [
    ("C_INCLUDE_PATH", r"C:\ruk\include"),
    ("CPLUS_INCLUDE_PATH", r"C:\ruk\include\g++;C:\ruk\include"),
    ("LIBRARY_PATH", r"C:\ruk\lib"),
    ("GCC_EXEC_PREFIX", "C:\\ruk\\lib\\gcc-lib\\"),
    ("BISON_SIMPLE", r"C:\ruk\share\bison.simple"),
    ("BISON_HAIRY", r"C:\ruk\share\bison.hairy"),
    ("RUKLIBDIR", r"C:\ruk\lib"),
    ("RUKINCLUDEDIR", r"C:\ruk\include"),
    ("RUKTMPDIR", r"C:\ruk\tmp"),
    ("PATH", r"C:\ruk\bin"),
]

TARGETS = [
    # (label, numerator, denominators (summed), bound, at most?)
    ("tandrivo / floor", "tandrivo", ["floor"], 1.15, True),
    ("undo / floor", "undo", ["floor"], 1.15, True),
    ("script / tandrivo", "script", ["tandrivo"], 5.0, False),
    ("long-path / tandrivo", "long-path", ["tandrivo"], 1.25, True),
    ("shell / (direct + floor)", "shell", ["floor", "floor"], 1.15, True),
    ("print / floor", "print", ["floor"], 1.15, True),
    ("print-github / floor", "print-github", ["floor"], 1.15, True),
    ("machine / floor", "machine", ["floor"], 1.15, True),
    ("machine-scope / floor", "machine-scope", ["floor"], 1.15, True),
]


PROGRAMS = ["gcc.exe", "g++.exe", "c++.exe", "cpp.exe", "as.exe", "ld.exe", "gdb.exe",
            "make.exe", "mingw32-make.exe"]


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def utf16_hex(text):
    return text.encode("utf-16-le").hex()


def run(command, env, timeout=TIMEOUT, capture=False):
    """Runs `command` to its end, or fails the benchmark once `timeout` passes."""
    try:
        return subprocess.run(command, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                              stderr=subprocess.PIPE if capture else subprocess.DEVNULL,
                              text=capture, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise SystemExit(f"{' '.join(command)} did not finish within {timeout} seconds")


def start_server(env):
    """Makes the prefix's wineserver, and the Wine services the first program
    starts, run from now until the benchmark ends. The services keep the
    output of the program that started them open: started by one whose output
    is captured, they would keep its pipe open and it would never end."""
    if not (PREFIX / "system.reg").exists():
        PREFIX.mkdir(parents=True, exist_ok=True)
        if run(["wineboot", "-i"], env, PREFIX_TIMEOUT).returncode != 0:
            raise SystemExit("wineboot could not make the prefix " + str(PREFIX))
    # Persistent until it is ended: a warm server for the whole run, as a
    # user's Windows session would be.
    run(["wineserver", "-p"], env)
    if run(["wine", "cmd", "/c", "exit"], env, PREFIX_TIMEOUT).returncode != 0:
        raise SystemExit("Wine does not run programs in " + str(PREFIX))


def stop_server(env):
    run(["wineserver", "-k"], env)
    run(["wineserver", "-w"], env)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=30, help="runs of each case (default 30)")
    args = parser.parse_args()

    env = dict(os.environ, WINEPREFIX=str(PREFIX), WINEDEBUG="-all", LC_ALL="C.UTF-8")
    start_server(env)
    try:
        medians = measure(args.rounds, env)
    finally:
        stop_server(env)
    report(args.rounds, medians)


def measure(rounds, env):
    """Each case's median wall time, over `rounds` runs."""
    def wine(*command):
        return run(["wine", *command], env).returncode

    with tempfile.TemporaryDirectory() as scratch:
        scratch = Path(scratch)
        # The files a GitHub Actions step names, for --print github alone.
        env["GITHUB_ENV"] = windows_path(scratch / "github_env")
        env["GITHUB_PATH"] = windows_path(scratch / "github_path")
        long_path = ";".join(f"C:\\Program Files\\Tool {i:05d}\\bin" for i in range(1000))
        long_path = (long_path + ";C:\\x" * 27500)[:27500]
        (scratch / "path.bin").write_bytes(long_path.encode("utf-16-le") + b"\0\0")
        script = scratch / "settings.cmd"
        script.write_text("@echo off\r\n" + "".join(
            f"reg add HKCU\\Environment /v {name} /t REG_SZ /d {value} /f >nul\r\n"
            for name, value in VARIABLES), encoding="ascii")

        regtool = str(BUILD / "regtool.exe")
        # The machine's PATH as the prefix has it, and one of 40 folders that
        # exist (and hold none of the programs), for the machine case.
        dumping = run(["wine", regtool, "machine", "dump"], env, capture=True)
        if dumping.returncode != 0:
            raise SystemExit("regtool could not read the machine's environment: " +
                             dumping.stderr)
        dumped = dumping.stdout
        machine_path = next(line.split()[2] for line in dumped.splitlines()
                            if line.split()[0] == utf16_hex("PATH"))
        (scratch / "machine.bin").write_bytes(bytes.fromhex(machine_path))
        folders = [f"C:\\bench\\tool{i:02d}\\bin" for i in range(40)]
        for folder in folders:
            (PREFIX / "drive_c" / folder[3:].replace("\\", "/")).mkdir(parents=True, exist_ok=True)
        (scratch / "machine40.bin").write_bytes(";".join(folders).encode("utf-16-le") + b"\0\0")
        tree_bin = PREFIX / "drive_c" / "ruk" / "bin"

        def machine_path_of(name):
            return [regtool, "machine", "setfile", utf16_hex("PATH"), "2",
                    windows_path(scratch / name)]

        def tree_holds_programs(held):
            def setup():
                tree_bin.mkdir(parents=True, exist_ok=True)
                for program in PROGRAMS:
                    if held:
                        (tree_bin / program).write_bytes(b"MZ")
                    else:
                        (tree_bin / program).unlink(missing_ok=True)
                return 0
            return setup
        plain = [machine_path_of("machine.bin"), tree_holds_programs(False)]
        none_set = [regtool, "key", "Software\\Tandrivo", "purge", "key", "Environment"] + [
            op for name, _ in VARIABLES for op in ("del", utf16_hex(name))]
        with_long_path = none_set + ["setfile", utf16_hex("PATH"), "1",
                                     windows_path(scratch / "path.bin")]
        tandrivo = [str(BUILD / "tandrivo.exe"), "C:\\ruk"]
        # The machine's own PATH back, none of the variables in the machine's
        # environment, and no machine records.
        none_set_machine = machine_path_of("machine.bin") + [
            "machinekey", "Software\\Tandrivo", "purge", "machine"] + [
            op for name, _ in VARIABLES if name != "PATH" for op in ("del", utf16_hex(name))]
        # (commands that set the registry up, untimed; the command timed)
        cases = {
            "floor": (plain + [none_set], [str(BUILD / "bench_floor.exe")]),
            "tandrivo": (plain + [none_set], tandrivo),
            "undo": (plain + [none_set, tandrivo], [str(BUILD / "tandrivo.exe"), "--undo"]),
            "long-path": (plain + [with_long_path], tandrivo),
            "script": (plain + [none_set], ["cmd", "/c", windows_path(script)]),
            "machine": ([machine_path_of("machine40.bin"), tree_holds_programs(True), none_set],
                        tandrivo),
            "machine-scope": ([tree_holds_programs(False), none_set, none_set_machine],
                              [str(BUILD / "tandrivo.exe"), "--machine", "C:\\ruk"]),
            "shell": (plain, [str(BUILD / "tandrivo.exe"), "--shell", "C:\\ruk", "--",
                          windows_path(BUILD / "bench_floor.exe")]),
            "print": (plain, [str(BUILD / "tandrivo.exe"), "--print", "cmd", "C:\\ruk"]),
            "print-github": (plain, [str(BUILD / "tandrivo.exe"), "--print", "github", "C:\\ruk"]),
        }

        times = {name: [] for name in cases}
        names = list(cases)
        for round_ in range(rounds):
            # Rotate the order so that no case always follows the same one.
            for name in names[round_ % len(names):] + names[:round_ % len(names)]:
                setup, command = cases[name]
                if any((step() if callable(step) else wine(*step)) != 0 for step in setup):
                    raise SystemExit(f"setting the registry up for {name} failed")
                start = time.perf_counter()
                status = wine(*command)
                times[name].append(time.perf_counter() - start)
                if status != 0:
                    raise SystemExit(f"{name} exited with status {status}")
        # The prefix as it was: its own machine PATH, the tree's bin empty.
        for step in plain + [none_set_machine]:
            step() if callable(step) else wine(*step)

    return {name: statistics.median(values) for name, values in times.items()}


def report(rounds, medians):
    """Prints the medians and the ratios; exits 1 when a target is missed."""
    print(f"{rounds} rounds under Wine, median wall time of each case:")
    for name, median in medians.items():
        print(f"  {name:<13} {median * 1000:8.1f} ms")
    print("ratios:")
    missed = []
    for label, numerator, denominators, bound, at_most in TARGETS:
        ratio = medians[numerator] / sum(medians[name] for name in denominators)
        met = ratio <= bound if at_most else ratio >= bound
        target = f"{'at most' if at_most else 'at least'} {bound:g}x"
        print(f"  {label:<24} {ratio:6.2f}x  (target {target}: {'met' if met else 'MISSED'})")
        if not met:
            missed.append(label)
    if missed:
        raise SystemExit(f"targets missed: {', '.join(missed)}")


if __name__ == "__main__":
    main()
