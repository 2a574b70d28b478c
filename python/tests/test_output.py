"""The output files: written with the program's bytes, read back by the program's reader."""

from __future__ import annotations

import struct

import numpy as np
import pandas as pd
import pytest

import towerflux as tf
from conftest import run_program


@pytest.fixture
def program_outputs(example_dir):
    """TOWER.BIN and TOWER.ASC as the program writes them for the examples."""
    run_program(example_dir, b"2\n")
    run_program(example_dir, b"1\n")
    return example_dir / "TOWER.BIN", example_dir / "TOWER.ASC"


def example_hours(examples):
    control = tf.read_control(examples / "KVBMET.INP")
    return tf.compute(tf.read_tower(examples / "TOWER.MET", control), control)


def test_reads_what_the_program_wrote(examples, program_outputs):
    binary, ascii = program_outputs
    hours = example_hours(examples)
    from_binary = tf.read_output(binary)
    pd.testing.assert_frame_equal(from_binary, hours, check_exact=True)
    assert from_binary.attrs["form"] == "binary"
    from_ascii = tf.read_output(ascii)
    assert from_ascii.attrs == {"form": "ascii", "line_feeds_only": False}
    # Three decimals: the nearest 32-bit reals of what the lines show, which
    # the program's editing shows again as the same lines.
    assert (from_ascii.HO - hours.HO).abs().max() <= 0.0005 + 1e-4
    tf.write_output(from_ascii, ascii.parent / "again.asc", form="ascii")
    assert (ascii.parent / "again.asc").read_bytes() == ascii.read_bytes()


def test_lines_ending_with_line_feeds_alone(program_outputs):
    _, ascii = program_outputs
    copied = ascii.parent / "copied.asc"
    copied.write_bytes(ascii.read_bytes().replace(b"\r\n", b"\n"))
    frame = tf.read_output(copied)
    assert frame.attrs["line_feeds_only"] is True
    pd.testing.assert_frame_equal(frame, tf.read_output(ascii))


def test_fields_shown_as_asterisks(tmp_path):
    hours = pd.DataFrame(dict(day=[182, 123456], hour=[1, 2], CARRY=[1e7, 1.0], U2=[2.0, 2.0],
                              THB12=[290.0, 290.0], THB03=[291.0, 291.0], DTHDZ=[0.01, 0.01],
                              HO=[0.0, -123456.0]))
    tf.write_output(hours, tmp_path / "TOWER.ASC", form="ascii")
    text = (tmp_path / "TOWER.ASC").read_bytes()
    assert text[10:20] == b"*" * 10 and text[72:77] == b"*" * 5
    frame = tf.read_output(tmp_path / "TOWER.ASC")
    assert str(frame.day.dtype) == "Int32" and frame.day.isna().tolist() == [False, True]
    assert frame.day[0] == 182 and str(frame.hour.dtype) == "int32"
    assert frame.CARRY.isna().tolist() == [True, False]
    assert frame.HO.isna().tolist() == [False, True]


@pytest.mark.parametrize("form", ["binary", "ascii"])
def test_no_hours_as_the_program_writes_none(example_dir, form):
    (example_dir / "TOWER.MET").write_bytes(b"")
    run_program(example_dir, b"2\n" if form == "binary" else b"1\n")
    name = "TOWER.BIN" if form == "binary" else "TOWER.ASC"
    empty = example_hours(example_dir).iloc[:0]
    tf.write_output(empty, example_dir / "mine", form=form)
    assert (example_dir / "mine").read_bytes() == (example_dir / name).read_bytes()
    assert len(tf.read_output(example_dir / "mine")) == 0


def test_binary_keeps_every_bit(tmp_path):
    # Negative zero and subnormals go through as stored.
    hours = pd.DataFrame(dict(day=[1], hour=[2], CARRY=[-0.0], U2=[1e-45], THB12=[3.4e38],
                              THB03=[-1.17549435e-38], DTHDZ=[1.0], HO=[0.5]))
    tf.write_output(hours, tmp_path / "TOWER.BIN")
    data = (tmp_path / "TOWER.BIN").read_bytes()
    assert data[:2] == b"\x4b\x20" and data[-2:] == b"\x20\x82" and len(data) == 36
    assert data[2:34] == struct.pack("<2i6f", 1, 2, -0.0, 1e-45, 3.4e38, -1.17549435e-38, 1.0, 0.5)
    back = tf.read_output(tmp_path / "TOWER.BIN")
    assert np.signbit(back.CARRY[0]) and back.U2[0] == np.float32(1e-45)


def test_refuses_results_the_program_never_writes(examples, tmp_path):
    control = tf.read_control(examples / "KVBMET.INP")
    frame = tf.read_tower(examples / "TOWER.MET", control)
    frame.loc[5, ["U1", "U2"]] = 0.0
    frame.loc[5, "T1"] = frame.loc[5, "T2"] + 1  # unstable, equal winds: M6103
    masked = tf.compute(frame, control, errors="mask")
    assert masked.attrs["failed_rows"] == [5]
    with pytest.raises(ValueError, match=r"^row 5, column CARRY: nan is not a finite number"):
        tf.write_output(masked, tmp_path / "TOWER.BIN")
    assert list(tmp_path.iterdir()) == []
    tf.write_output(masked.dropna(), tmp_path / "TOWER.BIN")


def test_refuses_bad_form(examples, tmp_path):
    with pytest.raises(ValueError, match="^form: expected 'binary' or 'ascii', not 'BIN'"):
        tf.write_output(example_hours(examples), tmp_path / "x", form="BIN")


def three_hours() -> bytes:
    hours = [struct.pack("<2i6f", 182, h, 1.0, 2.0, 290.0, 291.0, 0.01, 10.0) for h in (1, 2, 3)]
    return b"\x4b" + b"".join(b"\x20" + h + b"\x20" for h in hours) + b"\x82"


def patched(data: bytes, at: int, value: int) -> bytes:
    return data[:at] + bytes([value]) + data[at + 1:]


GOOD = three_hours()
LINE = b"  182    1     1.000     2.000   290.000   291.000      .010    10.000\r\n"
DAMAGED = [
    # name, bytes, record, offset, what the message says
    ("marker alone", b"\x4b", 1, 1, "expected a length byte (0x00 to 0x81) or the end marker"),
    ("cut in the second record", GOOD[:50], 2, 50,
     "expected 32 data bytes and the trailing length byte 0x20 of the segment at offset 35"),
    ("no end marker", GOOD[:-1], 4, 103, "or the end marker 0x82, found the end of the file"),
    ("trailing length byte", patched(GOOD, 102, 0x21), 3, 102,
     "expected the trailing length byte 0x20 matching the leading one at offset 69"),
    ("after the end marker", GOOD + b"\x00", 4, 104, "expected the end of the file after the end "
                                                      "marker, found 0x00"),
    ("a record of 31 bytes", GOOD[:35] + b"\x1f" + GOOD[36:67] + b"\x1f" + GOOD[69:], 2, 35,
     "expected an hourly record of 32 data bytes, found a record of 31"),
    ("a letter in a field", LINE + LINE[:23] + b"x" + LINE[24:], 2, 92,
     "expected U2 as a number with three decimals or asterisks in columns 21-30 of line 2"),
    ("a line cut short", LINE + LINE[:40], 2, 112, "expected the rest of the 72 bytes of line 2"),
    ("no CR LF", LINE + LINE[:70] + b"  ", 2, 142, "expected CR LF in columns 71-72 of line 2"),
]


@pytest.mark.parametrize("name, data, record, offset, message", DAMAGED,
                         ids=[d[0] for d in DAMAGED])
def test_damaged_files_name_the_record_and_the_byte(tmp_path, name, data, record, offset, message):
    path = tmp_path / "TOWER.OUT"
    path.write_bytes(data)
    with pytest.raises(tf.DamagedOutputError) as raised:
        tf.read_output(path)
    error = raised.value
    assert (error.record, error.offset) == (record, offset)
    assert str(error).startswith(f"{path}: hourly record {record}, byte {offset}: ")
    assert message in str(error)
    assert isinstance(error, tf.TowerfluxError)


def test_missing_file(tmp_path):
    with pytest.raises(FileNotFoundError):
        tf.read_output(tmp_path / "TOWER.BIN")
