"""Logger files to tower hours: layouts, units, time marks, gaps, filling, averaging, refusals."""

from pathlib import Path

import numpy as np
import pandas as pd
import pytest

from towerflux.logger import LoggerFileError, read_logger

DATA = Path(__file__).parent / "data"
TOWER = {"T1": "AirTC_2m", "U1": "WS_2m", "T2": "AirTC_10m", "U2": "WS_10m", "T3": "AirTC_20m",
         "T0": "SurfTC"}
PLAIN = {"T1": "T_lo", "U1": "U_lo", "T2": "T_mid", "U2": "U_mid", "T3": "T_hi", "T0": "T_sfc"}
PLAIN_UNITS = {"T1": "K", "T2": "K", "T3": "K", "T0": "K", "U1": "m/s", "U2": "m/s"}
FAHRENHEIT = {"T1": "TempLow", "U1": "WindLow", "T2": "TempMid", "U2": "WindMid",
              "T3": "TempHigh", "T0": "TempSurf"}
F_UNITS = {"T1": "degF", "T2": "degF", "T3": "degF", "T0": "degF", "WindLow": "knots",
           "WindMid": "knot"}
COLUMNS = ["day", "hour", "T1", "U1", "T2", "CARRY", "U2", "T3", "T0"]


def frame_of(rows):
    frame = pd.DataFrame(rows, columns=COLUMNS)
    frame[["day", "hour"]] = frame[["day", "hour"]].astype(np.int32)
    frame[COLUMNS[2:]] = frame[COLUMNS[2:]].astype(np.float32)
    return frame


HOURLY = [
    (182, 21, 285.99, 1.81, 286.34, 1014.93, 2.65, 286.55, 286.24),
    (182, 22, 285.75, 1.89, 286.10, 1015.00, 2.76, 286.31, 286.00),
    (182, 23, 285.99, 1.70, 286.34, 1014.93, 2.50, 286.55, 286.24),
    (182, 24, 286.25, 1.75, 286.55, 1015.10, 2.60, 286.70, 286.45),
    (183, 1, 286.65, 1.90, 286.85, 1015.20, 2.70, 286.95, 287.05),
]
GAPS = [
    (182, 1, 286.0, 1.8, 286.4, 0, 2.6, 286.6, 286.2),
    (182, 2, 286.2, 2.0, 286.6, 0, 2.8, 286.8, 286.4),
    (182, 3, 286.4, 2.2, 286.8, 0, 3.0, 287.0, 286.6),  # no record: every value filled
    (182, 4, 286.6, 2.4, 287.0, 0, 3.2, 287.2, 286.8),
    (182, 5, 286.8, 2.6, 287.2, 0, 3.4, 287.4, 287.0),  # T1 filled
    (182, 6, 287.0, 2.8, 287.4, 0, 3.6, 287.6, 287.2),  # U2 filled
    (182, 7, 287.2, 3.0, 287.6, 0, 3.8, 287.8, 287.4),  # T0 filled
    (182, 8, 287.4, 3.2, 287.8, 0, 4.0, 288.0, 287.6),
]
TEN_MINUTES = [
    (182, 1, 285.40, 1.75, 286.15, 0, 2.75, 286.65, 284.15),
    (182, 2, 286.42, 1.75, 287.15, 0, 2.75, 287.65, 285.15),  # T1 from 3 of 6 records
    (182, 3, 287.40, 1.75, 288.15, 0, 2.75, 288.65, 286.15),
]


@pytest.mark.parametrize(
    "name, options, rows",
    [
        pytest.param("toa5-hourly.dat", {"columns": {**TOWER, "CARRY": "BP_mbar"}}, HOURLY,
                     id="TOA5 in Deg C and meters/second, midnight is hour 24"),
        pytest.param("toa5-hourly.dat", {"columns": TOWER},
                     [r[:5] + (0,) + r[6:] for r in HOURLY], id="CARRY not mapped is 0"),
        pytest.param("toa5-hourly.dat", {"columns": {**TOWER, "CARRY": "BP_mbar"},
                                         "time_marks": "start"},
                     [(d, h, *v) for (d, h), (_, _, *v) in
                      zip([(182, 22), (182, 23), (182, 24), (183, 1), (183, 2)], HOURLY)],
                     id="stamps marking the start of their hour"),
        pytest.param("toa5-hourly.dat", {"columns": TOWER, "units": {"AirTC_2m": "K"}},
                     [(r[0], r[1], 12.84 if i in (0, 2) else r[2] - 273.15) + r[3:5] + (0,)
                      + r[6:] for i, r in enumerate(HOURLY)],
                     id="units given over the units row"),
        pytest.param("plain-degf-knots.csv", {"columns": FAHRENHEIT, "time": "Time",
                                              "units": F_UNITS},
                     [(60, 22, 283.15, 2.57, 284.15, 0, 3.60, 285.15, 282.15),
                      (60, 23, 283.65, 2.06, 284.65, 0, 3.09, 285.65, 282.65),
                      (60, 24, 278.15, 0.00, 279.15, 0, 0.51, 280.15, 277.15),
                      (61, 1, 273.15, 5.14, 274.15, 0, 6.17, 275.15, 272.15)],
                     id="plain CSV in degF and knots, 24:00 stamps"),
        pytest.param("toa5-gaps.dat", {"columns": TOWER, "fill": "linear", "max_gap": 1}, GAPS,
                     id="an hour and values missing, filled"),
        pytest.param("toa5-gaps.dat", {"columns": TOWER, "drop": True},
                     [GAPS[i] for i in (0, 1, 3, 7)], id="incomplete hours dropped"),
        pytest.param("plain-duplicates.csv", {"columns": PLAIN, "units": PLAIN_UNITS, "drop": True},
                     [(130, 1, 290.1, 2.1, 290.5, 0, 3.1, 290.9, 289.9),
                      (130, 3, 290.3, 2.3, 290.7, 0, 3.3, 291.1, 290.1),
                      (130, 5, 290.5, 2.5, 290.9, 0, 3.5, 291.3, 290.3)],
                     id="repeated hours dropped, equal or not"),
        pytest.param("plain-missing-codes.csv", {"columns": PLAIN, "units": PLAIN_UNITS, "missing": ["6999", "ERR"],
                                                 "drop": True},
                     [(130, 1, 290.1, 2.1, 290.5, 0, 3.1, 290.9, 289.9),
                      (130, 6, 290.6, 2.6, 291.0, 0, 3.6, 291.4, 290.4)],
                     id="codes given, -999.0 and NA missing"),
        pytest.param("toa5-new-year.dat", {"columns": TOWER, "year": 2022},
                     [(365, 22, 268.15, 1.8, 268.55, 0, 2.6, 268.75, 267.35),
                      (365, 23, 267.95, 1.9, 268.35, 0, 2.7, 268.55, 267.15),
                      (365, 24, 267.75, 2.0, 268.15, 0, 2.8, 268.35, 266.95)],
                     id="the new year's midnight ends the old year"),
        pytest.param("toa5-new-year.dat", {"columns": TOWER, "year": 2023},
                     [(1, 1, 267.55, 2.1, 267.95, 0, 2.9, 268.15, 266.75),
                      (1, 2, 267.35, 2.2, 267.75, 0, 3.0, 267.95, 266.55)],
                     id="the year after"),
        pytest.param("toa5-ten-minutes.dat", {"columns": TOWER, "average": True,
                                              "min_share": 0.5}, TEN_MINUTES,
                     id="ten-minute records averaged"),
        pytest.param("toa5-ten-minutes.dat", {"columns": TOWER, "average": True, "fill": "linear",
                                              "max_gap": 1},
                     [TEN_MINUTES[0], TEN_MINUTES[1][:2] + (286.40,) + TEN_MINUTES[1][3:],
                      TEN_MINUTES[2]], id="an hour averaged from too few records, filled"),
    ],
)
def test_hours_read(name, options, rows):
    frame = read_logger(DATA / name, **options)
    pd.testing.assert_frame_equal(frame, frame_of(rows))


def test_what_the_import_says():
    said = read_logger(DATA / "toa5-gaps.dat", columns=TOWER, fill="linear", max_gap=1).attrs
    assert said["filled"] == [
        "day 182 hour 3 (2023-07-01 03:00): no record, every value filled",
        "day 182 hour 5 (2023-07-01 05:00): T1 filled",
        "day 182 hour 6 (2023-07-01 06:00): U2 filled",
        "day 182 hour 7 (2023-07-01 07:00): T0 filled",
    ]
    assert "CARRY is not mapped: it is written as 0 in every hour" in said["notes"]
    assert said["left_out"] == []
    assert list(said["times"][:3]) == [pd.Timestamp("2023-07-01 01:00"),
                                     pd.Timestamp("2023-07-01 02:00"),
                                     pd.Timestamp("2023-07-01 03:00")]
    dropped = read_logger(DATA / "plain-duplicates.csv", columns=PLAIN, units=PLAIN_UNITS,
                          drop=True).attrs
    assert dropped["left_out"] == [
        "day 130 hour 2 (2023-05-10 02:00): 2 records (lines 3, 4)",
        "day 130 hour 4 (2023-05-10 04:00): 2 records (lines 6, 7)",
    ]
    assert dropped["notes"].count("CARRY is not mapped: it is written as 0 in every hour") == 1


def variant(tmp_path, name, *edits, drop_lines=()):
    """A copy of a fixture with texts replaced and lines (counted from 1) left out."""
    lines = (DATA / name).read_text().splitlines(keepends=True)
    text = "".join(line for number, line in enumerate(lines, 1) if number not in drop_lines)
    for old, new in edits:
        assert old in text
        text = text.replace(old, new)
    path = tmp_path / name
    path.write_text(text)
    return path


@pytest.mark.parametrize(
    "name, options, edits, words",
    [
        pytest.param("toa5-hourly.dat", {"columns": {**TOWER, "T1": "AirTC_2"}}, (),
                     ["no column 'AirTC_2' (for T1)", "did you mean 'AirTC_2m'",
                      "columns: TIMESTAMP, RECORD, AirTC_2m"], id="wrong column name"),
        pytest.param("plain-duplicates.csv", {"columns": PLAIN, "units": PLAIN_UNITS, "time": "Time"}, (),
                     ["no column 'Time' (for the time)"], id="wrong time column"),
        pytest.param("plain-degf-knots.csv", {"columns": FAHRENHEIT, "units": F_UNITS}, (),
                     ["no column TIMESTAMP", "--time NAME"], id="no time column named"),
        pytest.param("plain-degf-knots.csv", {"columns": FAHRENHEIT, "time": "Time"}, (),
                     ["the unit of T1 (column 'TempLow') is not known",
                      "--units TempLow=degC"], id="plain CSV without units"),
        pytest.param("toa5-hourly.dat", {"columns": TOWER}, [("meters/second", "furlongs")],
                     ["unknown unit 'furlongs' of U1 (column 'WS_2m')", "--units WS_2m=UNIT"],
                     id="unknown unit in the units row"),
        pytest.param("toa5-hourly.dat", {"columns": TOWER}, [('"TS","RN","Deg C"',
                                                              '"TS","RN","m/s"')],
                     ["'m/s' of T1 (column 'AirTC_2m') is a wind unit"],
                     id="wind unit for a temperature"),
        pytest.param("plain-missing-codes.csv", {"columns": PLAIN, "units": PLAIN_UNITS, "missing": ["6999"]}, (),
                     ["column 'U_lo' (U1) holds text that is not a number: line 4 'ERR'",
                      "--missing"], id="text in a number column"),
        pytest.param("toa5-hourly.dat", {"columns": TOWER}, [("13.4,13.09", "INF,13.09")],
                     ["column 'AirTC_20m' (T3) holds an infinite value on line 5"],
                     id="an infinite value"),
        pytest.param("toa5-hourly.dat", {"columns": TOWER}, [("2023-07-01 22:00:00", "22h")],
                     ["time column 'TIMESTAMP' holds what is not a date and time: line 6 '22h'"],
                     id="a time stamp that is none"),
        pytest.param("toa5-new-year.dat", {"columns": TOWER}, (),
                     ["spans the years 2022, 2023", "day 365 hour 22 (2022-12-31 22:00)",
                      "to day 1 hour 2 (2023-01-01 02:00)", "--year"], id="two years"),
        pytest.param("toa5-new-year.dat", {"columns": TOWER, "year": 2021}, (),
                     ["no hour of the year 2021", "the years 2022, 2023"], id="year not there"),
        pytest.param("toa5-ten-minutes.dat", {"columns": TOWER}, (),
                     ["not on the hour (line 5 2023-07-01 00:10:00", "--average"],
                     id="ten minutes without averaging"),
        pytest.param("toa5-ten-minutes.dat", {"columns": TOWER, "average": True}, (),
                     ["1 of 3 hours", "day 182 hour 2 (2023-07-01 02:00), line 11: "
                      "T1 (AirTC_2m) from 3 of 6 records missing"], id="too few records an hour"),
        pytest.param("toa5-ten-minutes.dat", {"columns": TOWER, "average": True,
                                              "min_share": 0.5},
                     [('"2023-07-01 00:20:00",1', '"2023-07-01 00:10:00",1')],
                     ["1 of 3 hours", "day 182 hour 1 (2023-07-01 01:00): time stamps repeated "
                      "(lines 5, 6)"], id="a time stamp repeated among those averaged"),
        pytest.param("toa5-gaps.dat", {"columns": TOWER}, (),
                     ["toa5-gaps.dat: 4 of 8 hours are missing, duplicated or hold a missing "
                      "value; --fill linear --max-gap N fills gaps of up to N hours, --drop "
                      "writes the complete hours only:\n"
                      "  day 182 hour 3 (2023-07-01 03:00): no record\n"
                      "  day 182 hour 5 (2023-07-01 05:00), line 8: T1 (AirTC_2m) missing\n"
                      "  day 182 hour 6 (2023-07-01 06:00), line 9: U2 (WS_10m) missing\n"
                      "  day 182 hour 7 (2023-07-01 07:00), line 10: T0 (SurfTC) missing"],
                     id="gaps and missing values"),
        pytest.param("plain-duplicates.csv", {"columns": PLAIN, "units": PLAIN_UNITS, "fill": "linear", "max_gap": 3},
                     (), ["2 of 5 hours are missing, duplicated or hold a missing value; "
                          "repeated hours are never filled (--drop leaves them out):\n",
                          "day 130 hour 2 (2023-05-10 02:00): 2 records (lines 3, 4)",
                          "day 130 hour 4 (2023-05-10 04:00): 2 records"],
                     id="repeated hours are not filled"),
        pytest.param("plain-missing-codes.csv", {"columns": PLAIN, "units": PLAIN_UNITS, "missing": ["6999", "ERR"]}, (),
                     ["4 of 6 hours", "line 3: T1 (T_lo) missing", "line 4: U1 (U_lo) missing",
                      "line 5: T2 (T_mid) missing", "line 6: U2 (U_mid) missing"],
                     id="missing codes"),
    ],
)
def test_files_refused(tmp_path, name, options, edits, words):
    path = variant(tmp_path, name, *edits) if edits else DATA / name
    with pytest.raises(LoggerFileError) as caught:
        read_logger(path, **options)
    for word in words:
        assert word in str(caught.value)


def test_a_gap_longer_than_asked_is_listed_per_value(tmp_path):
    # Hours 3 and 4 without a record, and T1 missing in hour 5 as well: two hours to fill
    # for every value but T1, whose gap of three stays.
    path = variant(tmp_path, "toa5-gaps.dat", drop_lines=(7,))
    with pytest.raises(LoggerFileError) as caught:
        read_logger(path, columns=TOWER, fill="linear", max_gap=2)
    assert caught.value.problems == [
        "day 182 hour 3 (2023-07-01 03:00): no record; T1 (AirTC_2m) missing",
        "day 182 hour 4 (2023-07-01 04:00): no record; T1 (AirTC_2m) missing",
        "day 182 hour 5 (2023-07-01 05:00), line 7: T1 (AirTC_2m) missing",
    ]
    assert "gaps longer than 2 hours are not filled" in str(caught.value)


def test_the_first_twenty_hours_listed_then_a_count(tmp_path):
    stamps = pd.date_range("2023-01-01 01:00", periods=30, freq="h")
    frame = pd.DataFrame({"TIMESTAMP": stamps, **{name: 290.0 for name in PLAIN.values()}})
    frame.loc[2:26, "T_lo"] = -9999
    frame.to_csv(tmp_path / "many.csv", index=False)
    with pytest.raises(LoggerFileError) as caught:
        read_logger(tmp_path / "many.csv", columns=PLAIN, units=PLAIN_UNITS)
    message = str(caught.value)
    assert len(caught.value.problems) == 25
    assert message.count("T1 (T_lo) missing") == 20
    assert message.endswith("day 1 hour 22 (2023-01-01 22:00), line 23: T1 (T_lo) missing\n"
                            "  ... and 5 more")


@pytest.mark.parametrize(
    "options, argument",
    [
        ({"columns": {k: v for k, v in TOWER.items() if k != "T0"}}, "columns"),
        ({"columns": {**TOWER, "T4": "X"}}, "columns"),
        ({"columns": ["AirTC_2m"]}, "columns"),
        ({"columns": TOWER, "time_marks": "middle"}, "time_marks"),
        ({"columns": TOWER, "fill": "spline", "max_gap": 2}, "fill"),
        ({"columns": TOWER, "fill": "linear", "max_gap": 2, "drop": True}, "drop"),
        ({"columns": TOWER, "fill": "linear"}, "max_gap"),
        ({"columns": TOWER, "max_gap": 2}, "max_gap"),
        ({"columns": TOWER, "fill": "linear", "max_gap": 0}, "max_gap"),
        ({"columns": TOWER, "fill": "linear", "max_gap": 1.5}, "max_gap"),
        ({"columns": TOWER, "min_share": 0}, "min_share"),
        ({"columns": TOWER, "min_share": 1.5}, "min_share"),
        ({"columns": TOWER, "year": "2023"}, "year"),
        ({"columns": TOWER, "units": {"Nope": "K"}}, "units"),
        ({"columns": TOWER, "units": {"AirTC_2m": "furlongs"}}, "units"),
    ],
)
def test_arguments_refused_name_themselves(options, argument):
    with pytest.raises(ValueError) as caught:
        read_logger(DATA / "toa5-hourly.dat", **options)
    assert getattr(caught.value, "argument", None) == argument
    assert str(caught.value).startswith(f"{argument}: ")
