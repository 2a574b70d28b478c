"""Units of logger columns: the spellings loggers write, and the step to kelvin and m/s."""

from __future__ import annotations

import re
from dataclasses import dataclass
from typing import Literal

import numpy as np

__all__ = ["Unit", "parse_unit"]

Kind = Literal["temperature", "wind"]


@dataclass(frozen=True)
class Unit:
    """A unit of temperature or wind speed and its affine step to kelvin or m/s.

    Attributes
    ----------
    name : str
        The unit's own short name: ``degC``, ``degF``, ``K``, ``m/s``, ``km/h``, ``knots``, ``mph``.
    kind : {"temperature", "wind"}
    scale, offset : float
        ``value * scale + offset`` is the value in kelvin or m/s.
    """

    name: str
    kind: Kind
    scale: float
    offset: float

    def to_si(self, values: np.ndarray) -> np.ndarray:
        """Give ``values`` (float64) in kelvin or m/s."""
        if self.scale == 1.0 and self.offset == 0.0:
            return values
        return values * self.scale + self.offset


_UNITS = {
    u.name: u
    for u in (
        Unit("K", "temperature", 1.0, 0.0),
        Unit("degC", "temperature", 1.0, 273.15),
        Unit("degF", "temperature", 5.0 / 9.0, 273.15 - 32.0 * 5.0 / 9.0),
        Unit("m/s", "wind", 1.0, 0.0),
        Unit("km/h", "wind", 1.0 / 3.6, 0.0),
        Unit("knots", "wind", 1852.0 / 3600.0, 0.0),
        Unit("mph", "wind", 0.44704, 0.0),
    )
}

# Spellings after folding: lower case, the degree sign and the words "deg", "degree(s)" gone,
# blanks, dots and underscores gone; "per" between two units is also tried as "/".
_SPELLINGS = {
    "k": "K", "kelvin": "K", "kelvins": "K",
    "c": "degC", "celsius": "degC", "centigrade": "degC", "oc": "degC",
    "f": "degF", "fahrenheit": "degF", "of": "degF",
    "m/s": "m/s", "ms-1": "m/s", "ms^-1": "m/s", "ms⁻¹": "m/s", "m/sec": "m/s", "mps": "m/s",
    "meters/second": "m/s", "metres/second": "m/s", "meter/second": "m/s", "metre/second": "m/s",
    "meters/sec": "m/s", "metres/sec": "m/s",
    "km/h": "km/h", "km/hr": "km/h", "kmh": "km/h", "kph": "km/h", "kmh-1": "km/h",
    "kmh^-1": "km/h", "kilometers/hour": "km/h", "kilometres/hour": "km/h",
    "knots": "knots", "knot": "knots", "kt": "knots", "kts": "knots", "kn": "knots",
    "nauticalmiles/hour": "knots",
    "mph": "mph", "mi/h": "mph", "mi/hr": "mph", "miles/hour": "mph", "mile/hour": "mph",
}


def _fold(text: str) -> str:
    folded = text.strip().lower()
    # A logger file read as UTF-8 with its degree sign in another code page leaves a
    # replacement character where the sign stood; both go, as the word "deg" does.
    folded = re.sub(r"[°º\ufffd]", "", folded)
    folded = re.sub(r"^deg(ree)?s?(?=[a-z ._])", "", folded)
    return re.sub(r"[ ._]", "", folded)


def parse_unit(text: str, *, kind: Kind | None = None, what: str = "") -> Unit:
    """Recognise a unit as loggers write it.

    Parameters
    ----------
    text : str
        The unit's text, such as ``"Deg C"``, ``"°F"``, ``"meters/second"`` or ``"knot"``.
    kind : {"temperature", "wind"}, optional
        The kind the unit must be of.
    what : str, optional
        What the unit belongs to, named in the error (for example ``"T1 (column AirTC)"``).

    Returns
    -------
    Unit

    Raises
    ------
    ValueError
        For a unit not known, or not of ``kind``; the message names the unit and ``what``.
    """
    folded = _fold(text)
    name = _SPELLINGS.get(folded, _SPELLINGS.get(folded.replace("per", "/")))
    where = f" of {what}" if what else ""
    if name is None:
        known = ", ".join(_UNITS)
        raise ValueError(f"unknown unit {text!r}{where}: known units are {known}")
    unit = _UNITS[name]
    if kind is not None and unit.kind != kind:
        raise ValueError(f"unit {text!r}{where} is a {unit.kind} unit, not a {kind} unit")
    return unit
