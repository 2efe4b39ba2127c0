#!/usr/bin/env python3
"""Times a whole run of the tool with its output on a pseudo-terminal, read as
fast as it comes, paired with the same run to a file, and counts the write
calls of the terminal run with strace.

    bench/pty_run.py ROUNDS DIR LETTERS MOTS

Runs in DIR with standard input from the file LETTERS (so the tool does not
wait for a key). Prints on one line: the median of the file runs and of the
terminal runs (ms), the median ratio terminal / file with its quartiles, and
the write calls of one terminal run."""
import os
import pty
import statistics
import subprocess
import sys
import tempfile
import time


def run_on_terminal(command, letters):
    """Runs `command` with its output on a new pseudo-terminal; returns what came."""
    main, side = pty.openpty()
    with open(letters, "rb") as stdin:
        process = subprocess.Popen(command, stdin=stdin, stdout=side, stderr=side)
    os.close(side)
    out = bytearray()
    while True:
        try:
            chunk = os.read(main, 1 << 16)
        except OSError:  # EIO once the tool has closed its side
            break
        if not chunk:
            break
        out += chunk
    os.close(main)
    process.wait()
    return bytes(out)


def run_to_file(command, letters):
    with open(letters, "rb") as stdin, tempfile.TemporaryFile() as out:
        subprocess.run(command, stdin=stdin, stdout=out, check=True)


def timed(function, *args):
    start = time.perf_counter()
    function(*args)
    return (time.perf_counter() - start) * 1000


def quartiles(values):
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], q[2]


def main():
    rounds, folder, letters, mots = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    os.chdir(folder)
    command = [mots]
    for _ in range(5):  # warm-up
        run_to_file(command, letters)
        run_on_terminal(command, letters)
    file_ms, terminal_ms, ratios = [], [], []
    for _ in range(rounds):
        file_ms.append(timed(run_to_file, command, letters))
        terminal_ms.append(timed(run_on_terminal, command, letters))
        ratios.append(terminal_ms[-1] / file_ms[-1])
    with tempfile.NamedTemporaryFile() as counts:
        run_on_terminal(["strace", "-c", "-e", "trace=write", "-o", counts.name] + command, letters)
        calls = next(line.split()[3] for line in open(counts.name) if line.rstrip().endswith("write"))
    low, high = quartiles(ratios)
    print("%.3f %.3f %.3f %.3f %.3f %s" % (statistics.median(file_ms), statistics.median(terminal_ms),
                                           statistics.median(ratios), low, high, calls))


if __name__ == "__main__":
    main()
