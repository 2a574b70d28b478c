"""Units of logger columns: the spellings recognised and the step to kelvin and m/s."""

import numpy as np
import pytest

from towerflux.units import parse_unit


@pytest.mark.parametrize(
    "text, name",
    [
        ("degC", "degC"), ("Deg C", "degC"), ("C", "degC"), ("°C", "degC"), ("\ufffdC", "degC"),
        ("degrees Celsius", "degC"), ("DegF", "degF"), ("°F", "degF"), ("Fahrenheit", "degF"),
        ("K", "K"), ("kelvin", "K"), ("Deg K", "K"),
        ("m/s", "m/s"), ("meters/second", "m/s"), ("metres per second", "m/s"),
        ("m s-1", "m/s"), ("M/S", "m/s"),
        ("km/h", "km/h"), ("kph", "km/h"), ("km/hr", "km/h"),
        ("knots", "knots"), ("knot", "knots"), ("kts", "knots"),
        ("mph", "mph"), ("miles per hour", "mph"), ("mi/h", "mph"),
    ],
)
def test_spellings_of_loggers(text, name):
    assert parse_unit(text).name == name


@pytest.mark.parametrize(
    "text, value, expected",
    [
        ("degC", 12.84, 285.99),
        ("degC", -40.0, 233.15),
        ("degF", 32.0, 273.15),
        ("degF", -40.0, 233.15),
        ("degF", 212.0, 373.15),
        ("K", 286.5, 286.5),
        ("knots", 1.0, 1852.0 / 3600.0),
        ("km/h", 36.0, 10.0),
        ("mph", 10.0, 4.4704),
        ("m/s", 2.65, 2.65),
    ],
)
def test_values_to_kelvin_and_metres_per_second(text, value, expected):
    assert parse_unit(text).to_si(np.array([value]))[0] == pytest.approx(expected, abs=1e-9)


@pytest.mark.parametrize(
    "text, kind, words",
    [
        ("furlongs/fortnight", None, ["'furlongs/fortnight'", "known units"]),
        ("", None, ["unknown unit ''"]),
        ("m/s", "temperature", ["'m/s'", "wind unit, not a temperature unit"]),
        ("Deg C", "wind", ["'Deg C'", "temperature unit, not a wind unit"]),
    ],
)
def test_units_refused_name_themselves(text, kind, words):
    with pytest.raises(ValueError) as caught:
        parse_unit(text, kind=kind, what="T1 (column AirTC)")
    for word in words:
        assert word in str(caught.value)
    assert "T1 (column AirTC)" in str(caught.value)
