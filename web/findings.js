// The check's findings as the page shows them: its warning and error lines
// taken apart, each with the text of its record and the field it points at.

// "FILE:LINE:COLUMN: SEVERITY: MESSAGE [kind]"; the line and the column are
// left out when the finding has none, and an error names no kind.
const PLACED = /^(.+?):(?:(\d+):)?(?:(\d+):)? (warning|error): (.*?)(?: \[([a-z][a-z-]*)\])?$/;
// The summary of a kind's findings beyond those shown one by one.
const MORE = / and \d+ more such lines?$/;

// The check's standard error as {findings, more, other}: one finding per
// placed line, the summaries of further findings of a kind, and lines of no
// known form (shown as they are).
export function parseFindings(text) {
  const findings = [], more = [], other = [];
  for (const line of text.split(/\r?\n/)) {
    if (line === "") continue;
    const match = PLACED.exec(line);
    if (!match) {
      other.push(line);
      continue;
    }
    const [, file, lineNumber, column, severity, message, kind] = match;
    const finding = {
      file, severity, message, kind: kind ?? null, text: line,
      line: lineNumber ? Number(lineNumber) : 0,
      column: column ? Number(column) : 0,
    };
    (MORE.test(message) && !lineNumber ? more : findings).push(finding);
  }
  return { findings, more, other };
}

// The fields of the records shown by --records: a map from line to the
// fields read from it, each {name, first, last} in columns from 1.
export function parseRecordFields(text) {
  const fields = new Map();
  let record = 0;
  for (const line of text.split(/\r?\n/)) {
    const head = /^record (\d+): /.exec(line);
    if (head) {
      record = Number(head[1]);
      continue;
    }
    const row = /^ {2}(\S+)\s+\S+\s+(?:line (\d+) )?columns (\d+)-(\d+) "/.exec(line);
    if (!row || record === 0) continue;
    const at = row[2] ? Number(row[2]) : record;
    if (!fields.has(at)) fields.set(at, []);
    fields.get(at).push({ name: row[1], first: Number(row[3]), last: Number(row[4]) });
  }
  return fields;
}

// The columns of the field a failed read stopped in, from the check's
// account ("field       columns 7-14, text ..."), or null.
export function failedField(account) {
  const match = /^ {2}field {7}columns (\d+)-(\d+),/m.exec(account);
  return match ? { first: Number(match[1]), last: Number(match[2]) } : null;
}

// Lines of the tower data that hold fields a finding points at, as ranges
// for --records: near lines share one range, and at most `limit` ranges
// are asked for, the earliest first.
export function recordRanges(lines, { gap = 50, limit = 8 } = {}) {
  const sorted = [...new Set(lines)].filter((n) => n > 0).sort((a, b) => a - b);
  const ranges = [];
  for (const line of sorted) {
    const last = ranges.at(-1);
    if (last && line - last[1] <= gap) last[1] = line;
    else if (ranges.length < limit) ranges.push([line, line]);
  }
  return ranges;
}

// The columns to mark for a finding: the field that holds its column, or
// the column alone; null when the finding has no column.
export function markedColumns(finding, fieldsOfLine) {
  if (finding.column <= 0) return null;
  const field = fieldsOfLine?.find((f) => f.first <= finding.column && finding.column <= f.last);
  return field ? { first: field.first, last: field.last }
               : { first: finding.column, last: finding.column };
}

// The bytes of the wanted lines (numbered from 1) of a file, without their
// line ends; lines past the end are left out.
export function lineBytes(bytes, wanted) {
  const lines = new Map();
  const want = new Set(wanted);
  if (want.size === 0) return lines;
  const last = Math.max(...want);
  let start = 0;
  for (let line = 1; line <= last && start < bytes.length; line++) {
    let end = bytes.indexOf(10, start);
    if (end < 0) end = bytes.length;
    const stop = end > start && bytes[end - 1] === 13 ? end - 1 : end;
    if (want.has(line)) lines.set(line, bytes.subarray(start, stop));
    start = end + 1;
  }
  return lines;
}

// A record's text in three pieces, before, within and after the marked
// columns. Columns count bytes, as the program counts them, so the record is
// cut as bytes and each piece decoded on its own.
export function markedPieces(record, marked) {
  const decoder = new TextDecoder("utf-8");
  if (!marked) return [decoder.decode(record), "", ""];
  const first = Math.min(marked.first - 1, record.length);
  const last = Math.min(marked.last, record.length);
  return [decoder.decode(record.subarray(0, first)), decoder.decode(record.subarray(first, last)),
          decoder.decode(record.subarray(last))];
}
