#!/usr/bin/python3
"""Time towerflux.import_csv on a year of logger data: hourly, and ten-minute records averaged.

Run with an interpreter that has the package (a venv of the README's install line, or
PYTHONPATH pointing at an installed build):

    VENV/bin/python bench/import-csv.py [--rounds N] [--keep DIR]

Each case writes a TOA5 file of a year (8760 hourly records, or 52560 ten-minute records)
in degrees Celsius, m/s and mbar, then imports it into a fresh directory: reading, units,
hours, KVBMET.INP, TOWER.MET and the check. The figures are the median and the best of the
rounds; the target is an hourly year in under 1 s.
"""

from __future__ import annotations

import argparse
import csv
import shutil
import statistics
import tempfile
import time
from pathlib import Path

import numpy as np
import pandas as pd

import towerflux

COLUMNS = {"T1": "AirTC_2m", "U1": "WS_2m", "T2": "AirTC_10m", "U2": "WS_10m",
           "T3": "AirTC_20m", "T0": "SurfTC", "CARRY": "BP_mbar"}
HEIGHTS = (0.1, 2.0, 10.0, 20.0)
TARGET = 1.0  # seconds for an hourly year


def write_year(path: Path, step: str) -> int:
    """A year of TOA5 records every ``step``, with a daily and a yearly swing of temperature."""
    stamps = pd.date_range("2023-01-01", "2024-01-01", freq=step)[1:]
    n = len(stamps)
    rng = np.random.default_rng(7)
    days = (stamps - stamps[0]).total_seconds().to_numpy() / 86400.0
    air = 9.0 - 9.0 * np.cos(2 * np.pi * days / 365) - 4.0 * np.cos(2 * np.pi * days)
    wind = rng.gamma(3.0, 1.0, n) + 0.3
    frame = pd.DataFrame({
        "TIMESTAMP": stamps.strftime("%Y-%m-%d %H:%M:%S"),
        "RECORD": np.arange(n),
        "AirTC_2m": np.round(air, 2),
        "WS_2m": np.round(wind, 2),
        "AirTC_10m": np.round(air + 0.2 * np.cos(2 * np.pi * days), 2),
        "WS_10m": np.round(wind * 1.4, 2),
        "AirTC_20m": np.round(air + 0.4 * np.cos(2 * np.pi * days), 2),
        "SurfTC": np.round(air - 1.5 * np.cos(2 * np.pi * days), 2),
        "BP_mbar": np.round(1013.0 + rng.normal(0.0, 6.0, n), 1),
    })
    with open(path, "w", newline="") as file:
        file.write('"TOA5","Tower","CR1000","1234","CR1000.Std.32","CPU:tower.CR1","5678",'
                   '"Bench"\n')
        file.write(",".join(f'"{name}"' for name in frame.columns) + "\n")
        file.write('"TS","RN","Deg C","meters/second","Deg C","meters/second","Deg C","Deg C",'
                   '"mbar"\n')
        file.write('"","","Avg","Avg","Avg","Avg","Avg","Smp","Smp"\n')
        frame.to_csv(file, header=False, index=False, quoting=csv.QUOTE_NONNUMERIC)
    return n


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--keep", type=Path, help="keep the data and the files written here")
    arguments = parser.parse_args()
    scratch = Path(tempfile.mkdtemp(prefix="towerflux-bench-import-"))
    work = arguments.keep or scratch
    work.mkdir(parents=True, exist_ok=True)
    cases = [("hourly year", "1h", False), ("10-minute year, --average", "10min", True)]
    print(f"{'case':28} {'records':>8} {'hours':>6} {'read (s)':>9} {'import (s)':>11} "
          f"{'best (s)':>9}  target")
    try:
        for name, step, average in cases:
            data = work / f"year-{step}.dat"
            records = write_year(data, step)
            reads, imports = [], []
            for round_ in range(arguments.rounds):
                start = time.perf_counter()
                towerflux.read_logger(data, columns=COLUMNS, average=average)
                reads.append(time.perf_counter() - start)
                out = work / f"out-{step}-{round_}"
                start = time.perf_counter()
                result = towerflux.import_csv(data, heights=HEIGHTS, columns=COLUMNS,
                                              average=average, out=out, force=True)
                imports.append(time.perf_counter() - start)
                if round_ and not arguments.keep:
                    shutil.rmtree(out)
            median = statistics.median(imports)
            verdict = ("ok" if median < TARGET else "MISS") if not average else "-"
            print(f"{name:28} {records:8} {len(result.frame):6} {statistics.median(reads):9.3f} "
                  f"{median:11.3f} {min(imports):9.3f}  {verdict}")
            if result.findings:
                print(f"  the check found {len(result.findings)} warnings, the first: "
                      f"{result.findings[0].message}")
    finally:
        if not arguments.keep:
            shutil.rmtree(scratch)
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
