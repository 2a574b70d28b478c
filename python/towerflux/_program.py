"""The command-line program itself, run in a directory."""

from __future__ import annotations

import os
import signal
import subprocess
from dataclasses import dataclass
from importlib import resources
from typing import Literal

from ._control import PathLike


@dataclass(frozen=True)
class RunResult:
    """What a run of the program gave, besides its files.

    Attributes
    ----------
    status : int
        The exit status (128 + the signal's number if a signal ended it).
    console : bytes
        Standard output: the dialogue and the caution lines.
    report : bytes
        Standard error: the report of a failure, or nothing.
    """

    status: int
    console: bytes
    report: bytes


def program_path() -> str:
    """The towerflux program shipped with the package."""
    return str(resources.files("towerflux").joinpath("bin", "towerflux"))


def run(directory: PathLike = ".", *, form: Literal["ascii", "binary"] = "ascii") -> RunResult:
    """Run the towerflux program in ``directory``, answering its question.

    The program shipped with the package runs as a process of its own, on
    the KVBMET.INP and TOWER.MET of the directory, and leaves there exactly
    the files a run from the command line leaves.

    Parameters
    ----------
    directory : str or os.PathLike
        Where the run works.
    form : {"ascii", "binary"}
        The answer to the question: "ascii" (1) writes TOWER.ASC, "binary"
        (2) TOWER.BIN.

    Returns
    -------
    RunResult
        The exit status and the bytes of standard output and standard error.
    """
    if form not in ("ascii", "binary"):
        raise ValueError(f"form: expected 'ascii' or 'binary', not {form!r}")
    answer = b"1\n" if form == "ascii" else b"2\n"
    done = subprocess.run([program_path()], cwd=os.fspath(directory), input=answer,
                          capture_output=True, check=False)
    status = done.returncode
    if status < 0:
        status = 128 - status if -status in signal.Signals._value2member_map_ else status
    return RunResult(status=status, console=done.stdout, report=done.stderr)
