"""Logger files to tower hours: reading, units, time marks, gaps, averaging and filling."""

from __future__ import annotations

import difflib
import os
from collections.abc import Mapping, Sequence
from dataclasses import dataclass
from typing import Literal

import numpy as np
import pandas as pd

from ._errors import TowerfluxError
from .units import Unit, parse_unit

__all__ = ["LoggerFileError", "read_logger"]

QUANTITIES = ("T1", "U1", "T2", "CARRY", "U2", "T3", "T0")  # in the order of the slots
NEEDED = ("T1", "U1", "T2", "U2", "T3", "T0")
KINDS = {"T1": "temperature", "T2": "temperature", "T3": "temperature", "T0": "temperature",
         "U1": "wind", "U2": "wind"}
MISSING_TEXTS = ("", "NaN", "NAN", "nan", "NA")
MISSING_NUMBERS = (-9999.0, -999.0)
LISTED = 20       # hours listed in a message before the rest is only counted
DECIMALS = 2      # the decimals of the default format line, finer than any logger's sensors
HOUR = pd.Timedelta(hours=1)


class LoggerFileError(TowerfluxError, ValueError):
    """A logger file that cannot be imported as asked.

    Attributes
    ----------
    problems : list of str
        For hours that are missing, duplicated or hold a missing value, one line per hour
        (all of them, where the message lists the first 20); empty for other faults.
    """

    def __init__(self, message: str, problems: Sequence[str] = ()) -> None:
        super().__init__(message)
        self.problems = list(problems)


class BadArgument(ValueError):
    """An argument of the import that cannot be used; ``argument`` is its keyword's name."""

    def __init__(self, argument: str, detail: str) -> None:
        super().__init__(f"{argument}: {detail}")
        self.argument = argument
        self.detail = detail


def listing(lines: Sequence[str], indent: str = "  ") -> str:
    """The first 20 of ``lines``, then a count of the others, one line each."""
    shown = [indent + line for line in lines[:LISTED]]
    if len(lines) > LISTED:
        shown.append(f"{indent}... and {len(lines) - LISTED} more")
    return "\n".join(shown)


# ---------------------------------------------------------------------------------------------
# Arguments


def _columns(columns: Mapping[str, str]) -> dict[str, str]:
    if not isinstance(columns, Mapping):
        raise BadArgument("columns", "give a mapping of quantities to column names, "
                          "such as {'T1': 'AirTC_2m', ...}")
    for quantity, name in columns.items():
        if quantity not in QUANTITIES:
            raise BadArgument("columns", f"unknown quantity {quantity!r}: the quantities are "
                              + ", ".join(QUANTITIES))
        if not isinstance(name, str) or not name:
            raise BadArgument("columns", f"the column of {quantity} is not a name: {name!r}")
    absent = [q for q in NEEDED if q not in columns]
    if absent:
        raise BadArgument("columns", f"{', '.join(absent)} not mapped: T1, U1, T2, U2, T3 and "
                          "T0 each need a column")
    return {q: columns[q] for q in QUANTITIES if q in columns}


def _options(time_marks: str, fill: str | None, max_gap: int | None, drop: bool,
             min_share: float, year: int | None) -> None:
    if time_marks not in ("end", "start"):
        raise BadArgument("time_marks", f"'end' or 'start', not {time_marks!r}")
    if fill not in (None, "linear"):
        raise BadArgument("fill", f"the only way of filling is 'linear', not {fill!r}")
    if fill is not None and drop:
        raise BadArgument("drop", "either fill or drop, not both")
    if fill is not None and max_gap is None:
        raise BadArgument("max_gap", "filling needs the longest gap to fill, in hours")
    if max_gap is not None:
        if fill is None:
            raise BadArgument("max_gap", "only when filling")
        if isinstance(max_gap, bool) or not isinstance(max_gap, (int, np.integer)) or max_gap < 1:
            raise BadArgument("max_gap", f"a whole number of hours, at least 1, not {max_gap!r}")
    if not (isinstance(min_share, (int, float)) and 0.0 < min_share <= 1.0):
        raise BadArgument("min_share", f"a share above 0 and at most 1, not {min_share!r}")
    if year is not None and (isinstance(year, bool) or not isinstance(year, (int, np.integer))):
        raise BadArgument("year", f"a year such as 2023, not {year!r}")


def _missing(missing: Sequence[str] | str) -> tuple[list[str], list[float]]:
    """Split the missing-value codes into texts (matched as written) and numbers."""
    if isinstance(missing, str):
        missing = [missing]
    texts = list(MISSING_TEXTS)
    numbers = list(MISSING_NUMBERS)
    for code in missing:
        code = str(code).strip()
        texts.append(code)
        try:
            number = float(code)
        except ValueError:
            continue
        if np.isfinite(number):
            numbers.append(number)
    return texts, numbers


# ---------------------------------------------------------------------------------------------
# The file


@dataclass
class _Table:
    layout: str                 # "TOA5" or "CSV"
    names: list[str]            # the columns of the file
    units: dict[str, str]       # from a TOA5 units row
    first_line: int             # the file's line of the first data row
    description: str


# pandas before 2 guesses a format from the first stamp only when asked; from 2 on it always does.
_GUESS = {"infer_datetime_format": True} if int(pd.__version__.split(".")[0]) < 2 else {}
_READ = dict(encoding="utf-8-sig", encoding_errors="replace", skipinitialspace=True)


def _layout(path: str | os.PathLike[str]) -> _Table:
    try:
        first = pd.read_csv(path, header=None, nrows=1, dtype=str, keep_default_na=False, **_READ)
    except pd.errors.EmptyDataError:
        raise LoggerFileError(f"{os.fspath(path)}: the file is empty") from None
    if first.iloc[0, 0].strip() == "TOA5":
        head = pd.read_csv(path, header=None, skiprows=1, nrows=3, dtype=str,
                           keep_default_na=False, **_READ)
        if len(head) < 3:
            raise LoggerFileError(f"{os.fspath(path)}: a TOA5 file needs four header lines "
                                  "(file, names, units, processing) before its data")
        names = [n.strip() for n in head.iloc[0]]
        units = {n: u.strip() for n, u in zip(names, head.iloc[1])}
        station = first.iloc[0, 1] if first.shape[1] > 1 else ""
        table = first.iloc[0, 7] if first.shape[1] > 7 else ""
        description = f"TOA5 file of station {station!r}, table {table!r}"
        return _Table("TOA5", names, units, 5, description)
    names = [n.strip() for n in pd.read_csv(path, nrows=0, **_READ).columns]
    return _Table("CSV", names, {}, 2, "CSV file with a header row")


def _no_column(path: str | os.PathLike[str], what: str, name: str, names: list[str]) -> LoggerFileError:
    close = difflib.get_close_matches(name, names, n=3)
    hint = f"; did you mean {' or '.join(repr(c) for c in close)}?" if close else ""
    return LoggerFileError(f"{os.fspath(path)}: no column {name!r} (for {what}){hint} "
                           f"The file's columns: {', '.join(names)}")


def _read_rows(path: str | os.PathLike[str], table: _Table, wanted: list[str],
               missing_texts: list[str]) -> pd.DataFrame:
    options = dict(usecols=wanted, dtype=str, keep_default_na=False, na_values=missing_texts,
                   skip_blank_lines=False, **_READ)
    try:
        if table.layout == "TOA5":
            rows = pd.read_csv(path, header=None, skiprows=4, names=table.names, **options)
        else:
            rows = pd.read_csv(path, header=0, names=table.names, **options)
    except (pd.errors.ParserError, ValueError) as error:
        raise LoggerFileError(f"{os.fspath(path)}: {error}") from None
    rows.index = pd.RangeIndex(table.first_line, table.first_line + len(rows), name="line")
    # A blank line is no record.
    return rows.dropna(how="all")


def _numbers(path: str | os.PathLike[str], rows: pd.DataFrame, name: str, what: str,
             missing_numbers: list[float]) -> np.ndarray:
    text = rows[name]
    values = pd.to_numeric(text, errors="coerce")
    bad = values.isna() & text.notna()
    if bad.any():
        shown = ", ".join(f"line {line} {text[line]!r}" for line in bad.index[bad][:5])
        more = f" and {int(bad.sum()) - 5} more" if bad.sum() > 5 else ""
        raise LoggerFileError(f"{os.fspath(path)}: column {name!r} ({what}) holds text that is "
                              f"not a number: {shown}{more}; give --missing CODE if it marks a "
                              "missing value")
    values = values.to_numpy(dtype=np.float64)
    infinite = np.isinf(values)
    if infinite.any():
        lines = rows.index[infinite]
        raise LoggerFileError(f"{os.fspath(path)}: column {name!r} ({what}) holds an infinite "
                              f"value on line {lines[0]} ({text[lines[0]]!r}); give --missing "
                              "CODE if it marks a missing value")
    values = values.copy()
    values[np.isin(values, missing_numbers)] = np.nan
    return values


def _times(path: str | os.PathLike[str], rows: pd.DataFrame, name: str,
           time_format: str | None) -> pd.Series:
    text = rows[name].str.strip()
    # Some loggers write the end of a day as 24:00 of that day.
    midnight = text.str.contains(r"[ T]24:00(?::00)?$", na=False)
    if midnight.any():
        text = text.where(~midnight, text.str.replace(r"24:00(?::00)?$", "00:00", regex=True))
    try:
        times = pd.to_datetime(text, format=time_format, errors="coerce", **_GUESS)
    except (ValueError, TypeError) as error:
        raise LoggerFileError(f"{os.fspath(path)}: time column {name!r}: {error}") from None
    if getattr(times.dt, "tz", None) is not None:
        times = times.dt.tz_localize(None)
    times = times.where(~midnight, times + pd.Timedelta(days=1))
    bad = times.isna()
    if bad.any():
        shown = ", ".join(f"line {line} {rows[name][line]!r}" for line in bad.index[bad][:5])
        more = f" and {int(bad.sum()) - 5} more" if bad.sum() > 5 else ""
        raise LoggerFileError(f"{os.fspath(path)}: time column {name!r} holds what is not a date "
                              f"and time: {shown}{more}")
    return times


def _units(path: str | os.PathLike[str], table: _Table, columns: dict[str, str],
           units: Mapping[str, str]) -> tuple[dict[str, Unit], list[str]]:
    given: dict[str, str] = {}
    for name, text in units.items():
        if name in table.names:
            for quantity, column in columns.items():
                if column == name:
                    given[quantity] = text
        elif name in QUANTITIES:
            given.setdefault(name, text)
        else:
            raise BadArgument("units", f"{name!r} is neither a column of the file nor a quantity")
    found: dict[str, Unit] = {}
    notes = []
    for quantity, column in columns.items():
        if quantity == "CARRY":
            continue
        what = f"{quantity} (column {column!r})"
        if quantity in given:
            try:
                found[quantity] = parse_unit(given[quantity], kind=KINDS[quantity], what=what)
            except ValueError as error:
                raise BadArgument("units", str(error)) from None
        elif table.units.get(column):
            try:
                found[quantity] = parse_unit(table.units[column], kind=KINDS[quantity], what=what)
            except ValueError as error:
                raise LoggerFileError(f"{os.fspath(path)}: {error}; give the unit with --units "
                                      f"{column}=UNIT") from None
        else:
            example = "degC" if KINDS[quantity] == "temperature" else "m/s"
            source = "its units row names none" if table.layout == "TOA5" else "a CSV file names none"
            raise LoggerFileError(f"{os.fspath(path)}: the unit of {what} is not known ({source}): "
                                  f"give it with --units {column}={example} (or another unit)")
        unit = found[quantity]
        target = "K" if unit.kind == "temperature" else "m/s"
        notes.append(f"{quantity} {column} in {unit.name}" +
                     (f", written in {target}" if unit.name != target else ""))
    return found, notes


# ---------------------------------------------------------------------------------------------
# Hours


def _label(start: pd.Timestamp, time_marks: str) -> str:
    mark = start + HOUR if time_marks == "end" else start
    return f"day {start.dayofyear} hour {start.hour + 1} ({mark:%Y-%m-%d %H:%M})"


def _duration(step: pd.Timedelta) -> str:
    seconds = step.total_seconds()
    for size, unit in ((3600, "hour"), (60, "minute"), (1, "second")):
        if seconds >= size and seconds % size == 0:
            count = int(seconds // size)
            return f"{count} {unit}" + ("s" if count != 1 else "")
    return f"{seconds:g} seconds"


def _runs(missing: np.ndarray) -> np.ndarray:
    """For each place of ``missing``, the length of the run of missing places it lies in."""
    lengths = np.zeros(len(missing), dtype=np.int64)
    if not missing.any():
        return lengths
    edges = np.diff(np.concatenate(([0], missing.astype(np.int8), [0])))
    starts = np.flatnonzero(edges == 1)
    ends = np.flatnonzero(edges == -1)
    for begin, end in zip(starts, ends):
        lengths[begin:end] = end - begin
    return lengths


def _fillable(values: np.ndarray, max_gap: int) -> np.ndarray:
    """The places of missing values lying in a run of at most ``max_gap``, a value on each side."""
    missing = np.isnan(values)
    if not missing.any():
        return missing
    known = np.flatnonzero(~missing)
    if len(known) == 0:
        return np.zeros_like(missing)
    inside = np.zeros_like(missing)
    inside[known[0]:known[-1] + 1] = True
    return missing & inside & (_runs(missing) <= max_gap)


def _records(path: str | os.PathLike[str], table: _Table, time: str, columns: dict[str, str],
             units: dict[str, Unit], missing_texts: list[str], missing_numbers: list[float],
             time_format: str | None) -> pd.DataFrame:
    """The file's records in time order: each quantity in kelvin or m/s, and ``stamp``."""
    wanted = list(dict.fromkeys([time, *columns.values()]))
    rows = _read_rows(path, table, wanted, missing_texts)
    if rows.empty:
        raise LoggerFileError(f"{os.fspath(path)}: the file holds no record")
    stamps = _times(path, rows, time, time_format)
    values = {}
    for quantity, name in columns.items():
        number = _numbers(path, rows, name, quantity, missing_numbers)
        values[quantity] = units[quantity].to_si(number) if quantity in units else number
    records = pd.DataFrame(values, index=rows.index)
    records["stamp"] = stamps.to_numpy()
    return records.sort_values("stamp", kind="stable")


def _starts(path: str | os.PathLike[str], stamps: pd.Series, time_marks: str,
            average: bool) -> pd.Series:
    """The start of the hour each record belongs to."""
    if average:
        # A record stamped at the end of its interval belongs to the hour that interval ends in.
        return stamps.dt.ceil("h") - HOUR if time_marks == "end" else stamps.dt.floor("h")
    off = stamps != stamps.dt.floor("h")
    if off.any():
        shown = ", ".join(f"line {line} {stamps[line]:%Y-%m-%d %H:%M:%S}"
                          for line in stamps.index[off.to_numpy()][:3])
        raise LoggerFileError(f"{os.fspath(path)}: time stamps that are not on the hour "
                              f"({shown}); records more often than hourly are averaged to "
                              "hours only when asked (--average)")
    return stamps - HOUR if time_marks == "end" else stamps


def _one_year(path: str | os.PathLike[str], records: pd.DataFrame, year: int | None,
              time_marks: str, notes: list[str]) -> pd.DataFrame:
    years = records["start"].dt.year
    held = ", ".join(map(str, sorted(years.unique())))
    if year is None:
        if years.nunique() > 1:
            raise LoggerFileError(
                f"{os.fspath(path)}: the record spans the years {held} (from "
                f"{_label(records['start'].iloc[0], time_marks)} to "
                f"{_label(records['start'].iloc[-1], time_marks)}); day numbers start again "
                "each year, so choose one year (--year)")
        return records
    inside = (years == year).to_numpy()
    if not inside.any():
        raise LoggerFileError(f"{os.fspath(path)}: no hour of the year {year} (the record "
                              f"holds the years {held})")
    if not inside.all():
        notes.append(f"year {year}: {int((~inside).sum())} records of other years left out")
    return records[inside]


@dataclass
class _Hours:
    """Every hour from the record's first to its last, with what each holds."""

    starts: pd.DatetimeIndex
    values: pd.DataFrame           # by quantity, NaN where missing
    count: np.ndarray              # records in the hour
    line: np.ndarray               # the file's line of its first record
    doubles: dict[pd.Timestamp, list[int]]  # the lines of repeated records (or time stamps)
    short: dict[str, np.ndarray]   # averaged: a value's records where too few, else -1
    expected: float = 1.0          # averaged: records an hour

    @property
    def absent(self) -> np.ndarray:
        return self.count == 0

    @property
    def doubled(self) -> np.ndarray:
        return np.asarray(self.starts.isin(list(self.doubles)))


def _hours(records: pd.DataFrame, quantities: list[str], average: bool, min_share: float,
           notes: list[str]) -> _Hours:
    starts = pd.date_range(records["start"].iloc[0], records["start"].iloc[-1], freq="h")
    grouped = records.groupby("start", sort=True)
    count = grouped.size().reindex(starts, fill_value=0).to_numpy()
    line = (pd.Series(records.index, index=records["start"]).groupby(level=0).first()
            .reindex(starts, fill_value=0).to_numpy())
    short: dict[str, np.ndarray] = {}
    expected = 1.0
    if average:
        repeated = records["stamp"].duplicated(keep=False).to_numpy()
        steps = np.diff(np.sort(records["stamp"].unique()))
        step = pd.Timedelta(np.median(steps)) if len(steps) else HOUR
        expected = max(1.0, HOUR / step)
        values = grouped[quantities].mean().reindex(starts)
        valid = grouped[quantities].count().reindex(starts, fill_value=0)
        for quantity in quantities:
            few = ((valid[quantity] < min_share * expected - 1e-9) & (count > 0)).to_numpy()
            if few.any():
                short[quantity] = np.where(few, valid[quantity].to_numpy(), -1)
                values.loc[few, quantity] = np.nan
        notes.append(f"records every {_duration(step)}: averaged to hours, each value from at "
                     f"least {min_share:.0%} of the {expected:g} records an hour")
    else:
        repeated = records["start"].duplicated(keep=False).to_numpy()
        values = (records.drop_duplicates("start", keep="first").set_index("start")[quantities]
                  .reindex(starts))
    doubles: dict[pd.Timestamp, list[int]] = {}
    for start, number in zip(records["start"][repeated], records.index[repeated]):
        doubles.setdefault(start, []).append(number)
    return _Hours(starts, values, count, line, doubles, short, expected)


def _fill(hours: _Hours, max_gap: int, time_marks: str) -> list[str]:
    """Fill the gaps of at most ``max_gap`` hours in each value; one line per hour filled."""
    filled_at: dict[str, np.ndarray] = {}
    for quantity in hours.values.columns:
        column = hours.values[quantity].to_numpy()
        places = _fillable(column, max_gap)
        if places.any():
            known = ~np.isnan(column)
            positions = np.arange(len(column))
            column = column.copy()
            column[places] = np.interp(positions[places], positions[known], column[known])
            hours.values[quantity] = column
            filled_at[quantity] = places
    touched = np.zeros(len(hours.starts), dtype=bool)
    for places in filled_at.values():
        touched |= places
    lines = []
    absent = hours.absent
    for i in np.flatnonzero(touched):
        names = [q for q, places in filled_at.items() if places[i]]
        what = "no record, every value filled" if absent[i] else ", ".join(names) + " filled"
        lines.append(f"{_label(hours.starts[i], time_marks)}: {what}")
    return lines


def _problems(hours: _Hours, columns: dict[str, str], average: bool,
              time_marks: str) -> tuple[np.ndarray, list[str]]:
    """Which hours are incomplete, and one line for each saying why."""
    lacking = hours.values.isna().to_numpy()
    absent, doubled = hours.absent, hours.doubled
    bad = doubled | lacking.any(axis=1)
    problems = []
    for i in np.flatnonzero(bad):
        where = _label(hours.starts[i], time_marks)
        if absent[i] and lacking[i].all():
            problems.append(f"{where}: no record")
            continue
        parts = ["no record"] if absent[i] else []
        if doubled[i]:
            lines = hours.doubles[hours.starts[i]]
            shown = ", ".join(map(str, lines))
            parts.append(f"time stamps repeated (lines {shown})" if average else
                         f"{len(lines)} records (lines {shown})")
        elif not absent[i]:
            where += f", line {hours.line[i]}"
        gone = []
        for j, quantity in enumerate(hours.values.columns):
            if lacking[i, j]:
                name = f"{quantity} ({columns[quantity]})"
                if quantity in hours.short and hours.short[quantity][i] >= 0:
                    name += f" from {hours.short[quantity][i]} of {hours.expected:g} records"
                gone.append(name)
        if gone:
            parts.append(", ".join(gone) + " missing")
        problems.append(f"{where}: {'; '.join(parts)}")
    return bad, problems


def read_logger(
    path: str | os.PathLike[str],
    *,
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
) -> pd.DataFrame:
    """Read a logger file into a frame of tower hours, writing nothing.

    Parameters
    ----------
    path : path-like
        A CSV file with a header row of names, or a TOA5 file (a file line, names, units and a
        processing line before the data).
    columns : mapping
        The file's column of each quantity: ``T1, U1, T2, U2, T3, T0`` are needed, ``CARRY``
        is 0 in every hour when not given.
    time : str, optional
        The column of the time stamps; ``TIMESTAMP`` when the file has one.
    time_marks : {"end", "start"}
        Whether a time stamp marks the end of its hour (01:00 is hour 1 and midnight hour 24 of
        the day before) or its start (00:00 is hour 1).
    time_format : str, optional
        A ``strftime`` format of the stamps, where pandas' guess is not to be relied on.
    units : mapping, optional
        Units by column name (or quantity), over those of a TOA5 units row: ``degC``, ``degF``,
        ``K``; ``m/s``, ``km/h``, ``knots``, ``mph``; and the spellings loggers write.
    missing : sequence of str
        Missing-value codes besides empty fields, ``NaN``, ``NAN``, ``NA``, -9999 and -999.
    average : bool
        Average records more frequent than hourly to hours; otherwise they are refused.
    min_share : float
        With ``average``, the least share of an hour's records a value needs to be taken.
    fill : {"linear"}, optional
        Fill missing hours and values, where at most ``max_gap`` hours in a row lack them, by
        linear interpolation in time.
    max_gap : int, optional
        With ``fill``, the longest run of hours to fill.
    drop : bool
        Take the complete hours only, instead of refusing an incomplete record.
    year : int, optional
        Take the hours of this year only; a record spanning two years is refused without it.

    Returns
    -------
    DataFrame
        Columns ``day, hour, T1, U1, T2, CARRY, U2, T3, T0`` (int32 day and hour, float32
        values in kelvin and m/s, rounded to two decimals). Its ``attrs`` hold ``times``, each
        hour's time as the logger marks it (a DatetimeIndex), and what the import found and
        did, one line each: ``notes`` (the layout, the units, CARRY), ``filled`` (the hours
        holding filled values) and ``left_out`` (with ``drop``, the hours not taken and why).

    Raises
    ------
    ValueError
        For an argument that cannot be used; the message names it.
    LoggerFileError
        For a file that cannot be imported as asked: a column not in it, an unknown unit, text
        that is not a number or a time, or hours missing, duplicated or holding a missing value
        (listed, and kept whole in ``problems``).
    """
    columns = _columns(columns)
    _options(time_marks, fill, max_gap, drop, min_share, year)
    missing_texts, missing_numbers = _missing(missing)
    table = _layout(path)
    notes = [f"read {os.fspath(path)}: {table.description}"]
    if time is None:
        if "TIMESTAMP" not in table.names:
            raise LoggerFileError(f"{os.fspath(path)}: no column TIMESTAMP: name the time column "
                                  f"(--time NAME); the file's columns: {', '.join(table.names)}")
        time = "TIMESTAMP"
    if time not in table.names:
        raise _no_column(path, "the time", time, table.names)
    for quantity, name in columns.items():
        if name not in table.names:
            raise _no_column(path, quantity, name, table.names)
    found_units, unit_notes = _units(path, table, columns, dict(units or {}))

    records = _records(path, table, time, columns, found_units, missing_texts, missing_numbers,
                       time_format)
    records["start"] = _starts(path, records["stamp"], time_marks, average)
    records = _one_year(path, records, year, time_marks, notes)
    notes.extend(unit_notes)
    if "CARRY" not in columns:
        notes.append("CARRY is not mapped: it is written as 0 in every hour")
    hours = _hours(records, list(columns), average, min_share, notes)
    filled = _fill(hours, max_gap, time_marks) if fill == "linear" else []
    bad, problems = _problems(hours, columns, average, time_marks)

    if problems and not drop:
        if not fill:
            hint = ("; --fill linear --max-gap N fills gaps of up to N hours, --drop writes the "
                    "complete hours only")
        else:
            hint = "".join([
                f"; gaps longer than {max_gap} hours are not filled" if bad[~hours.doubled].any()
                else "",
                "; repeated hours are never filled (--drop leaves them out)"
                if hours.doubled.any() else ""])
        raise LoggerFileError(
            f"{os.fspath(path)}: {len(problems)} of {len(hours.starts)} hours are missing, "
            f"duplicated or hold a missing value{hint}:\n{listing(problems)}", problems)
    starts, values = hours.starts, hours.values
    if drop:
        if bad.all():
            raise LoggerFileError(f"{os.fspath(path)}: no hour is complete", problems)
        starts, values = starts[~bad], values[~bad]

    frame = pd.DataFrame({"day": starts.dayofyear.to_numpy(np.int32),
                          "hour": (starts.hour + 1).to_numpy(np.int32)})
    for quantity in QUANTITIES:
        if quantity in values:
            # + 0.0 turns a rounded -0.0 into 0.0.
            column = np.round(values[quantity].to_numpy(), DECIMALS) + 0.0
        else:
            column = np.zeros(len(starts))
        frame[quantity] = column.astype(np.float32)
    times = starts + HOUR if time_marks == "end" else starts
    frame.attrs.update(times=pd.DatetimeIndex(times, name="time"), notes=notes, filled=filled,
                       left_out=problems if drop else [])
    return frame


