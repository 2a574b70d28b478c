// The page's reading of the dump's CSV (web/results.js), in node: its
// digit-by-digit reading of plain decimals against the general reading of
// numbers, and the values against the 32-bit reals of a TOWER.BIN.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { COLUMNS, parseCsv, shortestReal } from "../../web/results.js";
import { dataSet, nativeRun, towerHours } from "./fixtures.mjs";

const csvOf = (lines) => new TextEncoder().encode(`${COLUMNS.join(",")}\n${lines.join("\n")}\n`);

// A deterministic sequence, so a failure shows the same texts again.
function* randomTexts(count) {
  let state = 0x2545f491;
  const next = () => ((state = (Math.imul(state, 1103515245) + 12345) >>> 0) / 2 ** 32);
  for (let k = 0; k < count; k++) {
    const bits = new Uint32Array([Math.floor(next() * 2 ** 32)]);
    const real = new Float32Array(bits.buffer)[0];
    const digits = 1 + Math.floor(next() * 17);
    const scaled = (next() * 10 ** (next() * 12 - 4)).toFixed(Math.floor(next() * 10));
    const negative = `-${Math.floor(next() * 1e9)}.${Math.floor(next() * 1e6)}`;
    yield [shortestReal(real), real.toPrecision(digits), scaled, negative][k % 4];
  }
}

describe("the reading of the dump's CSV", () => {
  it("gives every field as the general reading of numbers does, rounded to 32 bits", () => {
    const edges = ["0", "-0", "0.000", "1e-05", "1.5e+20", "-3.4028235e+38", "1.4e-45", "inf", "-inf", "nan",
                   "123456789012345", "1234567890123456789", ".5", "5.", "0.1", "992.7577"];
    const texts = [...edges, ...randomTexts(20000)].filter((text) => text !== "NaN");
    const lines = [];
    for (let k = 0; k < texts.length; k += 6) {
      const six = texts.slice(k, k + 6);
      while (six.length < 6) six.push("0");
      lines.push(`1,${k % 24 + 1},${six.join(",")}`);
    }
    const { count, columns } = parseCsv(csvOf(lines));
    assert.equal(count, lines.length);
    const reals = COLUMNS.slice(2);
    for (let k = 0; k < texts.length; k++) {
      const text = texts[k];
      const want = Math.fround({ inf: Infinity, "-inf": -Infinity, nan: NaN }[text] ?? Number(text));
      const got = columns[reals[k % 6]][Math.floor(k / 6)];
      assert.ok(Object.is(got, want) || (Number.isNaN(got) && Number.isNaN(want)), `${text}: ${got} against ${want}`);
    }
  });

  it("takes an empty field as a value not shown, a CR LF line end, and leaves out a line cut short", () => {
    const { count, columns } = parseCsv(new TextEncoder().encode(
      "day,hour,carry,u2,thb12,thb03,dthdz,ho\r\n182,1,1014.93,,286.2238,286.49298,0.025299879,0\r\n182,2,1,2"));
    assert.equal(count, 1);
    assert.equal(columns.day[0], 182);
    assert.ok(Number.isNaN(columns.u2[0]));
    assert.equal(columns.ho[0], 0);
    assert.equal(columns.dthdz[0], Math.fround(0.025299879));
  });

  it("gives back the 32-bit reals of the program's TOWER.BIN", () => {
    const run = nativeRun(dataSet(towerHours(20000)), "2");
    const { count, columns } = parseCsv(run.csv);
    const file = run.files["TOWER.BIN"];
    assert.equal(count, (file.length - 2) / 34);
    const view = new DataView(file.buffer, file.byteOffset, file.byteLength);
    for (let k = 0; k < count; k++) {
      const at = 1 + 34 * k + 1;
      assert.equal(columns.day[k], view.getInt32(at, true));
      assert.equal(columns.hour[k], view.getInt32(at + 4, true));
      for (const [j, name] of COLUMNS.slice(2).entries()) {
        assert.ok(Object.is(columns[name][k], view.getFloat32(at + 8 + 4 * j, true)), `record ${k + 1} ${name}`);
      }
    }
  });

  it("shows a 32-bit real by the shortest decimal that gives it back", () => {
    for (const [value, text] of [[992.7577, "992.7577"], [0.025299879, "0.025299879"], [286.224, "286.224"],
                                 [0, "0"], [1e-7, "1e-7"], [-1.5, "-1.5"]]) {
      assert.equal(shortestReal(Math.fround(value)), text);
    }
    assert.equal(shortestReal(NaN), "nan");
    assert.equal(shortestReal(-Infinity), "-inf");
  });
});
