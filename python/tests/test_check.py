"""The check: the same findings as towerflux-check, from its engine."""

from __future__ import annotations

import subprocess

import pytest

import towerflux as tf


def tool_lines(check_program, directory, control="KVBMET.INP", tower="TOWER.MET"):
    run = subprocess.run([check_program, "--quiet", control, tower], cwd=directory,
                         capture_output=True, check=False)
    return run.stderr.decode("utf-8"), run.returncode


def example_lines(example_dir):
    return (example_dir / "TOWER.MET").read_bytes().split(b"\r\n")[:-1]


def with_lines(example_dir, change):
    lines = example_lines(example_dir)
    change(lines)
    (example_dir / "TOWER.MET").write_bytes(b"".join(line + b"\r\n" for line in lines))


def celsius(lines):
    # Every temperature of twelve hours in degrees Celsius: more than ten
    # findings of one kind.
    for k in range(12):
        fields = lines[k].split()
        for p in (2, 4, 7, 8):
            fields[p] = b"%.2f" % (float(fields[p]) - 273.15)
        lines[k] = b"%3s%3s" % (fields[0], fields[1]) + b"".join(b"%8s" % f for f in fields[2:])


def gap_and_empty(lines):
    del lines[10:14]
    lines[20] = lines[20][:14] + b" " * 8 + lines[20][22:]


def header(lines):
    lines.insert(0, b"day hr    T1     U1      T2   CARRY     U2      T3      T0")


def unreadable(lines):
    lines[6] = lines[6][:30] + b"1.2.3" + lines[6][35:]


def control_slot(example_dir):
    (example_dir / "KVBMET.INP").write_bytes(b"0.1 2 10 20\r\n1 2 3 4 5 6 9\r\n(2I3,7F8.2)\r\n")


CASES = {
    "clean": lambda d: None,
    "celsius": lambda d: with_lines(d, celsius),
    "gap and empty field": lambda d: with_lines(d, gap_and_empty),
    "header line": lambda d: with_lines(d, header),
    "unreadable field": lambda d: with_lines(d, unreadable),
    "slot out of range": control_slot,
    "no tower file": lambda d: (d / "TOWER.MET").unlink(),
}


@pytest.mark.parametrize("case", CASES, ids=list(CASES))
def test_findings_are_the_tools_lines(example_dir, check_program, case):
    CASES[case](example_dir)
    lines, status = tool_lines(check_program, example_dir)
    findings = tf.check(example_dir / "KVBMET.INP", example_dir / "TOWER.MET")
    paths = {str(example_dir / "KVBMET.INP"): "KVBMET.INP",
             str(example_dir / "TOWER.MET"): "TOWER.MET"}
    shown = "".join(str(f).replace(f.file, paths[f.file], 1) + "\n" for f in findings)
    assert shown == lines
    errors = [f for f in findings if f.severity == "error"]
    assert len(errors) == (status == 1)
    if case != "clean":
        assert findings


def test_findings_as_records(example_dir):
    with_lines(example_dir, gap_and_empty)
    findings = tf.check(example_dir / "KVBMET.INP", example_dir / "TOWER.MET")
    kinds = {(f.severity, f.kind) for f in findings}
    assert ("warning", "gap") in kinds and ("warning", "empty-field") in kinds
    gap = next(f for f in findings if f.kind == "gap")
    assert gap.file == str(example_dir / "TOWER.MET") and gap.line == 11
    assert gap.message.startswith("4 hours missing")


def test_error_and_note(example_dir):
    with_lines(example_dir, header)
    findings = tf.check(example_dir / "KVBMET.INP", example_dir / "TOWER.MET")
    error, note = findings[-2:]
    assert (error.severity, error.kind, error.line) == ("error", "F6101", 1)
    assert error.message.startswith("run-time error F6101: READ(TOWER.MET) - invalid INTEGER")
    assert (note.severity, note.kind) == ("note", "")
    assert "header line" in note.message


def test_a_file_named_dash_is_that_file(example_dir, monkeypatch):
    (example_dir / "TOWER.MET").rename(example_dir / "-")
    monkeypatch.chdir(example_dir)
    assert tf.check("KVBMET.INP", "-") == []
