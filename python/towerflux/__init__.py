"""towerflux in Python: tower records from and to pandas, the program's bytes in-process.

Every rule stays in the program's C++ code: this package reads and writes
its files and computes its hours through the program's own code, compiled
into ``towerflux._core``, and runs the program itself for :func:`run`.
"""

from ._check import Finding, check
from ._control import Control, read_control
from ._errors import DamagedOutputError, RunError, TowerfluxError
from ._program import RunResult, run
from .frames import compute, read_output, read_tower, write_output, write_tower
from .importer import import_csv, read_logger

__all__ = [
    "Control",
    "DamagedOutputError",
    "Finding",
    "RunError",
    "RunResult",
    "TowerfluxError",
    "check",
    "compute",
    "import_csv",
    "read_control",
    "read_logger",
    "read_output",
    "read_tower",
    "run",
    "write_output",
    "write_tower",
]
