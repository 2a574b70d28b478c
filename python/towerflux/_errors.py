"""The package's exceptions: one base, and the program's failures under it."""

from __future__ import annotations

from typing import Optional


class TowerfluxError(Exception):
    """The base of every error towerflux raises of its own.

    A bad argument is a plain ``ValueError`` naming it, and a file that
    cannot be read or written an ``OSError``.
    """


class RunError(TowerfluxError):
    """A failure with which the program itself would end its run.

    Attributes
    ----------
    code : str
        The report's code, such as ``"M6103"`` or ``"F6103"``.
    text : bytes
        The report exactly as the program writes it to standard error.
    exit_status : int
        The exit status the run would end with.
    row : object or None
        The row of the hour the run stopped at: its index label in the frame
        given, or its position (from 0) among the records read; None when no
        hour is concerned (the control file).
    summary : str
        The report on one line, ``"run-time error M6103: MATH - ..."``.
    path : str or None
        The file being read or written, when there is one.
    """

    def __init__(self, code: str, text: bytes, exit_status: int, row: Optional[object],
                 summary: str = "", path: Optional[str] = None) -> None:
        super().__init__(summary or code)
        self.code = code
        self.text = text
        self.exit_status = exit_status
        self.row = row
        self.summary = summary
        self.path = path

    def __str__(self) -> str:
        where = "" if self.path is None else f"{self.path}: "
        where += "" if self.row is None else f"row {self.row}: "
        return f"{where}{self.summary or self.code}"

    def __reduce__(self):  # keeps the attributes through pickling
        return (type(self),
                (self.code, self.text, self.exit_status, self.row, self.summary, self.path))


class DamagedOutputError(TowerfluxError):
    """An output file that stops being a TOWER.ASC or TOWER.BIN.

    Attributes
    ----------
    record : int
        The hourly record (from 1) that breaks the layout: a line of a
        TOWER.ASC.
    offset : int
        The byte offset where the expected content is missing.
    """

    def __init__(self, message: str, record: int, offset: int) -> None:
        super().__init__(message)
        self.record = record
        self.offset = offset

    def __reduce__(self):
        return (type(self), (self.args[0], self.record, self.offset))
