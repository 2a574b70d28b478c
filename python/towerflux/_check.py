"""The check of a control file and a tower data file, by towerflux-check's engine."""

from __future__ import annotations

import os
from dataclasses import dataclass

from . import _core
from ._control import PathLike


@dataclass(frozen=True)
class Finding:
    """One line of towerflux-check's findings.

    Attributes
    ----------
    file : str
        The path as given.
    line : int
        The line, from 1; 0 for the file as a whole.
    column : int
        The column, from 1; 0 when there is none.
    severity : str
        "warning" (the program reads it without a report, but it looks
        wrong), "error" (the run would stop there) or "note" (beside the
        error, a likely cause).
    kind : str
        A warning's kind, such as "gap" or "empty-field"; an error's report
        code, such as "F6103"; "" for a note.
    message : str
        What towerflux-check says of it.
    """

    file: str
    line: int
    column: int
    severity: str
    kind: str
    message: str

    def __str__(self) -> str:
        place = self.file
        if self.line:
            place += f":{self.line}" + (f":{self.column}" if self.column else "")
        tail = f" [{self.kind}]" if self.severity == "warning" else ""
        return f"{place}: {self.severity}: {self.message}{tail}"


def check(control_path: PathLike, tower_path: PathLike) -> list[Finding]:
    """Check a control file and a tower data file as towerflux-check does.

    The files are read with the program's own reading code and every hour
    computed; nothing is written.

    Parameters
    ----------
    control_path, tower_path : str or os.PathLike
        The control file and the tower data file.

    Returns
    -------
    list of Finding
        The lines towerflux-check writes to standard error, in its order:
        the warnings (the first ten of each kind, then one line counting the
        rest), then the error where the run would stop, if it would, and its
        notes. ``str(finding)`` is the line as the tool writes it.
    """
    findings, _account, _normal = _core.check(os.fspath(control_path), os.fspath(tower_path))
    return [Finding(*f) for f in findings]
