"""towerflux-import and import_csv: the files written, the check's findings, and every refusal
leaving the output directory as it was."""

import os
import sys
from importlib import metadata
from pathlib import Path

import numpy as np
import pandas as pd
import pytest

import towerflux
from towerflux.importer import default_format, main

DATA = Path(__file__).parent / "data"
TOWER = "T1=AirTC_2m,U1=WS_2m,T2=AirTC_10m,U2=WS_10m,T3=AirTC_20m,T0=SurfTC"
PLAIN = "T1=T_lo,U1=U_lo,T2=T_mid,U2=U_mid,T3=T_hi,T0=T_sfc"
HEIGHTS = ["--heights", "0.1", "2", "10", "20"]

HOURLY_MET = (
    b"182 21  285.99    1.81  286.34 1014.93    2.65  286.55  286.24\r\n"
    b"182 22  285.75    1.89  286.10 1015.00    2.76  286.31  286.00\r\n"
    b"182 23  285.99    1.70  286.34 1014.93    2.50  286.55  286.24\r\n"
    b"182 24  286.25    1.75  286.55 1015.10    2.60  286.70  286.45\r\n"
    b"183  1  286.65    1.90  286.85 1015.20    2.70  286.95  287.05\r\n"
)


def run(capsys, *words):
    status = main([str(w) for w in words])
    captured = capsys.readouterr()
    return status, captured.out, captured.err


def listing(directory):
    return sorted(p.name for p in Path(directory).iterdir()) if Path(directory).exists() else []


def test_a_toa5_file_to_the_program(tmp_path, capsys):
    out = tmp_path / "out"
    status, stdout, stderr = run(capsys, DATA / "toa5-hourly.dat", *HEIGHTS, "--columns",
                                 TOWER + ",CARRY=BP_mbar", "--out", out)
    assert (status, stderr) == (0, "")
    assert listing(out) == ["KVBMET.INP", "TOWER.MET"]
    assert (out / "TOWER.MET").read_bytes() == HOURLY_MET
    control = towerflux.read_control(out / "KVBMET.INP")
    assert tuple(control.heights) == tuple(np.float32([0.1, 2, 10, 20]))
    assert tuple(control.slots) == (1, 2, 3, 4, 5, 6, 7)
    assert control.format.strip() == "(2I3,7F8.2)"
    assert "T1 AirTC_2m in degC, written in K" in stdout
    assert f"wrote {out / 'KVBMET.INP'} and {out / 'TOWER.MET'}: 5 hours, day 182 hour 21 to " \
           "day 183 hour 1, format line (2I3,7F8.2)" in stdout
    assert stdout.endswith("check: no warnings\n")
    # What the program reads back is what the import meant to write.
    expected = towerflux.read_logger(DATA / "toa5-hourly.dat", columns=dict(
        pair.split("=") for pair in (TOWER + ",CARRY=BP_mbar").split(",")))
    pd.testing.assert_frame_equal(towerflux.read_tower(out / "TOWER.MET", control), expected,
                                  check_dtype=False)
    result = towerflux.run(out, form="ascii")
    assert result.status == 0
    assert (out / "TOWER.ASC").stat().st_size == 5 * 72


@pytest.mark.parametrize(
    "name, words, said, warned",
    [
        pytest.param("toa5-hourly.dat", ["--columns", TOWER],
                     ["CARRY is not mapped: it is written as 0 in every hour"], 0, id="CARRY 0"),
        pytest.param("toa5-gaps.dat", ["--columns", TOWER, "--fill", "linear", "--max-gap", "1"],
                     ["filled 4 hours:\n  day 182 hour 3 (2023-07-01 03:00): no record, every "
                      "value filled\n", "8 hours, day 182 hour 1 to day 182 hour 8"], 0,
                     id="gaps filled"),
        pytest.param("plain-duplicates.csv", ["--columns", PLAIN, "--drop", "--units",
                                              "T1=K,T2=K,T3=K,T0=K,U1=m/s,U2=m/s"],
                     ["left out 2 hours:\n  day 130 hour 2 (2023-05-10 02:00): 2 records "
                      "(lines 3, 4)\n", "3 hours, day 130 hour 1 to day 130 hour 5"], 2,
                     id="repeated hours left out"),
        pytest.param("toa5-new-year.dat", ["--columns", TOWER, "--year", "2022"],
                     ["year 2022: 2 records of other years left out",
                      "3 hours, day 365 hour 22 to day 365 hour 24"], 0, id="one year of two"),
        pytest.param("toa5-ten-minutes.dat", ["--columns", TOWER, "--average", "--min-share",
                                              "0.5"],
                     ["records every 10 minutes: averaged to hours, each value from at least "
                      "50% of the 6 records an hour"], 0, id="ten minutes averaged"),
        pytest.param("plain-missing-codes.csv", ["--columns", PLAIN, "--missing", "6999",
                                                 "--missing=ERR", "--fill", "linear",
                                                 "--max-gap", "1", "--units",
                                                 "T_lo=K,T_mid=K,T_hi=K,T_sfc=K,U_lo=m/s,"
                                                 "U_mid=m/s"],
                     ["filled 4 hours"], 0, id="missing codes filled"),
    ],
)
def test_imports_say_what_they_did(tmp_path, capsys, name, words, said, warned):
    status, stdout, stderr = run(capsys, DATA / name, *HEIGHTS, *words, "--out", tmp_path)
    assert status == 0
    # Hours left out leave gaps, which the check then warns of.
    assert stderr.count("[gap]") == len(stderr.splitlines()) == warned
    for text in said:
        assert text in stdout
    assert stdout.count("CARRY is not mapped") <= 1
    assert listing(tmp_path) == ["KVBMET.INP", "TOWER.MET"]
    assert (tmp_path / "TOWER.MET").read_bytes().endswith(b"\r\n")


def test_the_check_speaks_of_the_files_written(tmp_path, capsys):
    # Degrees Celsius taken for kelvin: the files are written, and the check warns of them.
    status, stdout, stderr = run(capsys, DATA / "toa5-hourly.dat", *HEIGHTS, "--columns", TOWER,
                                 "--units", "AirTC_2m=K", "--out", tmp_path)
    assert status == 0
    lines = stderr.splitlines()
    assert lines and all(line.startswith(f"{tmp_path / 'TOWER.MET'}:") for line in lines)
    assert any("T1" in line and "warning" in line for line in lines)
    assert f"check: {len(lines)} warnings" in stdout
    assert listing(tmp_path) == ["KVBMET.INP", "TOWER.MET"]


def variant(tmp_path, name, old, new):
    text = (DATA / name).read_text()
    assert old in text
    path = tmp_path / name
    path.write_text(text.replace(old, new))
    return path


def test_a_value_too_wide_widens_the_format(tmp_path, capsys):
    data = variant(tmp_path, "toa5-hourly.dat", "1015.2\n", "101520\n")
    status, stdout, _ = run(capsys, data, *HEIGHTS, "--columns", TOWER + ",CARRY=BP_mbar",
                            "--out", tmp_path / "out")
    assert status == 0
    assert "format line (2I3,7F10.2)" in stdout
    lines = (tmp_path / "out" / "TOWER.MET").read_bytes().split(b"\r\n")
    assert lines[4] == b"183  1    286.65      1.90    286.85 101520.00      2.70    286.95    287.05"


@pytest.mark.parametrize(
    "values, expected",
    [
        ([285.99, 1.81, 1014.93], "(2I3,7F8.2)"),
        ([-9999.99], "(2I3,7F9.2)"),
        ([99999.99], "(2I3,7F9.2)"),
        ([9999.99, -999.99], "(2I3,7F8.2)"),
        ([101325.0, 0.0], "(2I3,7F10.2)"),
    ],
)
def test_default_format_fits_every_value_with_a_blank_before_it(values, expected):
    frame = pd.DataFrame({q: np.float32(values[0]) for q in
                          ("T1", "U1", "T2", "CARRY", "U2", "T3", "T0")}, index=[0])
    frame = pd.concat([frame] + [frame.assign(T0=np.float32(v)) for v in values[1:]])
    assert default_format(frame) == expected


@pytest.mark.parametrize(
    "name, words, status, said",
    [
        pytest.param("toa5-gaps.dat", ["--columns", TOWER], 1,
                     ["4 of 8 hours are missing", "day 182 hour 3 (2023-07-01 03:00): no record"],
                     id="gaps"),
        pytest.param("toa5-hourly.dat", ["--columns", TOWER.replace("AirTC_2m", "AirTC_2")], 1,
                     ["no column 'AirTC_2' (for T1); did you mean 'AirTC_2m'"],
                     id="wrong column name"),
        pytest.param("toa5-new-year.dat", ["--columns", TOWER], 1,
                     ["spans the years 2022, 2023"], id="two years"),
        pytest.param("plain-duplicates.csv", ["--columns", PLAIN], 1,
                     ["the unit of T1 (column 'T_lo') is not known"], id="no units"),
        pytest.param("toa5-hourly.dat", ["--columns", TOWER + ",CARRY=BP_mbar",
                                         "--format", "(2I3,7F6.2)"], 1,
                     ["cannot write the hours: row 'day 182 hour 21 (2023-07-01 21:00)', "
                      "column CARRY",
                      "does not fit", "nothing written"], id="format too narrow"),
        pytest.param("toa5-hourly.dat", ["--columns", TOWER, "--format", "2I3,7F8.2"], 1,
                     ["cannot write the hours", "initial left parenthesis expected",
                      "nothing written"], id="format broken"),
        pytest.param("toa5-hourly.dat", ["--heights", "0", "2", "10", "20", "--columns",
                                         TOWER.replace("T1=AirTC_2m", "T1=AirTC_20m")], 1,
                     ["the program would not read the files to their end, nothing written:\n",
                      "KVBMET.INP:1:1: warning: Z0 = 0 m",
                      "TOWER.MET:1: error: run-time error M6103: MATH"],
                     id="the run would stop"),
        pytest.param("no-such-file.csv", ["--columns", TOWER], 1, ["no-such-file.csv"],
                     id="no file"),
        pytest.param("toa5-hourly.dat", ["--columns", "T1=AirTC_2m"], 2,
                     ["--columns: U1, T2, U2, T3, T0 not mapped", "Try 'towerflux-import --help'"],
                     id="columns not all mapped"),
        pytest.param("toa5-hourly.dat", ["--columns", "T1"], 2,
                     ["option '--columns' needs NAME=VALUE pairs"], id="columns not pairs"),
        pytest.param("toa5-hourly.dat", ["--columns", TOWER, "--fill", "linear"], 2,
                     ["--max-gap: filling needs the longest gap"], id="fill without max gap"),
        pytest.param("toa5-hourly.dat", ["--columns", TOWER, "--fill", "linear", "--max-gap",
                                         "2", "--drop"], 2, ["--drop: either fill or drop"],
                     id="fill and drop"),
        pytest.param("toa5-hourly.dat", ["--columns", TOWER, "--time-marks", "middle"], 2,
                     ["--time-marks", "'middle'"], id="time marks"),
        pytest.param("toa5-hourly.dat", ["--columns", TOWER, "--units", "WS_2m=furlongs"], 2,
                     ["--units: unknown unit 'furlongs' of U1 (column 'WS_2m')"],
                     id="unknown unit given"),
        pytest.param("toa5-hourly.dat", ["--columns", TOWER, "--colour"], 2,
                     ["unrecognized arguments: --colour"], id="unknown option"),
        pytest.param("toa5-hourly.dat", ["--columns", TOWER, "--heights", "0.1", "2", "x", "20"],
                     2, ["--heights"], id="heights not numbers"),
    ],
)
def test_refusals_write_nothing(tmp_path, capsys, name, words, status, said):
    out = tmp_path / "out"
    if "--heights" not in words:
        words = HEIGHTS + words
    got, stdout, stderr = run(capsys, DATA / name, *words, "--out", out)
    assert got == status
    assert stdout == ""
    assert stderr.startswith("towerflux-import: ")
    for text in said:
        assert text in stderr
    assert listing(out) == []


def test_files_there_are_kept_unless_forced(tmp_path, capsys):
    for name in ("KVBMET.INP", "TOWER.MET"):
        (tmp_path / name).write_bytes(b"kept\n")
    words = [DATA / "toa5-hourly.dat", *HEIGHTS, "--columns", TOWER, "--out", tmp_path]
    status, stdout, stderr = run(capsys, *words)
    assert status == 1
    assert "already there: nothing written (--force overwrites)" in stderr
    assert (tmp_path / "TOWER.MET").read_bytes() == b"kept\n"
    assert listing(tmp_path) == ["KVBMET.INP", "TOWER.MET"]
    status, _, _ = run(capsys, *words, "--force")
    assert status == 0
    assert (tmp_path / "TOWER.MET").read_bytes().startswith(b"182 21  285.99")
    assert listing(tmp_path) == ["KVBMET.INP", "TOWER.MET"]


@pytest.mark.parametrize("word, shown", [
    ("--help", "usage: towerflux-import"),
    ("--version", f"towerflux-import (towerflux) {metadata.version('towerflux')}\n"),
])
def test_help_and_version(capsys, word, shown):
    status, stdout, stderr = run(capsys, word)
    assert (status, stderr) == (0, "")
    assert stdout.startswith(shown)


def test_import_csv_returns_what_it_wrote(tmp_path):
    result = towerflux.import_csv(
        DATA / "toa5-gaps.dat", heights=(0.1, 2, 10, 20), out=tmp_path, fill="linear", max_gap=1,
        columns={"T1": "AirTC_2m", "U1": "WS_2m", "T2": "AirTC_10m", "U2": "WS_10m",
                 "T3": "AirTC_20m", "T0": "SurfTC"})
    assert result.files == (tmp_path / "KVBMET.INP", tmp_path / "TOWER.MET")
    assert len(result.frame) == 8 and len(result.filled) == 4
    assert result.findings == []
    pd.testing.assert_frame_equal(towerflux.read_tower(result.files[1], result.control),
                                  result.frame, check_dtype=False)
    assert str(result.times[0]) == "2023-07-01 01:00:00"


def test_the_installed_command(tmp_path):
    # The console script reaches main(): exit status and stderr as a user sees them.
    import shutil
    import subprocess

    command = shutil.which("towerflux-import", path=os.path.dirname(sys.executable))
    if command is None:
        pytest.skip("towerflux-import is not installed beside this interpreter")
    done = subprocess.run([command, str(DATA / "toa5-gaps.dat"), *HEIGHTS, "--columns", TOWER,
                           "--out", str(tmp_path)], capture_output=True, text=True)
    assert done.returncode == 1
    assert "4 of 8 hours are missing" in done.stderr
    assert listing(tmp_path) == []


def test_a_pair_is_placed_whole_or_not_at_all(tmp_path, monkeypatch):
    # The second rename fails (a full disk, say): the first file placed goes again.
    placing = os.replace
    placed = []

    def replace(source, target):
        if Path(target).parent == tmp_path:
            placed.append(Path(target).name)
            if len(placed) == 2:
                raise OSError(28, "No space left on device")
        placing(source, target)

    monkeypatch.setattr(os, "replace", replace)
    with pytest.raises(OSError):
        towerflux.import_csv(DATA / "toa5-hourly.dat", heights=(0.1, 2, 10, 20), out=tmp_path,
                             columns=dict(pair.split("=") for pair in TOWER.split(",")))
    assert placed == ["TOWER.MET", "KVBMET.INP"]
    assert listing(tmp_path) == []
