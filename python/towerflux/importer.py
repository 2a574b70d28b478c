"""Tower data from logger files.

A placeholder: the import from logger files (``import_csv``, ``read_logger``
and the command ``towerflux-import``) replaces this module wholly.
"""

from __future__ import annotations

from typing import Any, Optional, Sequence


def import_csv(*args: Any, **kwargs: Any) -> Any:
    """Write KVBMET.INP and TOWER.MET from a logger file (not in this build)."""
    raise NotImplementedError("towerflux.import_csv is not in this build")


def read_logger(*args: Any, **kwargs: Any) -> Any:
    """The tower frame of a logger file (not in this build)."""
    raise NotImplementedError("towerflux.read_logger is not in this build")


def main(argv: Optional[Sequence[str]] = None) -> int:
    """towerflux-import's entry point (not in this build)."""
    import sys

    print("towerflux-import: not in this build", file=sys.stderr)
    return 2
