"""Logger files to KVBMET.INP and TOWER.MET: import_csv and the command towerflux-import."""

from __future__ import annotations

import argparse
import dataclasses
import math
import os
import shutil
import sys
import tempfile
from collections.abc import Mapping, Sequence
from dataclasses import dataclass, field
from pathlib import Path
from typing import TYPE_CHECKING, Literal, TextIO

import numpy as np
import pandas as pd

from .logger import QUANTITIES, BadArgument, LoggerFileError, listing, read_logger

if TYPE_CHECKING:
    from . import Control, Finding

__all__ = ["ImportResult", "LoggerFileError", "import_csv", "main", "read_logger"]

SLOTS = (1, 2, 3, 4, 5, 6, 7)
CONTROL_NAME = "KVBMET.INP"
TOWER_NAME = "TOWER.MET"
WIDTH = 8  # of the default format line (2I3,7F8.2)


@dataclass
class ImportResult:
    """What :func:`import_csv` wrote and found.

    Attributes
    ----------
    frame : DataFrame
        The hours written, as ``read_tower`` gives them back: ``day, hour, T1, U1, T2, CARRY,
        U2, T3, T0``.
    times : DatetimeIndex
        Each hour's time as the logger marks it.
    control : Control
        The control data written to ``KVBMET.INP``.
    files : tuple of Path
        The control file and the tower data file written.
    notes, filled, left_out : list of str
        What the import found and did; the hours filled; the hours not written.
    findings : list of Finding
        The check's findings on the files written (warnings: the run would end normally).
    """

    frame: pd.DataFrame
    times: pd.DatetimeIndex
    control: Control
    files: tuple[Path, Path]
    notes: list[str] = field(default_factory=list)
    filled: list[str] = field(default_factory=list)
    left_out: list[str] = field(default_factory=list)
    findings: list[Finding] = field(default_factory=list)


def default_format(frame: pd.DataFrame) -> str:
    """The format line ``(2I3,7Fw.2)`` whose fields hold every value of ``frame``.

    ``w`` is 8 unless a value needs more; every field keeps a blank before its value, so the
    records stay readable as columns of words.
    """
    values = frame[list(QUANTITIES)].to_numpy(dtype=np.float64)
    longest = max(len(f"{values.max():.2f}"), len(f"{values.min():.2f}")) if values.size else 0
    return f"(2I3,7F{max(WIDTH, longest + 1)}.2)"


def _heights(heights: Sequence[float]) -> tuple[float, float, float, float]:
    try:
        values = tuple(float(z) for z in heights)
    except (TypeError, ValueError):
        raise BadArgument("heights", f"four numbers Z0 Z1 Z2 Z3, not {heights!r}") from None
    if len(values) != 4 or not all(math.isfinite(z) for z in values):
        raise BadArgument("heights", f"four finite numbers Z0 Z1 Z2 Z3, not {heights!r}")
    return values  # type: ignore[return-value]


def _refuse_existing(paths: Sequence[Path]) -> None:
    there = [str(p) for p in paths if p.exists()]
    if there:
        raise FileExistsError(f"{' and '.join(there)} already there: nothing written "
                              "(--force overwrites)")


def _write_tower(frame: pd.DataFrame, times: pd.DatetimeIndex, path: Path,
                 control: Control) -> None:
    from . import RunError, write_tower

    try:
        write_tower(frame, path, control)
        return
    except (ValueError, RunError):
        pass
    # Refused: written again with each row labelled by its hour, so that the message names
    # the hour and its time stamp; the labels are made only for a refusal.
    labels = [f"day {day} hour {hour} ({time:%Y-%m-%d %H:%M})"
              for day, hour, time in zip(frame["day"], frame["hour"], times)]
    try:
        write_tower(frame.set_axis(labels), path, control)
    except (ValueError, RunError) as error:
        raise LoggerFileError(f"the format line {control.format} cannot write the hours: "
                              f"{error}; nothing written") from None


def _write(frame: pd.DataFrame, times: pd.DatetimeIndex, control: Control,
           targets: tuple[Path, Path], force: bool) -> list[Finding]:
    """Write both files beside their places, check them there, then rename them into place.

    Nothing reaches the targets unless both files were written whole and the check finds that
    the program would read them to the end.
    """
    from . import check

    directory = targets[0].parent
    if directory.exists() and not directory.is_dir():
        raise NotADirectoryError(f"{directory} is not a directory: nothing written")
    made = not directory.exists()
    directory.mkdir(parents=True, exist_ok=True)
    staging = Path(tempfile.mkdtemp(prefix=".towerflux-import-", dir=directory))
    written = False
    try:
        staged = (staging / CONTROL_NAME, staging / TOWER_NAME)
        control.write(staged[0])
        _write_tower(frame, times, staged[1], control)
        names = {str(s): str(t) for s, t in zip(staged, targets)}
        findings = [dataclasses.replace(f, file=names.get(f.file, f.file))
                    for f in check(staged[0], staged[1])]
        if any(f.severity == "error" for f in findings):
            raise LoggerFileError("the program would not read the files to their end, "
                                  "nothing written:\n" + "\n".join(map(str, findings)))
        if not force:
            _refuse_existing(targets)
        new = [target for target in targets if not target.exists()]
        placed: list[Path] = []
        try:
            for source, target in zip(reversed(staged), reversed(targets)):
                os.replace(source, target)
                placed.append(target)
        except OSError:
            # One file of the pair without the other would be read with the wrong control data.
            for target in placed:
                if target in new:
                    target.unlink()
            raise
        written = True
        return findings
    finally:
        shutil.rmtree(staging, ignore_errors=True)
        if made and not written:
            # A directory made for files that were then refused goes too, if still empty.
            try:
                directory.rmdir()
            except OSError:
                pass


def import_csv(
    path: str | os.PathLike[str],
    *,
    heights: Sequence[float],
    columns: Mapping[str, str],
    time: str | None = None,
    time_marks: Literal["end", "start"] = "end",
    time_format: str | None = None,
    units: Mapping[str, str] | None = None,
    missing: Sequence[str] = (),
    average: bool = False,
    min_share: float = 0.75,
    fill: Literal["linear"] | None = None,
    max_gap: int | None = None,
    drop: bool = False,
    year: int | None = None,
    format: str | None = None,
    out: str | os.PathLike[str] = ".",
    force: bool = False,
) -> ImportResult:
    """Import a logger file: write ``KVBMET.INP`` and ``TOWER.MET`` and check them.

    The hours are read as :func:`read_logger` reads them (its parameters are the same); the
    control file gets ``heights``, the slots 1 2 3 4 5 6 7 and the format line; the tower data
    file one record an hour, with CR LF. Both are written through temporary files renamed into
    place once the check has found that the program would read them to their end.

    Parameters
    ----------
    heights : sequence of float
        ``Z0`` (roughness length), ``Z1``, ``Z2``, ``Z3`` in metres.
    format : str, optional
        The format line; by default ``(2I3,7F8.2)``, its fields widened when a value needs it.
        The values are rounded to two decimals whatever the format, so a format whose fields
        hold fewer is refused.
    out : path-like
        The directory to write into, made when missing.
    force : bool
        Overwrite files already there; otherwise they are left alone and nothing is written.

    Returns
    -------
    ImportResult

    Raises
    ------
    ValueError
        For an argument that cannot be used; the message names it.
    LoggerFileError
        For a logger file that cannot be imported as asked (see :func:`read_logger`), or hours
        that the format line does not hold.
    FileExistsError
        When a file to write is already there and ``force`` is not given.
    """
    from . import Control

    z = _heights(heights)
    if format is not None and (not isinstance(format, str) or not format.strip()):
        raise BadArgument("format", f"a format line such as (2I3,7F8.2), not {format!r}")
    targets = (Path(out) / CONTROL_NAME, Path(out) / TOWER_NAME)
    if not force:
        _refuse_existing(targets)
    frame = read_logger(path, columns=columns, time=time, time_marks=time_marks,
                        time_format=time_format, units=units, missing=missing, average=average,
                        min_share=min_share, fill=fill, max_gap=max_gap, drop=drop, year=year)
    said = frame.attrs
    try:
        control = Control(heights=z, slots=SLOTS, format=format or default_format(frame))
    except ValueError as error:
        raise BadArgument("format", str(error)) from None
    findings = _write(frame, said["times"], control, targets, force)
    return ImportResult(frame, said["times"], control, targets, said["notes"], said["filled"],
                        said["left_out"], findings)


# ---------------------------------------------------------------------------------------------
# The command


TOOL = "towerflux-import"
USAGE_STATUS = 2

DESCRIPTION = """\
Turn a logger file (a CSV file with a header row of names, or a TOA5 file) into KVBMET.INP
and TOWER.MET for towerflux, then check them as towerflux-check does.

Temperatures are written in kelvin and winds in m/s, from the units of a TOA5 units row or
of --units (degC, degF, K; m/s, km/h, knots, mph, and the spellings loggers write). A time
stamp marks the end of its hour unless --time-marks start: 01:00 is hour 1 and midnight
hour 24 of the day before. Empty fields, NaN, NAN, NA, -9999, -999 and the --missing codes
are missing values. An hour missing, repeated or holding a missing value is refused, all
such hours listed, unless --fill linear --max-gap N fills the gaps of up to N hours or
--drop writes the complete hours only.
"""

EPILOG = """\
Exit status: 0 when both files are written, 1 when the import is refused (nothing is
written), 2 for a command line that is not understood."""


class _Parser(argparse.ArgumentParser):
    def error(self, message: str) -> None:  # type: ignore[override]
        _usage_error(message)


class _UsageError(Exception):
    pass


def _usage_error(message: str) -> None:
    raise _UsageError(message)


def _pairs(option: str, text: str) -> dict[str, str]:
    pairs: dict[str, str] = {}
    for item in text.split(","):
        name, equals, value = item.partition("=")
        name, value = name.strip(), value.strip()
        if not equals or not name or not value:
            _usage_error(f"option '{option}' needs NAME=VALUE pairs separated by commas, "
                         f"not {item!r}")
        if name in pairs:
            _usage_error(f"option '{option}' names {name} twice")
        pairs[name] = value
    return pairs


def _parser() -> argparse.ArgumentParser:
    parser = _Parser(prog=TOOL, description=DESCRIPTION, epilog=EPILOG, add_help=False,
                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("data", metavar="DATA.csv", help="the logger file")
    parser.add_argument("--heights", nargs=4, type=float, required=True,
                        metavar=("Z0", "Z1", "Z2", "Z3"),
                        help="the roughness length and the three heights, in metres")
    parser.add_argument("--columns", required=True, metavar="T1=NAME,U1=NAME,...",
                        help="the file's column of each of T1, U1, T2, U2, T3, T0 and, "
                             "when the file has it, CARRY (0 otherwise)")
    parser.add_argument("--time", metavar="NAME", help="the time column (default TIMESTAMP)")
    parser.add_argument("--time-marks", choices=("end", "start"), default="end",
                        help="whether a stamp marks the end (default) or the start of its hour")
    parser.add_argument("--time-format", metavar="FORMAT",
                        help="a strftime format of the stamps, such as %%d.%%m.%%Y %%H:%%M")
    parser.add_argument("--units", metavar="NAME=UNIT,...",
                        help="units by column (or quantity), over a TOA5 units row")
    parser.add_argument("--missing", metavar="CODE,...", action="append", default=[],
                        help="further missing-value codes")
    parser.add_argument("--average", action="store_true",
                        help="average records more frequent than hourly to hours")
    parser.add_argument("--min-share", type=float, default=0.75, metavar="SHARE",
                        help="with --average, the least share of an hour's records a value "
                             "needs (default 0.75)")
    parser.add_argument("--fill", choices=("linear",),
                        help="fill missing hours and values by linear interpolation in time")
    parser.add_argument("--max-gap", type=int, metavar="N",
                        help="with --fill, the longest run of hours to fill")
    parser.add_argument("--drop", action="store_true", help="write the complete hours only")
    parser.add_argument("--year", type=int, metavar="YEAR",
                        help="write the hours of this year only (needed for a record "
                             "spanning two years)")
    parser.add_argument("--format", metavar="FORMAT",
                        help="the format line (default (2I3,7F8.2), widened when needed)")
    parser.add_argument("--out", default=".", metavar="DIR",
                        help="the directory to write into (default .)")
    parser.add_argument("--force", action="store_true", help="overwrite files already there")
    parser.add_argument("--help", action="help", help="show this help and exit")
    parser.add_argument("--version", action="version", version=_version(),
                        help="show the version and exit")
    return parser


def _version() -> str:
    from importlib import metadata

    try:
        version = metadata.version("towerflux")
    except metadata.PackageNotFoundError:
        version = "unknown"
    return f"{TOOL} (towerflux) {version}"


def _print(text: str, stream: TextIO) -> None:
    if text:
        stream.write(text + "\n")


def main(argv: Sequence[str] | None = None) -> int:
    """Run towerflux-import on ``argv`` (``sys.argv[1:]`` when None); give the exit status."""
    try:
        try:
            arguments = _parser().parse_args(argv)
        except SystemExit as leaving:  # --help and --version
            return int(leaving.code or 0)
        columns = _pairs("--columns", arguments.columns)
        units = _pairs("--units", arguments.units) if arguments.units else None
        missing = [code for text in arguments.missing for code in text.split(",")]
        result = import_csv(
            arguments.data, heights=arguments.heights, columns=columns, time=arguments.time,
            time_marks=arguments.time_marks, time_format=arguments.time_format, units=units,
            missing=missing, average=arguments.average, min_share=arguments.min_share,
            fill=arguments.fill, max_gap=arguments.max_gap, drop=arguments.drop,
            year=arguments.year, format=arguments.format, out=arguments.out,
            force=arguments.force)
    except _UsageError as error:
        sys.stderr.write(f"{TOOL}: {error}\nTry '{TOOL} --help'.\n")
        return USAGE_STATUS
    except BadArgument as error:
        option = "--" + error.argument.replace("_", "-")
        sys.stderr.write(f"{TOOL}: {option}: {error.detail}\nTry '{TOOL} --help'.\n")
        return USAGE_STATUS
    except (LoggerFileError, OSError, ValueError) as error:
        sys.stderr.write(f"{TOOL}: {error}\n")
        return 1

    out = sys.stdout
    for note in result.notes:
        _print(note, out)
    if result.filled:
        _print(f"filled {len(result.filled)} hours:\n{listing(result.filled)}", out)
    if result.left_out:
        _print(f"left out {len(result.left_out)} hours:\n{listing(result.left_out)}", out)
    day, hour = result.frame["day"].to_numpy(), result.frame["hour"].to_numpy()
    _print(f"wrote {result.files[0]} and {result.files[1]}: {len(result.frame)} hours, "
           f"day {day[0]} hour {hour[0]} to day {day[-1]} hour {hour[-1]}, "
           f"format line {result.control.format}", out)
    for finding in result.findings:
        _print(str(finding), sys.stderr)
    warnings = len(result.findings)
    _print(f"check: {warnings} warning{'s' if warnings != 1 else ''}" if warnings
           else "check: no warnings", out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
