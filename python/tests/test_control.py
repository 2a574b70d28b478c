"""Control data: read as the program reads KVBMET.INP, written to read back the same."""

from __future__ import annotations

import struct

import numpy as np
import pytest

import towerflux as tf
from conftest import run_program


def bits(x: float) -> int:
    return struct.unpack("<I", struct.pack("<f", x))[0]


def test_reads_the_example(examples):
    control = tf.read_control(examples / "KVBMET.INP")
    assert control == tf.Control(heights=(0.1, 2.0, 10.0, 20.0), slots=(1, 2, 3, 4, 5, 6, 7),
                                 format="(2I3,7F8.2)")
    # Heights are the 32-bit reals the program holds, not the decimals.
    assert control.heights[0] == float(np.float32(0.1))


@pytest.mark.parametrize("heights", [
    (0.1, 2.0, 10.0, 20.0),
    (-0.0, 1e-45, 1.17549435e-38, 3.4028235e38),   # a signed zero, subnormal, smallest normal, largest
    (1e-5, 2.5, 123456789.0, 0.3),
    (-7.25, 1e10, 6.02e23, 1.0000001),
])
def test_written_heights_read_back_to_the_bit(tmp_path, heights):
    control = tf.Control(heights=heights, slots=(7, 6, 5, 4, 3, 2, 1), format=" (2I5, 7F10.0)")
    control.write(tmp_path / "KVBMET.INP")
    back = tf.read_control(tmp_path / "KVBMET.INP")
    assert [bits(z) for z in back.heights] == [bits(z) for z in control.heights]
    assert back == control
    assert list(tmp_path.iterdir()) == [tmp_path / "KVBMET.INP"]


def test_written_file_is_what_the_program_reads(tmp_path):
    # Eighty characters, blanks and Latin-1 among them.
    line = "(2I3,7F8.2)" + " " * 20 + "'\u00e9t\u00e9'" + "x" * 44
    assert len(line) == 80
    control = tf.Control(heights=(0.1, 2, 10, 20), format=line)
    control.write(tmp_path / "K")
    assert (tmp_path / "K").read_bytes() == (
        b"0.1 2 10 20\r\n1 2 3 4 5 6 7\r\n" + line.encode("latin-1") + b"\r\n")
    assert tf.read_control(tmp_path / "K") == control


@pytest.mark.parametrize("arguments, message", [
    (dict(heights=(1, 2, 3)), "heights: expected Z0, Z1, Z2 and Z3"),
    (dict(heights=(float("nan"), 2, 3, 4)), "heights: Z0 is not a finite number"),
    (dict(heights=(1, float("inf"), 3, 4)), "heights: Z1 is not a finite number"),
    (dict(heights=(1, 2, 1e39, 4)), "heights: Z2 = 1e+39 is beyond"),
    (dict(heights=(1, 2, 3, "high")), "heights: Z3 is 'high', not a number"),
    (dict(heights=(1, 2, 3, 4), slots=(1, 2, 3)), "slots: expected the slots of T1"),
    (dict(heights=(1, 2, 3, 4), slots=(0, 2, 3, 4, 5, 6, 7)),
     "slots: the slot of T1 is 0, not one of 1 to 7"),
    (dict(heights=(1, 2, 3, 4), slots=(1, 2, 3, 4, 5, 6, 8)),
     "slots: the slot of T0 is 8, not one of 1 to 7"),
    (dict(heights=(1, 2, 3, 4), slots=(1, 2.0, 3, 4, 5, 6, 7)),
     "slots: the slot of U1 is 2.0, not a whole number"),
    (dict(heights=(1, 2, 3, 4), format="(" + "F8.2," * 16 + ")"),
     "format: the format line has 82 characters; the program reads 80"),
    (dict(heights=(1, 2, 3, 4), format="(2I3,\n7F8.2)"), "format: the format line holds a line end"),
    (dict(heights=(1, 2, 3, 4), format="(2I3,7F8.2)\r"), "format: the format line holds a line end"),
    (dict(heights=(1, 2, 3, 4), format="(2I3,7F8.2) \u2103"), "format: '\u2103' is no character"),
])
def test_refuses_what_a_control_file_cannot_hold(arguments, message):
    with pytest.raises(ValueError, match="^" + message.replace("(", r"\(").replace(")", r"\)")
                       .replace("+", r"\+")):
        tf.Control(**arguments)


def test_trailing_blanks_of_the_format_line_are_dropped(tmp_path):
    # The program reads the line as 80 characters, padded with blanks.
    control = tf.Control(heights=(1, 2, 3, 4), format="(2I3,7F8.2)   ")
    assert control.format == "(2I3,7F8.2)"
    (tmp_path / "K").write_bytes(b"1 2 3 4\n1 2 3 4 5 6 7\n(2I3,7F8.2)      \n")
    assert tf.read_control(tmp_path / "K") == control


def test_keyword_only_and_frozen():
    with pytest.raises(TypeError):
        tf.Control((1, 2, 3, 4))  # type: ignore[misc]
    control = tf.Control(heights=(1, 2, 3, 4))
    with pytest.raises(AttributeError):
        control.heights = (5, 6, 7, 8)  # type: ignore[misc]


# Control files the program refuses: read_control's error is the program's
# report, byte for byte, with its exit status.
@pytest.mark.parametrize("text, code", [
    (None, "F6416"),                                          # no file
    (b"0.1 2 10 20\r\n1 2 3 4 5 6 9\r\n(2I3,7F8.2)\r\n", "F6506"),
    (b"0.1 2 10 20\r\n1 2 3 4 5 6 7\r\n", "F6501"),
    (b"0.1 2 ten 20\r\n1 2 3 4 5 6 7\r\n(2I3,7F8.2)\r\n", "F6103"),
    (b"0.1 2 10 20\r\n1 2 3 4 5 6 7.5\r\n(2I3,7F8.2)\r\n", "F6101"),
])
def test_refusals_are_the_programs_reports(example_dir, text, code):
    path = example_dir / "KVBMET.INP"
    if text is None:
        path.unlink()
    else:
        path.write_bytes(text)
    with pytest.raises(tf.RunError) as raised:
        tf.read_control(path)
    error = raised.value
    program = run_program(example_dir, b"1\n")
    assert (error.code, error.text, error.exit_status) == (code, program.stderr, program.returncode)
    assert error.row is None and error.path == str(path)
    assert str(error).startswith(f"{path}: run-time error {code}: ")
