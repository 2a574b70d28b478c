"""Fixtures of the package's tests: the examples, the program and its tools."""

from __future__ import annotations

import os
import shutil
import subprocess
from pathlib import Path

import pytest

from towerflux._program import program_path

SOURCE_DIR = Path(os.environ.get("TOWERFLUX_SOURCE_DIR", Path(__file__).resolve().parents[2]))


@pytest.fixture(scope="session")
def examples() -> Path:
    return SOURCE_DIR / "examples"


@pytest.fixture
def example_dir(tmp_path: Path, examples: Path) -> Path:
    """A scratch directory holding the example KVBMET.INP and TOWER.MET."""
    for name in ("KVBMET.INP", "TOWER.MET"):
        shutil.copy(examples / name, tmp_path / name)
    return tmp_path


def _tool(variable: str, what: str) -> str:
    path = os.environ.get(variable)
    if not path or not os.access(path, os.X_OK):
        pytest.skip(f"{what} not given ({variable}); python/run-tests.sh builds it")
    return path


@pytest.fixture(scope="session")
def check_program() -> str:
    return _tool("TOWERFLUX_CHECK_PROGRAM", "towerflux-check")


@pytest.fixture(scope="session")
def generator() -> str:
    return _tool("TOWERFLUX_GENERATOR_PROGRAM", "the data generator (bench/generate-tower.cpp)")


def run_program(directory: Path, answer: bytes) -> subprocess.CompletedProcess:
    """The shipped program run directly, in directory, given answer."""
    return subprocess.run([program_path()], cwd=directory, input=answer, capture_output=True,
                          check=False)


@pytest.fixture(scope="session")
def generated(tmp_path_factory, generator):
    """Generated tower data: generated(form, hours, caution_every) -> directory."""
    made: dict[tuple, Path] = {}

    def make(form: str, hours: int, caution_every: int = 0) -> Path:
        key = (form, hours, caution_every)
        if key not in made:
            directory = tmp_path_factory.mktemp(f"generated-{form}-{hours}")
            subprocess.run([generator, "--hours", str(hours), "--form", form, "--dir",
                            str(directory), "--caution-every", str(caution_every)],
                           check=True, capture_output=True)
            made[key] = directory
        return made[key]

    return make
