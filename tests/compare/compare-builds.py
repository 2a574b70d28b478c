#!/usr/bin/env python3
"""Two builds of towerflux side by side on random data sets.

    tests/compare/compare-builds.py OLD_BUILD NEW_BUILD [--cases N] [--seed S] [--tools]

Each case is a directory with a random KVBMET.INP (heights, column slots
and a format line, plausible or broken), a random TOWER.MET laid out by that
format line (with commas, blanks, exponents, stray characters, missing line
ends now and then) and a random console answer. Both builds' towerflux runs
the case in a fresh copy of it; their standard output, standard error, exit
status and every file left behind must be the same bytes. With --tools,
towerflux-check (no arguments, and --records 1-3) and towerflux-dump on the
output file are compared as well.

Exit status 0 when every case agrees, 1 on the first difference (the case is
kept and named), 2 for a command line it does not understand.
"""

from __future__ import annotations

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

EDITS_REAL = "FEDG"


def real_text(rng: random.Random) -> str:
    """A plausible or odd free-form real for the control file."""
    choice = rng.random()
    if choice < 0.8:
        return f"{rng.uniform(0.01, 60):.{rng.randint(0, 4)}f}"
    return rng.choice(["0", "-1", "1e3", "2.5E-2", "x", "1e40", ".", "", "3*", "2*1.5"])


def control_file(rng: random.Random) -> tuple[str, str]:
    """The text of a control file and its format line."""
    heights = sorted(rng.uniform(0.01, 50) for _ in range(4))
    if rng.random() < 0.85:
        values = [f"{h:.{rng.randint(1, 3)}f}" for h in heights]
    else:
        values = [real_text(rng) for _ in range(rng.randint(2, 5))]
    sep = rng.choice([" ", "  ", ",", ", ", "\t", "\n"])
    slots = list(range(1, 8))
    if rng.random() < 0.5:
        rng.shuffle(slots)
    slot_texts = [str(s) for s in slots]
    if rng.random() < 0.08:
        slot_texts[rng.randrange(7)] = rng.choice(["0", "8", "-1", "x", "2.5"])
    if rng.random() < 0.05:
        slot_texts = slot_texts[: rng.randint(0, 6)]
    fmt = format_line(rng)
    end = rng.choice(["\r\n", "\n"])
    text = sep.join(values) + end + " ".join(slot_texts) + end + fmt + end
    if rng.random() < 0.05:
        text = text[: rng.randint(0, len(text))]
    return text, fmt


def field(rng: random.Random) -> str:
    kind = rng.random()
    if kind < 0.25:
        return f"I{rng.randint(1, 8)}"
    edit = rng.choice(EDITS_REAL)
    w = rng.randint(1, 20)
    d = rng.randint(0, min(w, 9))
    if rng.random() < 0.1:
        return f"{edit}{w}"
    return f"{edit}{w}.{d}"


def element(rng: random.Random, depth: int) -> str:
    kind = rng.random()
    if kind < 0.55:
        r = rng.choice(["", "", "", "2", "3", "7"])
        return r + field(rng)
    if kind < 0.7:
        return rng.choice([f"{rng.randint(1, 5)}X", f"T{rng.randint(1, 60)}",
                           f"TL{rng.randint(1, 9)}", f"TR{rng.randint(1, 9)}"])
    if kind < 0.78:
        return rng.choice(["BN", "BZ", f"{rng.randint(-3, 3)}P", "/", "SP", "S", ":"])
    if kind < 0.85 and depth < 3:
        inner = ",".join(element(rng, depth + 1) for _ in range(rng.randint(1, 3)))
        return f"{rng.choice(['', '2', '3'])}({inner})"
    if kind < 0.9:
        return rng.choice(["'x'", "A4", "Z8", "A", "Q", "F", "I0", "E0.0", "H"])
    return field(rng)


def format_line(rng: random.Random) -> str:
    roll = rng.random()
    if roll < 0.45:
        return rng.choice(["(2I3,7F8.2)", "(2I5,7F10.0)", "(2I5,7E16.8)", "(2I3,7F8.2)",
                           "(I3,I3,7F8.2)", "(2I4,7F9.3)", "(2I5,7F10.3)"])
    if roll < 0.95:
        # Most made formats read the day and hour as the usual ones do.
        lead = [rng.choice(["2I3", "I3,I3", "2I5", "2I4"])] if rng.random() < 0.7 else []
        return "(" + ",".join(lead + [element(rng, 0) for _ in range(rng.randint(1, 9))]) + ")"
    return rng.choice(["", "2I3,7F8.2", "(2I3,7F8.2", "((((((((I3))))))))", "(2I3,7F8.2))",
                       "(2I3,,7F8.2)", "(2I3,7F8.99)", "(99999999999I3)"])


def value(rng: random.Random, slot: int) -> float:
    if slot in (2, 5):  # winds
        if rng.random() < 0.05:
            return 0.0
        return rng.uniform(0.0, 15.0)
    if slot == 4:
        return rng.uniform(-100, 2000)
    return rng.uniform(250.0, 320.0)


def tower_record(rng: random.Random, fmt: str, day: int, hour: int) -> str:
    """One record, laid out for the usual formats and roughly for others."""
    vals = [value(rng, s) for s in range(1, 8)]
    if rng.random() < 0.1:
        vals[4] = vals[1]  # equal winds
    if fmt.startswith("(2I5,7F10.0)"):
        parts = [str(day), str(hour)] + [f"{v:.{rng.randint(0, 4)}f}" for v in vals]
        record = ",".join(parts)
    elif "E16.8" in fmt:
        record = f"{day:5d}{hour:5d}" + "".join(f"{v:16.8E}" for v in vals)
    else:
        width = rng.choice([8, 8, 9, 10])
        record = f"{day:3d}{hour:3d}" + "".join(f"{v:{width}.2f}" for v in vals)
    if rng.random() < 0.08:
        pos = rng.randrange(len(record) + 1)
        record = record[:pos] + rng.choice([" ", ",", "x", "\t", "e", "-", ".", "#", "+"]) + record[pos:]
    if rng.random() < 0.04:
        record = record[: rng.randrange(len(record) + 1)]
    return record


def tower_file(rng: random.Random, fmt: str) -> str:
    hours = rng.choice([0, 1, 2, 5, 24, 50, 200])
    end = rng.choice(["\r\n", "\r\n", "\n"])
    day, hour = rng.randint(1, 366), rng.randint(1, 24)
    lines = []
    for _ in range(hours):
        lines.append(tower_record(rng, fmt, day, hour))
        hour += 1
        if hour > 24:
            hour, day = 1, day % 366 + 1
    text = end.join(lines)
    if lines and rng.random() < 0.85:
        text += end
    if rng.random() < 0.03:
        text += "\x1a"
    if rng.random() < 0.03:
        text += "\n\n"
    return text


def answer(rng: random.Random) -> bytes:
    if rng.random() < 0.85:
        return rng.choice([b"1\n", b"2\n", b"1\r\n", b"2\r\n", b" 2\n", b"1,2\n", b"2 9\n"])
    return rng.choice([b"3\n", b",\n", b"", b"x\n", b"\n\n1\n"])


def run(command: list[str], directory: Path, stdin: bytes) -> tuple:
    try:
        done = subprocess.run(command, cwd=directory, input=stdin, capture_output=True,
                              timeout=60)
        status = done.returncode
        out, err = done.stdout, done.stderr
    except subprocess.TimeoutExpired:
        status, out, err = "timeout", b"", b""
    files = {p.name: p.read_bytes() for p in sorted(directory.iterdir()) if p.is_file()}
    return status, out, err, files


def compare_case(case: Path, old: Path, new: Path, stdin: bytes, tools: bool, scratch: Path) -> str:
    """Empty when both builds agree, else what differs."""
    commands = [(["towerflux"], stdin)]
    if tools:
        commands += [(["towerflux-check"], b""), (["towerflux-check", "--records", "1-3"], b""),
                     (["towerflux-run-then-dump"], stdin)]
    for words, given in commands:
        outcomes = []
        for build in (old, new):
            where = scratch / build.name
            shutil.rmtree(where, ignore_errors=True)
            shutil.copytree(case, where)
            if words[0] == "towerflux-run-then-dump":
                run([str(build / "towerflux")], where, given)
                name = "TOWER.BIN" if (where / "TOWER.BIN").exists() else "TOWER.ASC"
                outcomes.append(run([str(build / "towerflux-dump"), name], where, b""))
            else:
                outcomes.append(run([str(build / words[0])] + words[1:], where, given))
        if outcomes[0] != outcomes[1]:
            a, b = outcomes
            parts = [n for n, x, y in zip(("status", "stdout", "stderr", "files"), a, b) if x != y]
            return f"{' '.join(words)}: {', '.join(parts)} differ ({a[0]} against {b[0]})"
    return ""


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("old", type=Path)
    parser.add_argument("new", type=Path)
    parser.add_argument("--cases", type=int, default=3000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--tools", action="store_true")
    args = parser.parse_args(argv)
    for build in (args.old, args.new):
        if not (build / "towerflux").is_file():
            parser.error(f"{build} holds no towerflux")
    rng = random.Random(args.seed)
    work = Path(tempfile.mkdtemp(prefix="towerflux-compare-"))
    reports: dict[str, int] = {}
    try:
        for number in range(1, args.cases + 1):
            case = work / "case"
            shutil.rmtree(case, ignore_errors=True)
            case.mkdir()
            control, fmt = control_file(rng)
            (case / "KVBMET.INP").write_bytes(control.encode("latin-1"))
            (case / "TOWER.MET").write_bytes(tower_file(rng, fmt).encode("latin-1"))
            stdin = answer(rng)
            difference = compare_case(case, args.old.resolve(), args.new.resolve(), stdin,
                                      args.tools, work)
            if difference:
                kept = Path(tempfile.mkdtemp(prefix="towerflux-difference-"))
                shutil.copytree(case, kept, dirs_exist_ok=True)
                (kept / "ANSWER").write_bytes(stdin)
                print(f"case {number}: {difference}; kept in {kept}")
                return 1
            status = run([str(args.new / "towerflux")], case, stdin)
            first = status[2].split(b"\n")[1][:26].decode("latin-1") if status[2] else "normal end"
            reports[first] = reports.get(first, 0) + 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{args.cases} cases, both builds alike; how the runs ended:")
    for text, count in sorted(reports.items(), key=lambda item: -item[1]):
        print(f"  {count:6d}  {text}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
