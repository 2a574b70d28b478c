"""Times the Python package against the program on generated tower data.

    bench/run-python-benchmark.sh [--hours N] [--rounds R]

Figures, each the median of R rounds (wall time):
- the program's binary run (answer 2) on N hours, a process of its own;
- compute() on the same N hours, from a frame read beforehand, and the
  whole way read_tower() + compute() + write_output();
- read_output() of the run's TOWER.BIN.
The targets: compute within the program's binary run on the same hours, and
read_output of a 10^6-hour TOWER.BIN under 0.1 s. Before timing, compute's
TOWER.BIN is checked to be the program's, byte for byte.
"""

from __future__ import annotations

import argparse
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import towerflux as tf
from towerflux._program import program_path


def median_time(action, rounds: int) -> float:
    times = []
    for _ in range(rounds):
        started = time.perf_counter()
        action()
        times.append(time.perf_counter() - started)
    return statistics.median(times)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--hours", type=int, default=1_000_000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--form", default="fixed", choices=["fixed", "comma", "wide"])
    parser.add_argument("--generator", required=True)
    options = parser.parse_args()

    scratch = Path(tempfile.mkdtemp(prefix="towerflux-python-bench-"))
    try:
        subprocess.run([options.generator, "--hours", str(options.hours), "--form", options.form,
                        "--dir", str(scratch)], check=True, capture_output=True)
        program = program_path()

        def program_run() -> None:
            done = subprocess.run([program], cwd=scratch, input=b"2\n", capture_output=True)
            assert done.returncode == 0, done.stderr

        control = tf.read_control(scratch / "KVBMET.INP")
        frame = tf.read_tower(scratch / "TOWER.MET", control)
        program_run()
        tf.write_output(tf.compute(frame, control), scratch / "mine.bin")
        if (scratch / "mine.bin").read_bytes() != (scratch / "TOWER.BIN").read_bytes():
            print("python-benchmark: compute's TOWER.BIN differs from the program's", file=sys.stderr)
            return 1

        def whole_way() -> None:
            hours = tf.compute(tf.read_tower(scratch / "TOWER.MET", control), control)
            tf.write_output(hours, scratch / "mine.bin")

        # Interleaved rounds, so a slow patch of a shared machine hits all alike.
        figures: dict[str, list[float]] = {k: [] for k in
                                           ("program", "compute", "whole", "read_output")}
        for _ in range(options.rounds):
            figures["program"].append(median_time(program_run, 1))
            figures["compute"].append(median_time(lambda: tf.compute(frame, control), 1))
            figures["whole"].append(median_time(whole_way, 1))
            figures["read_output"].append(
                median_time(lambda: tf.read_output(scratch / "TOWER.BIN"), 1))
        m = {k: statistics.median(v) for k, v in figures.items()}
        n = options.hours
        print(f"{n} hours, {options.form} records, median of {options.rounds} rounds")
        print(f"  program, binary run             {m['program']:8.3f} s")
        print(f"  compute(frame)                  {m['compute']:8.3f} s   "
              f"{m['compute'] / m['program']:.2f} of the program's run "
              f"({'within' if m['compute'] <= m['program'] else 'NOT within'})")
        print(f"  read_tower+compute+write_output {m['whole']:8.3f} s   "
              f"{m['whole'] / m['program']:.2f} of the program's run")
        target = 0.1 * n / 1_000_000
        print(f"  read_output(TOWER.BIN)          {m['read_output']:8.3f} s   "
              f"target {target:.3f} s ({'met' if m['read_output'] < target else 'NOT met'})")
        return 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
