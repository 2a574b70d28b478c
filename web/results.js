// The hourly results as the dump gives them (its CSV), held as one typed
// array per column for the plot.

export const COLUMNS = ["day", "hour", "carry", "u2", "thb12", "thb03", "dthdz", "ho"];

const NOT_A_NUMBER = new Map([["nan", NaN], ["-nan", NaN], ["inf", Infinity], ["-inf", -Infinity]]);
const COMMA = 44, LF = 10, CR = 13, MINUS = 45, POINT = 46, ZERO = 48, NINE = 57;
const POWERS = Array.from({ length: 23 }, (_, k) => 10 ** k);
const latin1 = new TextDecoder("latin1");

// A field of the CSV as a number: plain decimals are taken digit by digit
// (an exact integer over an exact power of ten, so the correctly rounded
// double), anything else (exponents, inf, nan) through the general reading.
// An empty field is a value the dump could not show: NaN.
function fieldValue(bytes, start, end) {
  if (start === end) return NaN;
  let at = start;
  const negative = bytes[at] === MINUS;
  if (negative) at++;
  let digits = 0, mantissa = 0, decimals = -1, plain = at < end;
  for (; at < end; at++) {
    const byte = bytes[at];
    if (byte >= ZERO && byte <= NINE) {
      mantissa = mantissa * 10 + (byte - ZERO);
      digits++;
      if (decimals >= 0) decimals++;
    } else if (byte === POINT && decimals < 0) {
      decimals = 0;
    } else {
      plain = false;
      break;
    }
  }
  if (plain && digits > 0 && digits <= 15 && decimals < POWERS.length) {
    const value = decimals > 0 ? mantissa / POWERS[decimals] : mantissa;
    return negative ? -value : value;
  }
  const text = latin1.decode(bytes.subarray(start, end));
  return NOT_A_NUMBER.get(text.toLowerCase()) ?? Number(text);
}

// The CSV's bytes (a header line, then day,hour,carry,u2,thb12,thb03,dthdz,ho
// for each record) as {count, columns}: day and hour as Int32Array, the
// reals as Float32Array, as the output file holds them.
export function parseCsv(bytes) {
  let lines = 0;
  for (let at = bytes.indexOf(LF); at >= 0; at = bytes.indexOf(LF, at + 1)) lines++;
  const capacity = Math.max(0, lines - 1);
  const columns = {};
  for (const [k, name] of COLUMNS.entries()) {
    columns[name] = k < 2 ? new Int32Array(capacity) : new Float32Array(capacity);
  }
  const arrays = COLUMNS.map((name) => columns[name]);
  let at = bytes.indexOf(LF) + 1;  // past the header
  let count = 0;
  while (at > 0 && at < bytes.length) {
    let end = bytes.indexOf(LF, at);
    if (end < 0) break;  // a line cut short is not a record
    const lineEnd = end > at && bytes[end - 1] === CR ? end - 1 : end;
    let fieldStart = at;
    for (let k = 0; k < arrays.length; k++) {
      let fieldEnd = fieldStart;
      while (fieldEnd < lineEnd && bytes[fieldEnd] !== COMMA) fieldEnd++;
      arrays[k][count] = fieldValue(bytes, fieldStart, fieldEnd);
      fieldStart = fieldEnd + 1;
    }
    count++;
    at = end + 1;
  }
  if (count < capacity) {
    for (const name of COLUMNS) columns[name] = columns[name].slice(0, count);
  }
  return { count, columns };
}

// The shortest decimal that gives back this 32-bit real, as the tools show
// values.
export function shortestReal(value) {
  if (!Number.isFinite(value)) return Number.isNaN(value) ? "nan" : value > 0 ? "inf" : "-inf";
  for (let precision = 1; precision < 10; precision++) {
    const text = value.toPrecision(precision);
    if (Math.fround(Number(text)) === value) return String(Number(text));
  }
  return String(value);
}
