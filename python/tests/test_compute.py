"""The hours computed in-process: bit for bit what the program writes, its failures its reports."""

from __future__ import annotations

import subprocess

import numpy as np
import pandas as pd
import pytest

import towerflux as tf
from conftest import run_program

FORMS = ["fixed", "comma", "wide"]


def program_files(directory, answer):
    run = run_program(directory, answer)
    assert run.returncode == 0, run.stderr
    name = "TOWER.BIN" if answer == b"2\n" else "TOWER.ASC"
    return (directory / name).read_bytes()


def computed_bytes(directory, tmp_path, form):
    control = tf.read_control(directory / "KVBMET.INP")
    hours = tf.compute(tf.read_tower(directory / "TOWER.MET", control), control)
    tf.write_output(hours, tmp_path / "out", form=form)
    return (tmp_path / "out").read_bytes()


@pytest.mark.parametrize("form, answer", [("binary", b"2\n"), ("ascii", b"1\n")])
def test_the_examples_byte_for_byte(example_dir, tmp_path, form, answer):
    assert computed_bytes(example_dir, tmp_path, form) == program_files(example_dir, answer)


@pytest.mark.parametrize("record_form", FORMS)
@pytest.mark.parametrize("form, answer", [("binary", b"2\n"), ("ascii", b"1\n")])
def test_generated_data_byte_for_byte(generated, tmp_path, record_form, form, answer):
    # Hot hours among them, whose caution lines the program writes too.
    directory = generated(record_form, 20000, caution_every=97)
    assert computed_bytes(directory, tmp_path, form) == program_files(directory, answer)


def test_columns_and_index(examples):
    control = tf.read_control(examples / "KVBMET.INP")
    frame = tf.read_tower(examples / "TOWER.MET", control)
    frame.index = pd.date_range("2024-07-01 01:00", periods=len(frame), freq="h")
    hours = tf.compute(frame, control)
    assert list(hours.columns) == ["day", "hour", "CARRY", "U2", "THB12", "THB03", "DTHDZ", "HO"]
    assert [str(t) for t in hours.dtypes] == ["int32"] * 2 + ["float32"] * 6
    assert hours.index.equals(frame.index)
    assert hours.attrs == {"failed_rows": [], "failure_codes": []}


def test_slots_do_not_matter_in_a_frame(examples):
    control = tf.read_control(examples / "KVBMET.INP")
    frame = tf.read_tower(examples / "TOWER.MET", control)
    other = tf.Control(heights=control.heights, slots=(7, 6, 5, 4, 3, 2, 1))
    pd.testing.assert_frame_equal(tf.compute(frame, control), tf.compute(frame, other))


def test_reals_are_rounded_to_32_bits(examples):
    control = tf.read_control(examples / "KVBMET.INP")
    frame = tf.read_tower(examples / "TOWER.MET", control)
    wide = frame.astype({name: "float64" for name in frame.columns[2:]})
    wide = wide.astype({"day": "int64", "hour": "float64"})
    pd.testing.assert_frame_equal(tf.compute(wide, control), tf.compute(frame, control))


# Hours the program ends with a report: an unstable hour of the example
# (day 182 hour 13) with the values or heights changed.
FAILURES = [
    # name, heights, values, code
    ("equal winds of zero", (0.1, 2, 10, 20), dict(U1=0.0, U2=0.0), "M6103"),
    ("roughness below zero", (-0.1, 2, 10, 20), {}, "M6201"),
    ("roughness zero", (0.0, 2, 10, 20), {}, "M6103"),
    ("temperatures below zero", (0.1, 2, 10, 20), dict(T1=-1.0, T2=-2.0), "M6201"),
    ("no third height, no lapse", (0.1, 2, 10, 0), dict(T3=290.0, T0=290.0), "M6101"),
    ("third height near zero", (0.1, 2, 10, 1e-37), dict(T3=5000.0, T0=0.0), "M6104"),
]


def noon(examples):
    control = tf.read_control(examples / "KVBMET.INP")
    frame = tf.read_tower(examples / "TOWER.MET", control)
    return frame[(frame.day == 182) & (frame.hour == 13)].reset_index(drop=True)


def changed(hour, values):
    hour = hour.copy()
    for name, value in values.items():
        hour[name] = np.float32(value)
    return hour


@pytest.mark.parametrize("name, heights, values, code", FAILURES, ids=[f[0] for f in FAILURES])
def test_failures_are_the_programs_reports(tmp_path, examples, name, heights, values, code):
    control = tf.Control(heights=heights)
    hour = changed(noon(examples), values)
    with pytest.raises(tf.RunError) as raised:
        tf.compute(hour, control)
    error = raised.value
    # The program, run on the same hour, stops with the same report.
    control.write(tmp_path / "KVBMET.INP")
    wide = tf.Control(heights=heights, format="(2I4,7F12.4)")
    tf.write_tower(hour, tmp_path / "TOWER.MET", wide)
    control = tf.Control(heights=heights, format=wide.format)
    control.write(tmp_path / "KVBMET.INP")
    program = run_program(tmp_path, b"2\n")
    assert error.code == code
    assert (error.text, error.exit_status, error.row) == (program.stderr, program.returncode, 0)
    assert str(error) == "row 0: " + error.text.decode().strip().replace("\r\n- ", " - ")


def mixed_hours(examples):
    """The example's hours with failing ones among them, under other labels."""
    control = tf.read_control(examples / "KVBMET.INP")
    frame = tf.read_tower(examples / "TOWER.MET", control)
    frame.index = [f"h{k}" for k in range(len(frame))]
    unstable = tf.compute(frame, control, details=True).RI.notna()
    failing = frame.index[unstable][[0, 3, 4, -1]]
    frame.loc[failing, ["U1", "U2"]] = np.float32(0.0)
    return control, frame, list(failing)


def test_mask_goes_on_past_failing_hours(examples):
    control, frame, failing = mixed_hours(examples)
    with pytest.raises(tf.RunError) as raised:
        tf.compute(frame, control)
    assert raised.value.row == failing[0]
    masked = tf.compute(frame, control, errors="mask")
    assert masked.attrs == {"failed_rows": failing, "failure_codes": ["M6103"] * 4}
    assert masked.loc[failing, ["CARRY", "U2", "THB12", "THB03", "DTHDZ", "HO"]].isna().all().all()
    assert masked.loc[failing, ["day", "hour"]].equals(frame.loc[failing, ["day", "hour"]])
    # Every other hour is what a run of it alone gives.
    for label in frame.index:
        if label not in failing:
            alone = tf.compute(frame.loc[[label]], control)
            pd.testing.assert_frame_equal(masked.loc[[label]], alone, check_exact=True)


def test_failing_terms_of_the_control_data_fail_every_hour_that_needs_them(examples):
    # ln(Z1/Z0) fails in every unstable hour; the stable hours never need it.
    control = tf.read_control(examples / "KVBMET.INP")
    frame = tf.read_tower(examples / "TOWER.MET", control)
    unstable = tf.compute(frame, control, details=True).RI.notna()
    negative = tf.Control(heights=(-0.1, 2, 10, 20))
    masked = tf.compute(frame, negative, errors="mask")
    assert masked.attrs["failed_rows"] == list(frame.index[unstable])
    assert set(masked.attrs["failure_codes"]) == {"M6201"}
    stable = tf.compute(frame[~unstable], negative)
    pd.testing.assert_frame_equal(masked[~unstable], stable)


def test_details_of_unstable_hours(examples, check_program, example_dir):
    control = tf.read_control(examples / "KVBMET.INP")
    frame = tf.read_tower(examples / "TOWER.MET", control)
    hours = tf.compute(frame, control, details=True)
    names = ["RI", "OBL", "X0", "X1", "X2", "USTAR", "THSTAR"]
    assert list(hours.columns[8:]) == names
    assert all(str(t) == "float32" for t in hours.dtypes[8:])
    unstable = hours.RI.notna()
    # Only the profile gives a heat flux; a whole row of details or none.
    assert (hours.HO[~unstable] == 0).all() and (hours.HO[unstable] != 0).all()
    assert hours.loc[unstable, names].notna().all().all()
    assert hours.loc[~unstable, names].isna().all().all()
    pd.testing.assert_frame_equal(hours.iloc[:, :8], tf.compute(frame, control))
    # The values the check tool shows for one hour, step by step, as the
    # shortest decimals of the program's 32-bit reals.
    trace = subprocess.run([check_program, "--quiet", "--hour", "183", "13"], cwd=example_dir,
                           capture_output=True, text=True, check=True).stdout
    shown = dict(line.split()[:2] for line in trace.splitlines()[1:])
    hour = hours[(hours.day == 183) & (hours.hour == 13)].iloc[0]
    assert {name: np.float32(shown[name]) for name in names} == \
        {name: np.float32(hour[name]) for name in names}


@pytest.mark.parametrize("change, message", [
    (dict(T1=float("nan")), "row 'h3', column T1: nan is not a finite number"),
    (dict(U2=float("inf")), "row 'h3', column U2: inf is not a finite number"),
])
def test_refuses_values_no_record_holds(examples, change, message):
    control = tf.read_control(examples / "KVBMET.INP")
    frame = tf.read_tower(examples / "TOWER.MET", control)
    frame.index = [f"h{k}" for k in range(len(frame))]
    for name, value in change.items():
        frame.loc["h3", name] = value
    for errors in ("raise", "mask"):
        with pytest.raises(ValueError, match="^" + message):
            tf.compute(frame, control, errors=errors)


@pytest.mark.parametrize("options, message", [
    (dict(errors="ignore"), "errors: expected 'raise' or 'mask', not 'ignore'"),
    (dict(details="yes"), "details: expected True or False, not 'yes'"),
])
def test_refuses_bad_options(examples, options, message):
    control = tf.read_control(examples / "KVBMET.INP")
    frame = tf.read_tower(examples / "TOWER.MET", control)
    with pytest.raises(ValueError, match="^" + message):
        tf.compute(frame, control, **options)


def test_no_hours(examples):
    control = tf.read_control(examples / "KVBMET.INP")
    empty = tf.read_tower(examples / "TOWER.MET", control).iloc[:0]
    hours = tf.compute(empty, control, details=True)
    assert len(hours) == 0 and len(hours.columns) == 15
