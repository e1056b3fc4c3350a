#!/usr/bin/env python3
"""Measures what tandrivo.exe costs under Wine, in CPU time, against floors.

A command's cost is the CPU time (user and system) of its process and of
every process it starts, with what the prefix's wineserver spends from its
start until the server is idle again after it (/proc/PID/schedstat of each
of the server's threads). Wall time under Wine falls in bands far apart on a
loaded machine; CPU time does not.

Each target is a pair: a case and what it is held to. The two commands of
every pair run one after the other, in turn first, round after round, in one
loop, so that a slow spell of the machine touches both alike. A round's ratio
is its case over what that is held to in the same round; a pair is judged by
the mean of its rounds' ratios once the highest fifth and the lowest fifth
are left out (a trimmed mean, which repeats from run to run more closely than the
median does, and is not moved by a round that something else disturbed).

  floor        bench_floor.exe: opens HKCU\\Environment and exits
  run          tandrivo.exe C:\\ruk, with none of its variables before it:
               it stores a record of the run, then writes them all
  undo         tandrivo.exe --undo, after such a run: deletes them all again
  in-place     the run with ten records of the tree kept and every variable
               already as it sets it: it changes nothing
  check        tandrivo.exe --check C:\\ruk after one run, in place
  check-ten    tandrivo.exe --check C:\\ruk with the ten records kept
  long-path    the run, with a 30,000-character PATH before it
  script       a batch file of one `reg add` per variable tandrivo sets
  folders-40   the run in place with 40 folders on the machine's PATH and the
               tree's bin holding gcc.exe and the other programs it warns
               about: each folder is looked into
  folders-200  the same with 200 folders, held to
  list-floor   bench_list_floor.exe: opens HKCU\\Environment and lists the same
               200 folders once, with the call tandrivo lists one with
  machine      tandrivo.exe --machine C:\\ruk, with none of its variables in
               the machine environment and no machine records: it records the
               run under HKLM and writes them all there
  machine-tree tandrivo.exe --machine C:\\big in place, its bin holding 200
               files and its lib\\gcc-lib 50, each of which it judges; held to
  security-floor
               bench_security_floor.exe: opens HKCU\\Environment and reads the
               owner and access list of the same 250 files once, with the
               calls tandrivo reads one with
  shell        tandrivo.exe --shell C:\\ruk -- bench_floor.exe: starts the
               floor program with the tree's environment, writing nothing;
               held to starting it directly plus the floor (what starting
               tandrivo.exe itself costs)
  print        tandrivo.exe --print cmd C:\\ruk
  print-github tandrivo.exe --print github C:\\ruk: adds to the files that
               GITHUB_ENV and GITHUB_PATH name, scratch files here

It prints a table of the ratios and exits with status 1 when a target is
missed, and with a message when a command does not finish within its bound
(TIMEOUT seconds).
"""

import argparse
import ctypes
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "windows"
PREFIX = ROOT / "build" / "wine-bench"
DRIVE_C = PREFIX / "drive_c"
# The share of a pair's rounds left out at each end before its ratios are
# averaged.
TRIM = 0.2

# No command of the benchmark takes near this long; one that does hangs.
TIMEOUT = 120
# Making a prefix takes longer.
PREFIX_TIMEOUT = 600
# The server is idle once its CPU time stays the same this long; it is given
# at most SETTLE_BOUND seconds to get there.
IDLE = 0.01
SETTLE_BOUND = 2.0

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

# (label, case, what it is held to, how many times, bound, at most?)
TARGETS = [
    ("run / floor", "run", "floor", 1, 1.15, True),
    ("undo / floor", "undo", "floor", 1, 1.15, True),
    ("run in place, 10 records / floor", "in-place", "floor", 1, 1.2, True),
    ("check / floor", "check", "floor", 1, 1.15, True),
    ("check, 10 records / floor", "check-ten", "floor", 1, 1.2, True),
    ("run, 30,000-char PATH / floor", "long-path", "floor", 1, 1.2, True),
    ("script / run", "script", "run", 1, 5.0, False),
    ("in place, 40 machine folders / floor", "folders-40", "floor", 1, 1.3, True),
    ("in place, 200 machine folders / list-floor", "folders-200", "list-floor", 1, 1.15, True),
    ("--machine / floor", "machine", "floor", 1, 1.15, True),
    ("--machine, 250 files / security-floor", "machine-tree", "security-floor", 1, 1.3, True),
    ("--shell / (direct + floor)", "shell", "floor", 2, 1.15, True),
    ("--print cmd / floor", "print", "floor", 1, 1.15, True),
    ("--print github / floor", "print-github", "floor", 1, 1.15, True),
]

PROGRAMS = ["gcc.exe", "g++.exe", "c++.exe", "cpp.exe", "as.exe", "ld.exe", "gdb.exe",
            "make.exe", "mingw32-make.exe"]
# What each folder of the machine's PATH holds in the folder cases: files, as
# a tool's bin holds them, none of them a program the warnings look for.
FOLDER_FILES = ["tool.exe", "tool-config.exe", "libtool.dll", "libz.dll", "README.txt",
                "LICENSE.txt", "tool.ico", "tool.cfg"]


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def utf16_hex(text):
    return text.encode("utf-16-le").hex()


def run(command, env, timeout=TIMEOUT, capture=False, cpu=None):
    """Runs `command` to its end, or fails the benchmark once `timeout` passes;
    on `cpu` alone, and what it starts with it, when one is given."""
    pin = None if cpu is None else (lambda: os.sched_setaffinity(0, {cpu}))
    try:
        return subprocess.run(command, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                              stderr=subprocess.PIPE if capture else subprocess.DEVNULL,
                              text=capture, timeout=timeout, preexec_fn=pin)
    except subprocess.TimeoutExpired:
        raise SystemExit(f"{' '.join(command)} did not finish within {timeout} seconds")


def start_server(env, cpu):
    """Makes the prefix's wineserver, and the Wine services the first program
    starts, run from now until the benchmark ends, all on `cpu` (a process
    Wine starts runs where the one that started it may). The services keep
    the output of the program that started them open: started by one whose
    output is captured, they would keep its pipe open and it would never end."""
    if not (PREFIX / "system.reg").exists():
        PREFIX.mkdir(parents=True, exist_ok=True)
        if run(["wineboot", "-i"], env, PREFIX_TIMEOUT).returncode != 0:
            raise SystemExit("wineboot could not make the prefix " + str(PREFIX))
        # The server that made it ends a few seconds after its last program
        # does, and `wineserver -p` does not change a server that already runs.
        stop_server(env)
    # Persistent until it is ended: a warm server for the whole run, as a
    # user's Windows session would be.
    run(["wineserver", "-p"], env, cpu=cpu)
    if run(["wine", "cmd", "/c", "exit"], env, PREFIX_TIMEOUT, cpu=cpu).returncode != 0:
        raise SystemExit("Wine does not run programs in " + str(PREFIX))


def stop_server(env):
    run(["wineserver", "-k"], env)
    run(["wineserver", "-w"], env)


def server_pid():
    """The prefix's wineserver: the one process whose working folder is the
    prefix's server folder, which Wine names by the prefix's device and inode."""
    prefix = os.stat(PREFIX)
    folder = f"server-{prefix.st_dev:x}-{prefix.st_ino:x}"
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if (os.path.basename(os.readlink(f"/proc/{pid}/cwd")) == folder and
                    Path(f"/proc/{pid}/comm").read_text().startswith("wineserver")):
                return int(pid)
        except OSError:
            continue
    raise SystemExit("no wineserver runs for " + str(PREFIX))


def prefix_processes(server):
    """The server and every process whose environment names the prefix."""
    found = {server}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            environment = Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
        except OSError:
            continue
        for entry in environment:
            if (entry.startswith(b"WINEPREFIX=") and
                    os.path.realpath(os.fsdecode(entry[len(b"WINEPREFIX="):])) == str(PREFIX)):
                found.add(int(pid))
    return found


def pin_threads(pid, cpu):
    """Every thread of `pid` on `cpu` alone; one that ends meanwhile is let be."""
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return
    for task in tasks:
        try:
            os.sched_setaffinity(int(task), {cpu})
        except OSError:
            continue


class Meter:
    """The CPU time of a command, its descendants and the prefix's server.

    Wine starts a program's child processes detached (a double fork), so that
    they are the init process's, not the program's: this process makes
    itself their reaper (PR_SET_CHILD_SUBREAPER), reaps them, and counts the
    time of each by the resource usage its wait gives.

    The server, the prefix's Wine services and every command timed run on
    one CPU: a request to the server and its reply then cost a switch on that
    CPU, where on two they cost a wake-up across CPUs, whose price varies
    with what else runs, so that one program's CPU time would vary twofold
    from run to run. A question about a drive or a volume goes on from the
    server to the mount manager, a service, and its answer comes back the
    same way."""

    def __init__(self, env, cpu, said):
        self.env = env
        self.server = server_pid()
        self.cpu = cpu
        # What the command timed last wrote, to tell why when it fails.
        self.said = said
        for pid in prefix_processes(self.server):
            pin_threads(pid, cpu)
        if ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0) != 0:  # PR_SET_CHILD_SUBREAPER
            raise SystemExit("cannot become the reaper of the benchmark's processes")

    def server_time(self):
        total = 0
        for task in os.listdir(f"/proc/{self.server}/task"):
            total += int(Path(f"/proc/{self.server}/task/{task}/schedstat").read_text().split()[0])
        return total / 1e9

    def settle(self):
        """The server's CPU time once it is idle."""
        last = self.server_time()
        bound = time.monotonic() + SETTLE_BOUND
        while time.monotonic() < bound:
            time.sleep(IDLE)
            now = self.server_time()
            if now == last:
                break
            last = now
        return last

    @staticmethod
    def live_children():
        me = str(os.getpid())
        found = set()
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                stat = Path(f"/proc/{pid}/stat").read_text()
            except OSError:
                continue
            if stat[stat.rindex(")") + 2:].split()[1] == me:
                found.add(int(pid))
        return found

    def reap(self, before):
        """The CPU time of the ended processes adopted since `before` was taken."""
        spent = 0.0
        while True:
            try:
                pid, _, usage = os.wait4(-1, os.WNOHANG)
            except ChildProcessError:
                return spent
            if pid == 0:
                return spent
            if pid not in before:
                spent += usage.ru_utime + usage.ru_stime

    def measure(self, command):
        """(exit status, CPU seconds) of `command` run under Wine."""
        before = self.live_children()
        server_before = self.settle()
        with open(self.said, "wb") as said:
            process = subprocess.Popen(["wine", *command], env=self.env, stdin=subprocess.DEVNULL,
                                       stdout=said, stderr=subprocess.STDOUT,
                                       preexec_fn=lambda: os.sched_setaffinity(0, {self.cpu}))
        deadline = time.monotonic() + TIMEOUT
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid != 0:
                break
            if time.monotonic() > deadline:
                process.kill()
                raise SystemExit(f"{' '.join(command)} did not finish within {TIMEOUT} seconds")
            time.sleep(0.001)
        process.returncode = os.waitstatus_to_exitcode(status)
        spent = usage.ru_utime + usage.ru_stime + self.reap(before)
        server_after = self.settle()
        spent += self.reap(before)
        return process.returncode, spent + server_after - server_before


def make_files(paths):
    for path in paths:
        path.parent.mkdir(parents=True, exist_ok=True)
        if not path.exists():
            path.write_bytes(b"MZ")


def machine_folders(count):
    """`count` folders of a machine's PATH, made on the prefix's drive C."""
    folders = [f"C:\\bench\\tool{i:03d}\\bin" for i in range(count)]
    make_files(DRIVE_C / folder[3:].replace("\\", "/") / name
               for folder in folders for name in FOLDER_FILES)
    return folders


def big_tree():
    """C:\\big: 200 files in bin, 50 under lib\\gcc-lib; their Windows paths."""
    files = [f"bin\\tool{i:03d}.exe" for i in range(200)]
    files += [f"lib\\gcc-lib\\x86_64-w64-mingw32\\4.8.1\\pass{i:02d}.exe" for i in range(50)]
    make_files(DRIVE_C / "big" / name.replace("\\", "/") for name in files)
    for name in ("include", "share", "tmp"):
        (DRIVE_C / "big" / name).mkdir(parents=True, exist_ok=True)
    return ["C:\\big\\" + name for name in files]


class Scene:
    """The commands the cases run, and the registry and files they start from."""

    def __init__(self, env, scratch):
        self.env = env
        self.scratch = scratch
        self.regtool = str(BUILD / "regtool.exe")
        self.tandrivo = str(BUILD / "tandrivo.exe")
        self.tree_bin = DRIVE_C / "ruk" / "bin"
        for name in ("include", "lib", "share", "tmp"):
            (DRIVE_C / "ruk" / name).mkdir(parents=True, exist_ok=True)
        self.tree_bin.mkdir(parents=True, exist_ok=True)
        # The files a GitHub Actions step names, for --print github alone.
        env["GITHUB_ENV"] = windows_path(scratch / "github_env")
        env["GITHUB_PATH"] = windows_path(scratch / "github_path")
        self.write_texts()

    def wine(self, *command, capture=False):
        return run(["wine", *command], self.env, capture=capture)

    def write_texts(self):
        long_path = ";".join(f"C:\\Program Files\\Tool {i:05d}\\bin" for i in range(1100))
        long_path = (long_path + ";C:\\x" * 30000)[:30000]
        (self.scratch / "path.bin").write_bytes(long_path.encode("utf-16-le") + b"\0\0")
        (self.scratch / "settings.cmd").write_text("@echo off\r\n" + "".join(
            f"reg add HKCU\\Environment /v {name} /t REG_SZ /d {value} /f >nul\r\n"
            for name, value in VARIABLES), encoding="ascii")
        dumping = self.wine(self.regtool, "machine", "dump", capture=True)
        if dumping.returncode != 0:
            raise SystemExit("regtool could not read the machine's environment: " +
                             dumping.stderr)
        machine_path = next(line.split()[2] for line in dumping.stdout.splitlines()
                            if line.split()[0] == utf16_hex("PATH"))
        (self.scratch / "machine.bin").write_bytes(bytes.fromhex(machine_path))
        self.folders = {}
        for count in (40, 200):
            self.folders[count] = machine_folders(count)
            (self.scratch / f"machine{count}.bin").write_bytes(
                ";".join(self.folders[count]).encode("utf-16-le") + b"\0\0")
        self.big_files = big_tree()

    def machine_path(self, name):
        return [self.regtool, "machine", "setfile", utf16_hex("PATH"), "2",
                windows_path(self.scratch / name)]

    def tree_holds_programs(self, held):
        def setup():
            for program in PROGRAMS:
                if held:
                    (self.tree_bin / program).write_bytes(b"MZ")
                else:
                    (self.tree_bin / program).unlink(missing_ok=True)
            return 0
        return setup

    def none_set(self):
        return [self.regtool, "key", "Software\\Tandrivo", "purge", "key", "Environment"] + [
            op for name, _ in VARIABLES for op in ("del", utf16_hex(name))]

    def none_set_machine(self):
        """The machine's own PATH back, none of the variables in the machine's
        environment, and no machine records."""
        return self.machine_path("machine.bin") + [
            "machinekey", "Software\\Tandrivo", "purge", "machine"] + [
            op for name, _ in VARIABLES if name != "PATH" for op in ("del", utf16_hex(name))]

    def snapshot(self):
        """One regtool command that puts HKCU\\Environment and the program's
        keys back as they are now."""
        restore = [self.regtool, "key", "Software\\Tandrivo", "purge", "key", "Environment",
                   "clear"] + self.dumped("Environment")
        pending = ["Software\\Tandrivo"]
        while pending:
            key = pending.pop()
            restore += ["key", key] + self.dumped(key)
            listing = self.wine(self.regtool, "key", key, "subkeys", capture=True)
            pending += [key + "\\" + name for name in listing.stdout.split()]
        return restore

    def dumped(self, key):
        dumping = self.wine(self.regtool, "key", key, "dump", capture=True)
        if dumping.returncode != 0:
            raise SystemExit(f"regtool could not dump {key}: {dumping.stderr}")
        return [op for line in dumping.stdout.splitlines()
                for op in ["set", *line.split()]]

    def ten_records(self):
        """The tree run ten times, RUKTMPDIR changed before each run but the
        first, so that ten records are kept; then every variable is as the run
        sets it. The command that puts that back."""
        steps = [self.machine_path("machine.bin"), self.tree_holds_programs(False),
                 self.none_set(), [self.tandrivo, "C:\\ruk"]]
        for i in range(9):
            steps += [[self.regtool, "set", utf16_hex("RUKTMPDIR"), "1",
                       utf16_hex(f"E:\\tmp{i}")], [self.tandrivo, "C:\\ruk"]]
        for step in steps:
            if (step() if callable(step) else self.wine(*step).returncode) != 0:
                raise SystemExit("making ten records failed")
        restore = self.snapshot()
        if len(" ".join(restore)) > 30000:
            raise SystemExit("the ten records do not fit on one command line")
        return restore

    def cases(self):
        """{name: (commands that set it up, untimed; the command timed)}"""
        run_tree = [self.tandrivo, "C:\\ruk"]
        plain = [self.machine_path("machine.bin"), self.tree_holds_programs(False)]
        ten = self.ten_records()
        with_long_path = self.none_set() + ["setfile", utf16_hex("PATH"), "1",
                                            windows_path(self.scratch / "path.bin")]

        def in_place(folders):
            return [self.machine_path(f"machine{folders}.bin"), self.tree_holds_programs(True),
                    self.none_set(), run_tree]
        floor = str(BUILD / "bench_floor.exe")
        return {
            "floor": ([], [floor]),
            "run": (plain + [self.none_set()], run_tree),
            "undo": (plain + [self.none_set(), run_tree], [self.tandrivo, "--undo"]),
            "in-place": (plain + [ten], run_tree),
            "check": (plain + [self.none_set(), run_tree], [self.tandrivo, "--check", "C:\\ruk"]),
            "check-ten": (plain + [ten], [self.tandrivo, "--check", "C:\\ruk"]),
            "long-path": (plain + [with_long_path], run_tree),
            "script": (plain + [self.none_set()],
                       ["cmd", "/c", windows_path(self.scratch / "settings.cmd")]),
            "folders-40": (in_place(40), run_tree),
            "folders-200": (in_place(200), run_tree),
            "list-floor": ([], [str(BUILD / "bench_list_floor.exe"), *self.folders[200]]),
            "machine": ([self.tree_holds_programs(False), self.none_set(),
                         self.none_set_machine()], [self.tandrivo, "--machine", "C:\\ruk"]),
            "machine-tree": ([self.none_set_machine(), [self.tandrivo, "--machine", "C:\\big"]],
                             [self.tandrivo, "--machine", "C:\\big"]),
            "security-floor": ([], [str(BUILD / "bench_security_floor.exe"), *self.big_files]),
            "shell": (plain, [self.tandrivo, "--shell", "C:\\ruk", "--", windows_path(floor)]),
            "print": (plain, [self.tandrivo, "--print", "cmd", "C:\\ruk"]),
            "print-github": (plain, [self.tandrivo, "--print", "github", "C:\\ruk"]),
        }

    def put_back(self):
        """The prefix as it was: its own machine PATH, the tree's bin empty."""
        for step in [self.machine_path("machine.bin"), self.tree_holds_programs(False),
                     self.none_set(), self.none_set_machine()]:
            step() if callable(step) else self.wine(*step)


def measure(rounds, env, targets, cpu):
    """For each of `targets`, the CPU times of its case and of what it is held
    to, one of each a round, timed next to each other."""
    with tempfile.TemporaryDirectory() as scratch:
        scene = Scene(env, Path(scratch))
        cases = scene.cases()
        meter = Meter(env, cpu, Path(scratch) / "said.txt")
        times = {label: [] for label, *_ in targets}
        try:
            for round_ in range(rounds):
                # Rotate the order so that no pair always follows the same one.
                turn = round_ % len(targets)
                for label, case, floor, *_ in targets[turn:] + targets[:turn]:
                    spent = {}
                    for name in (case, floor) if round_ % 2 == 0 else (floor, case):
                        spent[name] = timed(name, cases[name], scene, meter)
                    times[label].append((spent[case], spent[floor]))
        finally:
            scene.put_back()
    return times


def set_up(name, step, scene):
    """Runs one step that puts a case's registry and files in place. Each
    step puts them in one state, whatever they were: one that fails is run
    once more, since a Wine process now and then fails as it exits (glibc's
    loader asserting in _dl_fini, or status 1 and no word), and it is said."""
    if callable(step):
        if step() != 0:
            raise SystemExit(f"setting {name} up failed")
        return
    for attempt in (1, 2):
        done = scene.wine(*step, capture=True)
        if done.returncode == 0:
            return
        said = (f"setting {name} up failed with status {done.returncode}: {' '.join(step)}\n"
                f"{done.stdout}{done.stderr}")
        if attempt == 2:
            raise SystemExit(said)
        print(said + "(run once more)", file=sys.stderr)


def timed(name, case, scene, meter):
    setup, command = case
    for step in setup:
        set_up(name, step, scene)
    status, spent = meter.measure(command)
    if status != 0:
        raise SystemExit(f"{name} exited with status {status}: {' '.join(command)}\n" +
                         meter.said.read_text(errors="replace"))
    return spent


def trimmed_mean(values):
    """The mean of `values` without the TRIM share at each end."""
    ordered = sorted(values)
    cut = int(len(ordered) * TRIM)
    return statistics.fmean(ordered[cut:len(ordered) - cut])


def report(rounds, times, targets):
    """Prints the table; exits 1 when a target is missed."""
    print(f"{rounds} rounds under Wine, median CPU time (the program, what it starts, "
          f"and the wineserver); a pair's ratio is the trimmed mean of its rounds' ratios, "
          f"its spread the middle half of them:")
    print(f"  {'case':<44} {'ms':>7} {'held to':>8} {'ratio':>7} {'spread':>12}  "
          f"{'target':<12} verdict")
    missed = []
    for label, case, floor, times_held, bound, at_most in targets:
        pairs = times[label]
        ratios = sorted(spent / (held * times_held) for spent, held in pairs)
        ratio = trimmed_mean(ratios)
        low, high = ratios[len(ratios) // 4], ratios[(3 * len(ratios)) // 4]
        met = ratio <= bound if at_most else ratio >= bound
        target = f"{'<=' if at_most else '>='} {bound:g}x"
        print(f"  {label:<44} {statistics.median(s for s, _ in pairs) * 1000:7.1f} "
              f"{statistics.median(h for _, h in pairs) * times_held * 1000:8.1f} "
              f"{ratio:6.2f}x {low:5.2f}-{high:4.2f}x  {target:<12} "
              f"{'met' if met else 'MISSED'}")
        if not met:
            missed.append(label)
    if missed:
        raise SystemExit(f"targets missed: {', '.join(missed)}")


def main():
    global PREFIX, DRIVE_C
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=60, help="runs of each case (default 60)")
    parser.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)),
                        help="the CPU the server and the commands run on (default the highest "
                             "this process may use)")
    parser.add_argument("--prefix", type=Path, default=PREFIX,
                        help=f"the Wine prefix, made when missing (default {PREFIX})")
    parser.add_argument("--only", metavar="TEXT", default="",
                        help="only the targets whose label holds TEXT")
    args = parser.parse_args()
    PREFIX = args.prefix.resolve()
    DRIVE_C = PREFIX / "drive_c"
    targets = [target for target in TARGETS if args.only in target[0]]
    if not targets:
        raise SystemExit(f"no target's label holds {args.only}")

    env = dict(os.environ, WINEPREFIX=str(PREFIX), WINEDEBUG="-all", LC_ALL="C.UTF-8")
    start_server(env, args.cpu)
    try:
        times = measure(args.rounds, env, targets, args.cpu)
    finally:
        stop_server(env)
    report(args.rounds, times, targets)


if __name__ == "__main__":
    main()
