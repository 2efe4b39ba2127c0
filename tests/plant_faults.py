#!/usr/bin/env python3
"""Plants faults in src/, one at a time, and runs the whole suite on each.

A fault is one small change at one place: a comparison or a logical or
arithmetic operator swapped, a number off by one, true and false swapped, a
condition negated, a statement deleted. One that the suite lets pass is
printed: either the tests miss a behaviour, or the fault changes only speed
(growth policy, buffer sizes), which needs no test. Faults that do not build
are not counted.

  tests/plant_faults.py [-j WORKERS] [--only TEXT] [--again LOG] [--cmake=OPTION]... [FILE...]

Each worker builds in its own copy of the tree, under a temp folder that is
removed at the end, also when the run is interrupted; the checkout itself is
never changed. The Windows tests are left out, and so are the lines that only
a Windows build compiles. `--cmake=-DMOTS_SANITIZE=ON` runs the suite under
the sanitizers, which also catch faults that overrun an array without
changing any output; `--again LOG` plants only the faults that survived in
LOG, the output of an earlier run. Needs what ./test.sh needs.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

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
        match = re.match(r"survived (\S+):\d+: (.*?)  ->  (.*)$", line.rstrip("\n"))
        if match:
            found.add(match.groups())
    return found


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
        if run(["cmake", "-S", ".", "-B", "build", "-DMOTS_WINDOWS_TESTS=OFF", *cmake_options],
               self.tree, self.log) != 0:
            sys.exit(f"configure failed, see {self.log}")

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
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("-j", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--only", help="plant only in lines that hold this text")
    parser.add_argument("--again", metavar="LOG",
                        help="plant only the faults that survived in LOG, an earlier run's output")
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
    if options.again:
        wanted = survivors_in(options.again)
        mutants = [m for m in mutants if (m[0], m[2], m[3]) in wanted]
    # A SIGTERM ends the run like Ctrl-C, so that the trees are removed.
    signal.signal(signal.SIGTERM, lambda *_: (_ for _ in ()).throw(KeyboardInterrupt()))
    base = tempfile.mkdtemp(prefix="mots-faults-")
    try:
        plant(mutants, base, options)
    except KeyboardInterrupt:
        end_running_commands()
        sys.exit("interrupted")
    finally:
        shutil.rmtree(base, ignore_errors=True)


def plant(mutants, base, options):
    workers = [Worker(base, i, options.cmake) for i in range(options.j)]
    if not workers[0].passes(os.cpu_count() or 2):
        sys.exit("the suite fails before any fault is planted")
    free = list(workers)
    jobs = max(1, (os.cpu_count() or 2) // len(workers))

    def attempt(mutant):
        worker = free.pop()
        try:
            return mutant, worker.try_mutant(mutant[0], mutant[4], jobs)
        finally:
            free.append(worker)

    counts = {"caught": 0, "survived": 0, "did not build": 0}
    pool = concurrent.futures.ThreadPoolExecutor(len(workers))
    try:
        for (relative, number, before, after, _), outcome in pool.map(attempt, mutants):
            key = {True: "survived", False: "caught", None: "did not build"}[outcome]
            counts[key] += 1
            if outcome:
                print(f"survived {relative}:{number}: {before}  ->  {after}", flush=True)
    finally:
        pool.shutdown(wait=False, cancel_futures=True)
    print(", ".join(f"{count} {key}" for key, count in counts.items()))


if __name__ == "__main__":
    main()
