"""Tower records: read through the program's formatted reading, written so that it reads them back."""

from __future__ import annotations

import numpy as np
import pandas as pd
import pytest

import towerflux as tf
from conftest import run_program

FORMS = ["fixed", "comma", "wide"]


def test_reads_the_example(examples):
    control = tf.read_control(examples / "KVBMET.INP")
    frame = tf.read_tower(examples / "TOWER.MET", control)
    assert list(frame.columns) == ["day", "hour", "T1", "U1", "T2", "CARRY", "U2", "T3", "T0"]
    assert [str(t) for t in frame.dtypes] == ["int32"] * 2 + ["float32"] * 7
    first = (examples / "TOWER.MET").read_text().splitlines()[0].split()
    assert frame.iloc[0].tolist() == [float(np.float32(v)) for v in first]


def test_three_record_forms_read_the_same(generated):
    frames = []
    for form in FORMS:
        directory = generated(form, 500)
        frames.append(tf.read_tower(directory / "TOWER.MET",
                                    tf.read_control(directory / "KVBMET.INP")))
    pd.testing.assert_frame_equal(frames[0], frames[1])
    pd.testing.assert_frame_equal(frames[0], frames[2])


def test_slots_place_the_quantities(tmp_path, examples):
    # The same hours with the values of each record in reverse order.
    control = tf.read_control(examples / "KVBMET.INP")
    frame = tf.read_tower(examples / "TOWER.MET", control)
    reversed_slots = tf.Control(heights=control.heights, slots=(7, 6, 5, 4, 3, 2, 1),
                                format=control.format)
    tf.write_tower(frame, tmp_path / "R.MET", reversed_slots)
    line = (tmp_path / "R.MET").read_bytes().splitlines()[0].split()
    assert line[2:] == (examples / "TOWER.MET").read_bytes().splitlines()[0].split()[2:][::-1]
    pd.testing.assert_frame_equal(tf.read_tower(tmp_path / "R.MET", reversed_slots), frame)


# The comma form's fields, F10.0, write no decimals: its hours do not fit
# them (below).
@pytest.mark.parametrize("form", ["fixed", "wide"])
def test_written_records_run_as_the_originals(tmp_path, generated, form):
    source = generated(form, 300, caution_every=40)
    control = tf.read_control(source / "KVBMET.INP")
    frame = tf.read_tower(source / "TOWER.MET", control)
    (tmp_path / "KVBMET.INP").write_bytes((source / "KVBMET.INP").read_bytes())
    tf.write_tower(frame, tmp_path / "TOWER.MET", control)
    # Read back exactly, and computed by the program to the same bytes.
    pd.testing.assert_frame_equal(tf.read_tower(tmp_path / "TOWER.MET", control), frame)
    assert b"\n" not in (tmp_path / "TOWER.MET").read_bytes().replace(b"\r\n", b"")
    mine = run_program(tmp_path, b"2\n")
    theirs = run_program(source, b"2\n")
    assert (mine.returncode, mine.stdout, mine.stderr) == (theirs.returncode, theirs.stdout,
                                                           theirs.stderr)
    assert (tmp_path / "TOWER.BIN").read_bytes() == (source / "TOWER.BIN").read_bytes()


def one_hour(**values) -> pd.DataFrame:
    hour = dict(day=182, hour=13, T1=290.15, U1=2.5, T2=289.5, CARRY=1013.25, U2=4.75,
                T3=289.0, T0=295.0)
    hour.update(values)
    return pd.DataFrame([hour], index=["noon"])


@pytest.mark.parametrize("values, message", [
    (dict(T1=290.156), "row 'noon', column T1: 290.156 does not fit its field in (2I3,7F8.2): "
                       "the program reads it back as 290.16"),
    (dict(CARRY=123456.5), "row 'noon', column CARRY: 123456.5 does not fit its field in "
                           "(2I3,7F8.2): the program refuses the text written (run-time error "
                           "F6103: READ(TOWER.MET) - invalid REAL)"),
    (dict(U2=float("nan")), "row 'noon', column U2: nan is not a finite number"),
    (dict(T0=float("-inf")), "row 'noon', column T0: -inf is not a finite number"),
    (dict(T3=1e39), "row 'noon', column T3: inf is not a finite number"),
    (dict(day=0), "row 'noon', column day: 0 is not a day of the year (1 to 366)"),
    (dict(day=367), "row 'noon', column day: 367 is not a day of the year"),
    (dict(hour=0), "row 'noon', column hour: 0 is not an hour of the day (1 to 24)"),
    (dict(hour=25), "row 'noon', column hour: 25 is not an hour of the day"),
    (dict(hour=12.5), "row 'noon', column hour: 12.5 is not a whole number of 32 bits"),
    (dict(day=2**31), "row 'noon', column day: 2147483648 is not a whole number of 32 bits"),
])
def test_refuses_values_the_program_would_not_read_back(tmp_path, values, message):
    control = tf.Control(heights=(0.1, 2, 10, 20))
    with pytest.raises(ValueError) as raised:
        tf.write_tower(one_hour(**values), tmp_path / "TOWER.MET", control)
    assert str(raised.value).startswith(message)
    assert list(tmp_path.iterdir()) == []


def test_fields_without_decimals_refuse_decimals(tmp_path, generated):
    source = generated("comma", 10)
    control = tf.read_control(source / "KVBMET.INP")
    frame = tf.read_tower(source / "TOWER.MET", control)
    with pytest.raises(ValueError, match=r"^row 0, column T1: .* does not fit its field in "
                                         r"\(2I5,7F10\.0\): the program reads it back as"):
        tf.write_tower(frame, tmp_path / "TOWER.MET", control)
    # Rounded to whole numbers, they fit.
    whole = frame.round({name: 0 for name in frame.columns[2:]})
    tf.write_tower(whole, tmp_path / "TOWER.MET", control)
    pd.testing.assert_frame_equal(tf.read_tower(tmp_path / "TOWER.MET", control), whole)


def test_day_wider_than_its_field(tmp_path):
    control = tf.Control(heights=(0.1, 2, 10, 20), format="(I2,I3,7F8.2)")
    with pytest.raises(ValueError, match=r"^row 'noon', column day: 182 does not fit its field"):
        tf.write_tower(one_hour(), tmp_path / "TOWER.MET", control)


def test_refusal_keeps_the_file_there(tmp_path):
    path = tmp_path / "TOWER.MET"
    path.write_bytes(b"old")
    with pytest.raises(ValueError):
        tf.write_tower(one_hour(T1=1.234), path, tf.Control(heights=(0.1, 2, 10, 20)))
    assert path.read_bytes() == b"old"
    assert list(tmp_path.iterdir()) == [path]


def test_shared_slot(tmp_path):
    shared = tf.Control(heights=(0.1, 2, 10, 20), slots=(1, 2, 1, 4, 5, 6, 7))
    tf.write_tower(one_hour(T2=290.15), tmp_path / "S.MET", shared)
    back = tf.read_tower(tmp_path / "S.MET", shared)
    assert back.T1[0] == back.T2[0] == np.float32(290.15)
    with pytest.raises(ValueError, match=r"^row 'noon', columns T1 and T2: 290.15 and 289.5 "
                                         r"share slot 1 of the record"):
        tf.write_tower(one_hour(), tmp_path / "S.MET", shared)


@pytest.mark.parametrize("frame, message", [
    (one_hour().drop(columns=["U2", "T0"]), "frame: no column U2, T0"),
    (one_hour().astype({"T1": str}), "column T1: expected numbers"),
    ("TOWER.MET", "frame: expected a pandas DataFrame, not str"),
])
def test_refuses_frames_that_are_no_tower_data(tmp_path, frame, message):
    with pytest.raises(ValueError, match="^" + message):
        tf.write_tower(frame, tmp_path / "T", tf.Control(heights=(0.1, 2, 10, 20)))


def test_format_that_cannot_write_the_records(tmp_path):
    # An integer item meets a real field: the program's own report.
    control = tf.Control(heights=(0.1, 2, 10, 20), format="(9F8.2)")
    with pytest.raises(tf.RunError) as raised:
        tf.write_tower(one_hour(), tmp_path / "T", control)
    assert raised.value.code == "F6206" or raised.value.code == "F6207"
    assert raised.value.row == "noon"
    assert list(tmp_path.iterdir()) == []


# A record the program cannot read: the same report, at the hour it stops.
def test_read_failure_is_the_programs_report(example_dir):
    lines = (example_dir / "TOWER.MET").read_bytes().split(b"\r\n")
    lines[4] = lines[4][:10] + b"x" + lines[4][11:]
    (example_dir / "TOWER.MET").write_bytes(b"\r\n".join(lines))
    with pytest.raises(tf.RunError) as raised:
        tf.read_tower(example_dir / "TOWER.MET", tf.read_control(example_dir / "KVBMET.INP"))
    program = run_program(example_dir, b"1\n")
    error = raised.value
    assert (error.text, error.exit_status, error.row) == (program.stderr, program.returncode, 4)
    assert error.code == "F6103"
