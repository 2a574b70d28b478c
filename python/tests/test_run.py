"""run(): the command-line program itself, in a directory."""

from __future__ import annotations

import os
import stat

import pytest

import towerflux as tf
from conftest import run_program

DIALOGUE = b"Form of output data: \r\n  1 = ASCII \r\n  2 = BINARY\r\nEnter 1 or 2: \r\n"


@pytest.mark.parametrize("form, name", [("ascii", "TOWER.ASC"), ("binary", "TOWER.BIN")])
def test_a_run_in_a_directory(example_dir, tmp_path, form, name):
    result = tf.run(example_dir, form=form)
    assert result.status == 0 and result.report == b""
    assert result.console.startswith(DIALOGUE)
    assert b"CAUTION:  HO > 400 W/M^2 ON DAY 183 HOUR 13" in result.console
    assert sorted(os.listdir(example_dir)) == sorted(["KVBMET.INP", "TOWER.MET", name])
    # The same files as the in-process computation.
    control = tf.read_control(example_dir / "KVBMET.INP")
    hours = tf.compute(tf.read_tower(example_dir / "TOWER.MET", control), control)
    tf.write_output(hours, tmp_path / name, form=form)
    assert (example_dir / name).read_bytes() == (tmp_path / name).read_bytes()


def test_the_current_directory_by_default(example_dir, monkeypatch):
    monkeypatch.chdir(example_dir)
    assert tf.run().status == 0
    assert (example_dir / "TOWER.ASC").exists()


def test_a_failing_run(example_dir):
    (example_dir / "TOWER.MET").unlink()
    result = tf.run(example_dir, form="binary")
    assert result == tf.RunResult(
        status=1, console=b"", report=b"\r\nrun-time error F6416: OPEN(TOWER.MET)\r\n- file not found\r\n")
    direct = run_program(example_dir, b"2\n")
    assert (result.status, result.console, result.report) == (direct.returncode, direct.stdout,
                                                               direct.stderr)


def test_the_shipped_program_runs_on_its_own():
    from towerflux._program import program_path
    mode = os.stat(program_path()).st_mode
    assert stat.S_ISREG(mode) and mode & stat.S_IXUSR


def test_refuses_bad_form(example_dir):
    with pytest.raises(ValueError, match="^form: expected 'ascii' or 'binary', not 2"):
        tf.run(example_dir, form=2)  # type: ignore[arg-type]
