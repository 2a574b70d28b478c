"""The package as installed: its names, its documentation, and the process it lives in."""

from __future__ import annotations

import inspect
import os
import subprocess
import sys
import sysconfig
from importlib import resources

import numpy as np
import pytest

import towerflux as tf
from conftest import SOURCE_DIR
from towerflux._program import program_path

API = ["Control", "DamagedOutputError", "Finding", "RunError", "RunResult", "TowerfluxError",
       "check", "compute", "import_csv", "read_control", "read_logger", "read_output",
       "read_tower", "run", "write_output", "write_tower"]


def test_public_names_are_documented():
    assert sorted(tf.__all__) == sorted(API)
    for name in tf.__all__:
        value = getattr(tf, name)
        assert inspect.getdoc(value), f"{name} has no docstring"
        if inspect.isfunction(value) and name not in ("import_csv", "read_logger"):
            assert "Parameters" in value.__doc__ or "Returns" in value.__doc__, name
            hints = inspect.get_annotations(value)
            assert "return" in hints, f"{name} has no return type"


def test_type_hints_ship():
    assert resources.files("towerflux").joinpath("py.typed").is_file()


def test_errors_share_one_base():
    assert issubclass(tf.RunError, tf.TowerfluxError)
    assert issubclass(tf.DamagedOutputError, tf.TowerfluxError)
    import pickle
    error = tf.RunError("M6103", b"\r\nrun-time error M6103: MATH\r\n- x\r\n", 131, 7, "s", "p")
    again = pickle.loads(pickle.dumps(error))
    assert (again.code, again.text, again.exit_status, again.row, again.path) == \
        ("M6103", error.text, 131, 7, "p")


def test_version_is_the_programs():
    from importlib.metadata import version
    answer = subprocess.run([program_path(), "--version"], capture_output=True, check=True)
    assert answer.stdout.decode().split()[-1] == version("towerflux")


def test_subnormal_numbers_survive_the_module():
    # A module linked with -ffast-math would set the whole process to flush
    # them to zero as soon as it is loaded.
    import towerflux._core  # noqa: F401
    assert sys.float_info.min / 2 > 0
    tiny = np.float32(1e-45)
    assert tiny * np.float32(1) != 0 and np.nextafter(np.float64(0), 1) > 0


@pytest.mark.skipif(not os.environ.get("TOWERFLUX_CHECK_PROGRAM"),
                    reason="run by python/run-tests.sh, which has CMake at hand")
def test_the_module_is_never_built_with_fast_math(tmp_path):
    import pybind11
    configure = ["cmake", "-S", str(SOURCE_DIR), "-B", str(tmp_path),
                 "-DTOWERFLUX_BUILD_PYTHON=ON", "-DTOWERFLUX_BUILD_TESTS=OFF",
                 f"-DPython_EXECUTABLE={sys.executable}", f"-Dpybind11_DIR={pybind11.get_cmake_dir()}"]
    for flags in ("-O2 -ffast-math", "-Ofast"):
        env = dict(os.environ, CXXFLAGS=flags)
        run = subprocess.run(configure, env=env, capture_output=True, text=True, check=False)
        assert run.returncode != 0
        assert "the Python module is never built with" in run.stderr, run.stderr
        (tmp_path / "CMakeCache.txt").unlink()


def test_the_sources_are_not_what_is_imported():
    assert os.path.dirname(tf.__file__) != str(SOURCE_DIR / "python" / "towerflux")
    assert sysconfig.get_paths()["purelib"] in tf.__file__ or "site-packages" in tf.__file__
