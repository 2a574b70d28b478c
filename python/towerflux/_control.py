"""The control data of a run: KVBMET.INP read and written by the program's rules."""

from __future__ import annotations

import os
from dataclasses import dataclass
from typing import Union

import numpy as np

from . import _core
from ._errors import RunError

PathLike = Union[str, "os.PathLike[str]"]

#: The seven quantities in the order of the control file's slots.
QUANTITIES = ("T1", "U1", "T2", "CARRY", "U2", "T3", "T0")


def _float32(value: object, name: str) -> float:
    try:
        number = float(value)  # type: ignore[arg-type]
    except (TypeError, ValueError):
        raise ValueError(f"heights: {name} is {value!r}, not a number") from None
    with np.errstate(over="ignore"):
        single = np.float32(number)
    if np.isfinite(number) and not np.isfinite(single):
        raise ValueError(f"heights: {name} = {number!r} is beyond the 32-bit reals of the program")
    return float(single)


def _whole(value: object, name: str) -> int:
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, np.integer)):
        raise ValueError(f"slots: the slot of {name} is {value!r}, not a whole number")
    return int(value)


@dataclass(frozen=True, kw_only=True)
class Control:
    """The control data of a run, as the program reads them from KVBMET.INP.

    Parameters
    ----------
    heights : sequence of 4 numbers
        ``Z0`` (the roughness length), ``Z1``, ``Z2`` and ``Z3`` in metres,
        kept as the 32-bit reals the program holds.
    slots : sequence of 7 ints, default ``(1, 2, 3, 4, 5, 6, 7)``
        The positions, among the values after the day and the hour of a
        tower record, of ``T1, U1, T2, CARRY, U2, T3, T0``; each 1 to 7.
    format : str, default ``"(2I3,7F8.2)"``
        The format line of the tower records, at most 80 characters; its
        trailing blanks are dropped (the program reads the line as 80
        characters padded with blanks).

    Raises
    ------
    ValueError
        Naming the value a control file cannot hold: a height that is not a
        finite 32-bit real, a slot outside 1 to 7, a format line longer than
        80 characters or with a line end.
    """

    heights: tuple[float, float, float, float]
    slots: tuple[int, int, int, int, int, int, int] = (1, 2, 3, 4, 5, 6, 7)
    format: str = "(2I3,7F8.2)"

    def __post_init__(self) -> None:
        heights = tuple(self.heights)  # type: ignore[arg-type]
        if len(heights) != 4:
            raise ValueError(f"heights: expected Z0, Z1, Z2 and Z3, got {len(heights)} values")
        slots = tuple(self.slots)  # type: ignore[arg-type]
        if len(slots) != 7:
            raise ValueError(f"slots: expected the slots of {', '.join(QUANTITIES)}, "
                             f"got {len(slots)} values")
        if not isinstance(self.format, str):
            raise ValueError(f"format: expected the format line as a str, not {self.format!r}")
        object.__setattr__(self, "heights",
                           tuple(_float32(z, f"Z{k}") for k, z in enumerate(heights)))
        object.__setattr__(self, "slots",
                           tuple(_whole(s, name) for s, name in zip(slots, QUANTITIES)))
        # The program reads the line as 80 characters padded with blanks.
        object.__setattr__(self, "format", self.format.rstrip(" "))
        try:
            self.format.encode("latin-1")
        except UnicodeEncodeError as error:
            raise ValueError(f"format: {self.format[error.start]!r} is no character "
                             "of a control file (Latin-1)") from None
        _core.check_control(self._core())

    def _core(self) -> "_core.Control":
        return _core.Control(list(self.heights), list(self.slots), self.format.encode("latin-1"))

    def write(self, path: PathLike) -> None:
        """Write a control file that the program reads back to these values.

        The file gets CR LF line ends and is written beside ``path`` first,
        read back with the program's reader and only then renamed onto it.

        Parameters
        ----------
        path : str or os.PathLike
            Where to write, usually ``KVBMET.INP``.

        Raises
        ------
        OSError
            When the file cannot be written.
        """
        _core.write_control(self._core(), os.fspath(path))


def _from_core(control: "_core.Control") -> Control:
    return Control(heights=tuple(control.heights), slots=tuple(control.slots),
                   format=control.format.decode("latin-1"))


def read_control(path: PathLike) -> Control:
    """Read a control file as the program reads KVBMET.INP.

    Parameters
    ----------
    path : str or os.PathLike
        The control file.

    Returns
    -------
    Control
        Its heights, slots and format line (trailing blanks dropped).

    Raises
    ------
    RunError
        With the program's report: a missing file (F6416), an unreadable
        value, a slot outside 1 to 7 (F6506), the end of the file before
        the format line (F6501). Its text names KVBMET.INP, as in a run.
    """
    try:
        return _from_core(_core.read_control(os.fspath(path)))
    except RunError as error:
        error.path = os.fspath(path)
        raise
