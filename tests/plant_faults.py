#!/usr/bin/env python3
"""Plants faults in src/, one at a time, and runs the whole suite on each.

A fault is one small change at one place: a comparison or a logical or
arithmetic operator swapped, a number off by one, true and false swapped, a
condition negated, a statement deleted. One that the suite lets pass is a
survivor: either the tests miss a behaviour, or the fault changes only speed
(growth policy, buffer sizes), which needs no test. Faults that do not build
are not counted.

  tests/plant_faults.py [-j WORKERS] [--sample N] [--seed S] [--all] [--only TEXT]
                        [--again LOG] [--cmake=OPTION]... [FILE...]

By default it plants a sample of 24 faults, drawn with a fixed seed (the same
sample every run; --seed draws another) from those of the files given, every
file of src/ when none is; --sample N plants N, and --all every one (all of
src/ is some 2,600 faults, many hours). --again LOG plants every fault that
survived in LOG, the output of an earlier run. Each fault's result is printed
as it comes, and at the end the counts, with what the whole run would take
at the sample's pace.

The workers (half the cores that this process may use, by default) each
build in their own copy of the tree, under a temp folder that is removed at
the end, also when the run is interrupted; the checkout itself is never
changed. The Windows tests are left out, and so are the lines that only a
Windows build compiles. `--cmake=-DMOTS_SANITIZE=ON` runs the suite under the
sanitizers, which also catch faults that overrun an array without changing
any output. Needs what ./test.sh needs.
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SAMPLE = 24
SEED = 1

SWAPS = [
    (r"<=", "<"),
    (r"(?<![<\w])<(?![<=])(?=\s)", "<="),
    (r">=", ">"),
    (r"(?<![->\w])>(?![>=])(?=\s)", ">="),
    (r"==", "!="),
    (r"!=", "=="),
    (r"&&", "||"),
    (r"\|\|", "&&"),
    (r"(?<=\s)\+(?=\s)", "-"),
    (r"(?<=\s)-(?=\s)", "+"),
    (r"\+\+", "--"),
    (r"(?<![-\w])--", "++"),
    (r"\+=", "-="),
    (r"-=", "+="),
    (r"(?<=\s)&(?=\s)", "|"),
    (r"(?<=\s)\|(?=\s)", "&"),
    (r"<<", ">>"),
    (r"\btrue\b", "false"),
    (r"\bfalse\b", "true"),
    (r"\breturn 0\b", "return 1"),
    (r"\breturn 1\b", "return 0"),
]


def code_part(line):
    """The line without its comment; None for lines that hold no code to change."""
    stripped = line.strip()
    if not stripped or stripped.startswith(("#", "//", "static_assert")):
        return None
    at = line.find("//")
    return line if at < 0 else line[:at]


def negated_conditions(line):
    """The line with the condition of its `if (` or `while (` negated."""
    for match in re.finditer(r"\b(if|while) \(", line):
        start = match.end()
        depth = 1
        for i in range(start, len(line)):
            depth += {"(": 1, ")": -1}.get(line[i], 0)
            if depth == 0:
                yield line[:start] + "!(" + line[start:i] + ")" + line[i:]
                break


def windows_only_lines(lines):
    """The indexes of the lines that only a Windows build compiles."""
    # For each open #if: the branch that only Windows compiles ("if", "else"
    # or None), and the branch that the lines now stand in.
    stack = []
    only = set()
    for number, line in enumerate(lines):
        directive = line.strip()
        if re.match(r"#\s*(ifdef\s+_WIN32|if\s+defined\(_WIN32\))\s*$", directive):
            stack.append(["if", "if"])
        elif re.match(r"#\s*ifndef\s+_WIN32\s*$", directive):
            stack.append(["else", "if"])
        elif re.match(r"#\s*if", directive):
            stack.append([None, "if"])
        elif re.match(r"#\s*else", directive) and stack:
            stack[-1][1] = "else"
        elif re.match(r"#\s*endif", directive) and stack:
            stack.pop()
        elif any(windows == branch for windows, branch in stack):
            only.add(number)
    return only


def mutants_of(path):
    lines = open(path, encoding="latin-1").read().split("\n")
    skipped = windows_only_lines(lines)
    for number, line in enumerate(lines):
        code = code_part(line)
        if code is None or number in skipped:
            continue
        rest = line[len(code):]
        changed = []
        for pattern, replacement in SWAPS:
            for match in re.finditer(pattern, code):
                changed.append(code[: match.start()] + replacement + code[match.end():])
        for match in re.finditer(r"(?<![\w.'\\])(\d+)(?![\w.'])", code):
            value = int(match.group(1))
            for other in {value + 1, max(value - 1, 0)} - {value}:
                changed.append(code[: match.start()] + str(other) + code[match.end():])
        changed.extend(negated_conditions(code))
        if code.rstrip().endswith(";") and not code.lstrip().startswith(("return", "using")):
            changed.append("")
        for new in changed:
            mutated = lines[:]
            mutated[number] = new + rest
            yield number + 1, line.strip(), (new + rest).strip(), "\n".join(mutated)


running = set()  # the commands under way, ended when the run is interrupted
running_lock = threading.Lock()


def run(command, cwd, log):
    with open(log, "w") as out:
        process = subprocess.Popen(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        with running_lock:
            running.add(process)
        try:
            return process.wait()
        finally:
            with running_lock:
                running.discard(process)


def end_running_commands():
    """Ends the commands under way, and waits for them, so that none writes in
    a tree that is being removed."""
    with running_lock:
        processes = list(running)
    for process in processes:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    for process in processes:
        process.wait()


def relative_source(name):
    """`name`, a path given on the command line, relative to the checkout."""
    relative = os.path.relpath(os.path.abspath(name), ROOT)
    if relative.startswith(".."):
        sys.exit(f"{name} is not inside the checkout {ROOT}")
    return relative


def survivors_in(log):
    """The faults that an earlier run printed as survivors, as (file, line's
    text, new text), so that they are found again where lines have moved."""
    found = set()
    for line in open(log, encoding="latin-1"):
        # Lines may start with the "[count, time]" that a run prints first.
        match = re.match(r"(?:\[[^\]]*\] )?survived (\S+):\d+: (.*?)  ->  (.*)$",
                         line.rstrip("\n"))
        if match:
            found.add(match.groups())
    return found


def usable_cores():
    """The cores that this process may run on (taskset, a cgroup's cpuset), which
    may be fewer than the machine has."""
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:  # a system without affinities
        return os.cpu_count() or 2


class Worker:
    def __init__(self, base, index, cmake_options):
        self.tree = os.path.join(base, f"tree{index}")
        self.build = os.path.join(self.tree, "build")
        files = subprocess.run(["git", "ls-files"], cwd=ROOT, capture_output=True, text=True,
                               check=True).stdout.split()
        for name in files:
            os.makedirs(os.path.dirname(os.path.join(self.tree, name)), exist_ok=True)
            shutil.copy2(os.path.join(ROOT, name), os.path.join(self.tree, name))
        self.log = os.path.join(self.tree, "log")
        self.cmake_options = cmake_options

    def prepare(self, jobs):
        """Configures and builds the tree as it is; False when that fails."""
        return (run(["cmake", "-S", ".", "-B", "build", "-DMOTS_WINDOWS_TESTS=OFF",
                     *self.cmake_options], self.tree, self.log) == 0
                and run(["cmake", "--build", "build", "--parallel", str(jobs)], self.tree,
                        self.log) == 0)

    def passes(self, jobs):
        if run(["cmake", "--build", "build", "--parallel", str(jobs)], self.tree, self.log) != 0:
            return None
        return run(["ctest", "--test-dir", "build", "--timeout", "60", "--stop-on-failure"],
                   self.tree, self.log) == 0

    def try_mutant(self, relative, text, jobs):
        path = os.path.join(self.tree, relative)
        original = open(path, encoding="latin-1").read()
        open(path, "w", encoding="latin-1").write(text)
        try:
            return self.passes(jobs)
        finally:
            open(path, "w", encoding="latin-1").write(original)


def main():
    cores = usable_cores()
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("-j", type=int, default=max(1, cores // 2), metavar="WORKERS",
                        help=f"workers side by side (default: half of the {cores} cores"
                             " that this process may use)")
    parser.add_argument("--sample", type=int, default=SAMPLE, metavar="N",
                        help=f"plant N faults drawn with the seed (default {SAMPLE})")
    parser.add_argument("--seed", type=int, default=SEED, metavar="S",
                        help=f"the seed that draws the sample (default {SEED})")
    parser.add_argument("--all", action="store_true",
                        help="plant every fault (all of src/: many hours)")
    parser.add_argument("--only", help="plant only in lines that hold this text")
    parser.add_argument("--again", metavar="LOG",
                        help="plant every fault that survived in LOG, an earlier run's output")
    parser.add_argument("--cmake", action="append", default=[], metavar="OPTION",
                        help="one more option for CMake (repeat for more)")
    parser.add_argument("files", nargs="*")
    options = parser.parse_args()
    files = [relative_source(name) for name in options.files] or sorted(
        os.path.relpath(os.path.join(folder, name), ROOT)
        for folder, _, names in os.walk(os.path.join(ROOT, "src")) for name in names)
    mutants = [(relative, *mutant) for relative in files
               for mutant in mutants_of(os.path.join(ROOT, relative))
               if not options.only or options.only in mutant[1]]
    drawn_from = None  # the number of faults that a sample is drawn from
    if options.again:
        wanted = survivors_in(options.again)
        mutants = [m for m in mutants if (m[0], m[2], m[3]) in wanted]
        print(f"planting the {len(mutants)} faults that survived in {options.again}", flush=True)
    elif options.all or len(mutants) <= options.sample:
        print(f"planting all {len(mutants)} faults of {len(files)} files", flush=True)
    else:
        print(f"planting {options.sample} of the {len(mutants)} faults of {len(files)} files,"
              f" drawn with seed {options.seed} (--all plants every one)", flush=True)
        drawn_from = len(mutants)
        chosen = random.Random(options.seed).sample(range(len(mutants)), options.sample)
        mutants = [mutants[i] for i in sorted(chosen)]
    # A SIGTERM ends the run like Ctrl-C, so that the trees are removed.
    signal.signal(signal.SIGTERM, lambda *_: (_ for _ in ()).throw(KeyboardInterrupt()))
    base = tempfile.mkdtemp(prefix="mots-faults-")
    try:
        plant(mutants, drawn_from, base, options, cores)
    except KeyboardInterrupt:
        end_running_commands()
        sys.exit("interrupted")
    finally:
        shutil.rmtree(base, ignore_errors=True)


def duration(seconds):
    if seconds < 120:
        return f"{seconds:.0f} s"
    return f"{seconds / 60:.0f} min" if seconds < 5400 else f"{seconds / 3600:.1f} h"


def plant(mutants, drawn_from, base, options, cores):
    started = time.monotonic()
    workers = [Worker(base, i, options.cmake) for i in range(options.j)]
    jobs = max(1, cores // len(workers))
    print(f"{len(workers)} workers of {jobs} build jobs each; building their trees", flush=True)
    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        if not all(pool.map(lambda worker: worker.prepare(jobs), workers)):
            sys.exit("the tree does not build before any fault is planted")
    if not workers[0].passes(cores):
        sys.exit("the suite fails before any fault is planted")
    ready = time.monotonic()
    print(f"built and the suite passes, in {duration(ready - started)}", flush=True)
    free = list(workers)

    def attempt(mutant):
        worker = free.pop()
        began = time.monotonic()
        try:
            return worker.try_mutant(mutant[0], mutant[4], jobs), time.monotonic() - began
        finally:
            free.append(worker)

    counts = {"caught": 0, "survived": 0, "did not build": 0}
    pool = concurrent.futures.ThreadPoolExecutor(len(workers))
    try:
        futures = {pool.submit(attempt, mutant): mutant for mutant in mutants}
        for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
            relative, number, before, after = futures[future][:4]
            outcome, seconds = future.result()
            key = {True: "survived", False: "caught", None: "did not build"}[outcome]
            counts[key] += 1
            print(f"[{done}/{len(mutants)}, {seconds:.0f} s] {key} {relative}:{number}: {before}"
                  f"  ->  {after}", flush=True)
    finally:
        pool.shutdown(wait=False, cancel_futures=True)
    ended = time.monotonic()
    print(", ".join(f"{count} {key}" for key, count in counts.items()) +
          f", in {duration(ended - started)}", flush=True)
    if drawn_from:
        whole = ready - started + (ended - ready) * drawn_from / len(mutants)
        print(f"all {drawn_from} faults (--all) would take about {duration(whole)} at this"
              f" sample's pace, with {len(workers)} workers", flush=True)


if __name__ == "__main__":
    main()
