"""Data frames in and out: tower records, computed hours and output files."""

from __future__ import annotations

import os
import re
from pathlib import Path
from typing import Literal

import numpy as np
import pandas as pd

from . import _core
from ._control import QUANTITIES, Control, PathLike
from ._errors import DamagedOutputError, RunError

#: The columns of a tower frame, as read_tower gives them and as
#: write_tower and compute take them.
TOWER_COLUMNS = ("day", "hour") + QUANTITIES
#: The columns of an hourly results frame, as compute and read_output give
#: them and as write_output takes them.
OUTPUT_COLUMNS = ("day", "hour", "CARRY", "U2", "THB12", "THB03", "DTHDZ", "HO")
#: The columns details=True adds: the profile quantities of unstable hours.
DETAIL_COLUMNS = ("RI", "OBL", "X0", "X1", "X2", "USTAR", "THSTAR")

# The program's names of the day and the hour in its records.
_RECORD_NAMES = {"day": "IDAY", "hour": "IHOUR"}
_INT32 = np.iinfo(np.int32)


def _check_choice(name: str, value: object, choices: tuple[str, ...]) -> str:
    if not isinstance(value, str) or value not in choices:
        expected = " or ".join(repr(c) for c in choices)
        raise ValueError(f"{name}: expected {expected}, not {value!r}")
    return value


def _whole_column(frame: pd.DataFrame, name: str) -> np.ndarray:
    values = frame[name].to_numpy()
    if values.dtype.kind in "iu":
        bad = (values < _INT32.min) | (values > _INT32.max)
    elif values.dtype.kind == "f":
        with np.errstate(invalid="ignore"):
            bad = ~np.isfinite(values) | (values != np.round(values)) | \
                (values < _INT32.min) | (values > _INT32.max)
    else:
        raise ValueError(f"column {name}: expected whole numbers, not {values.dtype}")
    if bad.any():
        at = int(np.flatnonzero(bad)[0])
        raise ValueError(f"row {frame.index[at]!r}, column {name}: {values[at]!r} "
                         "is not a whole number of 32 bits")
    return values.astype(np.int32)


def _real_column(frame: pd.DataFrame, name: str) -> np.ndarray:
    values = frame[name].to_numpy()
    if values.dtype.kind not in "iuf":
        raise ValueError(f"column {name}: expected numbers, not {values.dtype}")
    # Rounded to the nearest 32-bit real: the program holds no other.
    with np.errstate(over="ignore"):
        return values.astype(np.float32)


def _records(frame: pd.DataFrame, columns: tuple[str, ...], dtype: np.dtype) -> np.ndarray:
    if not isinstance(frame, pd.DataFrame):
        raise ValueError(f"frame: expected a pandas DataFrame, not {type(frame).__name__}")
    missing = [c for c in columns if c not in frame.columns]
    if missing:
        raise ValueError(f"frame: no column {', '.join(missing)} "
                         f"(expected {', '.join(columns)})")
    records = np.empty(len(frame), dtype=dtype)
    for name in columns:
        field = _RECORD_NAMES.get(name, name)
        records[field] = _whole_column(frame, name) if name in _RECORD_NAMES \
            else _real_column(frame, name)
    return records


_ROW = re.compile(r"^row (\d+)")


def _relabel(error: Exception, index: pd.Index) -> Exception:
    """The face counts rows from 0; a frame's rows are named by its index."""
    if isinstance(error, RunError):
        if error.row is not None:
            error.row = index[error.row]
        return error
    message = str(error)
    found = _ROW.match(message)
    if found:
        label = index[int(found.group(1))]
        return type(error)(f"row {label!r}{message[found.end():]}")
    return error


def _frame(records: np.ndarray, columns: tuple[str, ...], index=None) -> pd.DataFrame:
    return pd.DataFrame({name: records[_RECORD_NAMES.get(name, name)] for name in columns},
                        index=index)


def read_tower(path: PathLike, control: Control) -> pd.DataFrame:
    """Read a tower data file as the program reads TOWER.MET.

    Parameters
    ----------
    path : str or os.PathLike
        The tower data file.
    control : Control
        Its control data: the slots and the format line give every field.

    Returns
    -------
    pandas.DataFrame
        One row per hour, columns ``day, hour`` (int32) and
        ``T1, U1, T2, CARRY, U2, T3, T0`` (float32, exactly the values the
        program holds), a default index.

    Raises
    ------
    RunError
        With the program's report for a record it cannot read (its text
        naming TOWER.MET, as in a run) and ``row``, the position of the hour.
    """
    try:
        records = _core.read_tower(os.fspath(path), control._core())
    except RunError as error:
        error.path = os.fspath(path)
        raise
    return _frame(records, TOWER_COLUMNS)


def write_tower(frame: pd.DataFrame, path: PathLike, control: Control) -> None:
    """Write tower records in the control's format line, for the program to read.

    Every record goes out through the program's own formatted output with
    CR LF line ends; the file is written beside ``path``, read back with the
    program's reader, and renamed onto ``path`` only when every value reads
    back as the same 32-bit real.

    Parameters
    ----------
    frame : pandas.DataFrame
        Columns ``day, hour, T1, U1, T2, CARRY, U2, T3, T0``; other columns
        are left out. Reals are rounded to 32 bits.
    path : str or os.PathLike
        Where to write, usually ``TOWER.MET``.
    control : Control
        Gives the slots and the format line.

    Raises
    ------
    ValueError
        Naming the row (the index label) and the column: a value that is
        not a finite number, a day outside 1 to 366, an hour outside 1 to 24,
        a value that does not fit its field or does not read back the same
        (round it to the field's decimals first), two quantities of one slot
        with different values. Nothing is written.
    RunError
        When the format line cannot write the records at all.
    """
    records = _records(frame, TOWER_COLUMNS, _core.tower_dtype())
    try:
        _core.write_tower(records, control._core(), os.fspath(path))
    except RunError as error:
        error.path = os.fspath(path)
        raise _relabel(error, frame.index) from None
    except ValueError as error:
        raise _relabel(error, frame.index) from None


def compute(frame: pd.DataFrame, control: Control, *,
            errors: Literal["raise", "mask"] = "raise", details: bool = False) -> pd.DataFrame:
    """Compute every hour of ``frame`` as the program does.

    All hours go to the program's computation in one call, with the
    interpreter lock released; the terms of the control data are kept from
    hour to hour as in a run. Each value is bit for bit what the program
    stores in TOWER.BIN.

    Parameters
    ----------
    frame : pandas.DataFrame
        Columns ``day, hour, T1, U1, T2, CARRY, U2, T3, T0``, as read_tower
        gives them; reals are rounded to 32 bits. The slots of ``control``
        do not matter here: each quantity is taken from its own column.
    control : Control
        Gives the heights.
    errors : {"raise", "mask"}
        "raise" stops at the first failing hour with RunError; "mask" gives
        NaN there and goes on (each hour depends only on its record and the
        control data), listing the failing rows in ``attrs["failed_rows"]``
        and their report codes in ``attrs["failure_codes"]``.
    details : bool
        Also give ``RI, OBL, X0, X1, X2, USTAR, THSTAR``, the profile
        quantities of unstable hours; NaN in every other hour.

    Returns
    -------
    pandas.DataFrame
        Columns ``day, hour, CARRY, U2, THB12, THB03, DTHDZ, HO`` (and the
        details), the index of ``frame``.

    Raises
    ------
    RunError
        With ``code``, ``text``, ``exit_status`` and ``row`` (the index label)
        of the failing hour.
    ValueError
        A value that is not a finite number (no tower record reads as one),
        a missing column, a bad option.
    """
    _check_choice("errors", errors, ("raise", "mask"))
    if not isinstance(details, (bool, np.bool_)):
        raise ValueError(f"details: expected True or False, not {details!r}")
    records = _records(frame, TOWER_COLUMNS, _core.tower_dtype())
    try:
        hours, profile, failed, report, reports = _core.compute(
            records, control._core(), errors == "mask", bool(details))
    except (ValueError, RunError) as error:
        raise _relabel(error, frame.index) from None
    result = _frame(hours, OUTPUT_COLUMNS, frame.index)
    if profile is not None:
        for name in DETAIL_COLUMNS:
            result[name] = profile[name]
    result.attrs["failed_rows"] = frame.index[failed].tolist()
    codes = [error.code for error in reports]
    result.attrs["failure_codes"] = [codes[k] for k in report]
    return result


def read_output(path: PathLike) -> pd.DataFrame:
    """Read the hourly records of a TOWER.BIN or a TOWER.ASC.

    The form is told from the first byte (0x4B begins a TOWER.BIN), and the
    file read by the program's own reader of its output.

    Parameters
    ----------
    path : str or os.PathLike
        The output file.

    Returns
    -------
    pandas.DataFrame
        Columns ``day, hour`` (int32) and ``CARRY, U2, THB12, THB03, DTHDZ,
        HO`` (float32). A field of a TOWER.ASC that shows asterisks held a
        value too wide for it: a real there is NaN, a day or hour <NA> (that
        column is then of the nullable type Int32). ``attrs["form"]`` is
        "binary" or "ascii"; ``attrs["line_feeds_only"]`` tells a TOWER.ASC
        whose lines end with LF alone.

    Raises
    ------
    DamagedOutputError
        A file that breaks its layout, with the ``record`` and the byte
        ``offset`` where it does.
    OSError
        When the file cannot be read.
    """
    data = Path(os.fspath(path)).read_bytes()
    try:
        form, hours, unknown, line_feeds_only = _core.read_output(data)
    except DamagedOutputError as error:
        raise DamagedOutputError(f"{os.fspath(path)}: {error}", error.record,
                                 error.offset) from None
    result = _frame(hours, OUTPUT_COLUMNS)
    if unknown is not None and unknown.any():
        for bit, name in enumerate(OUTPUT_COLUMNS):
            shown = ((unknown >> bit) & 1) == 1
            if not shown.any():
                continue
            if name in _RECORD_NAMES:
                result[name] = result[name].astype("Int32").mask(shown)
            else:
                result[name] = result[name].mask(shown)
    result.attrs["form"] = form
    result.attrs["line_feeds_only"] = bool(line_feeds_only)
    return result


def write_output(frame: pd.DataFrame, path: PathLike, *,
                 form: Literal["binary", "ascii"] = "binary") -> None:
    """Write hourly results as the program writes TOWER.BIN or TOWER.ASC.

    The bytes are those the program's own writers give for these results,
    written beside ``path`` and renamed onto it.

    Parameters
    ----------
    frame : pandas.DataFrame
        Columns ``day, hour, CARRY, U2, THB12, THB03, DTHDZ, HO``, as compute
        gives them; other columns are left out.
    path : str or os.PathLike
        Where to write.
    form : {"binary", "ascii"}
        "binary" for TOWER.BIN (the program's answer 2), "ascii" for
        TOWER.ASC (answer 1).

    Raises
    ------
    ValueError
        A value that is not a finite number (the program writes none: drop
        the failed rows of ``errors="mask"`` first), a missing column.
    OSError
        When the file cannot be written.
    """
    _check_choice("form", form, ("binary", "ascii"))
    records = _records(frame, OUTPUT_COLUMNS, _core.output_dtype())
    try:
        _core.write_output(records, form, os.fspath(path))
    except ValueError as error:
        raise _relabel(error, frame.index) from None
