// The plot of one hourly quantity over the records of a run, on a canvas:
// zoom and pan by mouse and keyboard, a cursor on one hour, and the 400 W/m²
// line of HO.
//
// The x axis counts records, one per hour as the program wrote them; its
// labels name the day and hour of the record that stands there. When the
// records outnumber the pixel columns, each column shows the band from the
// lowest to the highest value of its records, so a year or ten stay
// readable and no peak is lost.

export const QUANTITIES = {
  ho: { name: "HO", unit: "W/m²" },
  thb12: { name: "THB12", unit: "K" },
  thb03: { name: "THB03", unit: "K" },
  dthdz: { name: "DTHDZ", unit: "K/m" },
  u2: { name: "U2", unit: "m/s" },
};

const CAUTION_HO = 400;
const MARGIN = { left: 72, right: 16, top: 14, bottom: 44 };
const FEWEST_SHOWN = 8;  // records across the narrowest view
const HOUR_STEPS = [1, 2, 3, 6, 12, 24, 48, 96, 168, 336, 720, 1440, 2160, 4320, 8760];

// Round steps for an axis: 1, 2 or 5 times a power of ten.
function roundStep(span, count) {
  const rough = span / Math.max(1, count);
  const power = 10 ** Math.floor(Math.log10(rough));
  for (const factor of [1, 2, 5, 10]) if (factor * power >= rough) return factor * power;
  return 10 * power;
}

function tickText(value, step) {
  const decimals = Math.max(0, -Math.floor(Math.log10(step) + 1e-9));
  return value.toFixed(Math.min(decimals, 6));
}

export class Plot {
  constructor(canvas, { onCursor = () => {}, onPick = () => {} } = {}) {
    this.canvas = canvas;
    this.context = canvas.getContext("2d");
    this.onCursor = onCursor;
    this.onPick = onPick;
    this.hours = null;
    this.quantity = "ho";
    this.start = 0;  // the view: records [start, end), fractional
    this.end = 1;
    this.cursor = null;
    this.drawPending = false;
    this.drag = null;
    this.listen();
    new ResizeObserver(() => this.redraw()).observe(canvas);
  }

  get count() { return this.hours?.count ?? 0; }

  setHours(hours) {
    this.hours = hours;
    this.newHours = true;  // the first drawing of a run's hours is timed
    this.cursor = null;
    this.showAll();
  }

  setQuantity(quantity) {
    this.quantity = quantity;
    this.redraw();
    this.tellCursor();
  }

  showAll() {
    this.start = 0;
    this.end = Math.max(1, this.count);
    this.redraw();
  }

  // Zooms by factor (above 1 shows fewer records) keeping the record at
  // fraction `at` of the width where it is.
  zoom(factor, at = 0.5) {
    if (this.count === 0) return;
    const span = this.end - this.start;
    const wanted = Math.min(this.count, Math.max(Math.min(FEWEST_SHOWN, this.count), span / factor));
    const anchor = this.start + at * span;
    this.setView(anchor - at * wanted, wanted);
  }

  pan(records) {
    this.setView(this.start + records, this.end - this.start);
  }

  setView(start, span) {
    this.start = Math.min(Math.max(0, start), this.count - span);
    this.end = this.start + span;
    this.redraw();
  }

  // Moves the cursor to a record, bringing it into view.
  moveCursor(index) {
    if (this.count === 0) return;
    this.cursor = Math.min(this.count - 1, Math.max(0, Math.round(index)));
    const span = this.end - this.start;
    if (this.cursor < this.start) this.setView(this.cursor, span);
    else if (this.cursor + 1 > this.end) this.setView(this.cursor + 1 - span, span);
    this.redraw();
    this.tellCursor();
  }

  tellCursor() {
    if (this.cursor !== null) this.onCursor(this.cursor, this.quantity);
  }

  values() { return this.hours.columns[this.quantity]; }

  // The plot's area in CSS pixels.
  area() {
    const width = this.canvas.clientWidth, height = this.canvas.clientHeight;
    return { left: MARGIN.left, top: MARGIN.top, width: Math.max(1, width - MARGIN.left - MARGIN.right),
             height: Math.max(1, height - MARGIN.top - MARGIN.bottom), cssWidth: width, cssHeight: height };
  }

  recordAt(clientX) {
    const box = this.canvas.getBoundingClientRect();
    const area = this.area();
    const fraction = (clientX - box.left - this.canvas.clientLeft - area.left) / area.width;
    return { fraction: Math.min(1, Math.max(0, fraction)),
             index: this.start + fraction * (this.end - this.start) - 0.5 };
  }

  listen() {
    const canvas = this.canvas;
    canvas.addEventListener("wheel", (event) => {
      if (this.count === 0) return;
      event.preventDefault();
      this.zoom(event.deltaY < 0 ? 1.25 : 0.8, this.recordAt(event.clientX).fraction);
    }, { passive: false });
    canvas.addEventListener("pointerdown", (event) => {
      if (this.count === 0 || event.button !== 0) return;
      canvas.setPointerCapture(event.pointerId);
      this.drag = { x: event.clientX, start: this.start, moved: false };
    });
    canvas.addEventListener("pointermove", (event) => {
      if (this.count === 0) return;
      if (this.drag) {
        const dx = event.clientX - this.drag.x;
        if (Math.abs(dx) > 3) this.drag.moved = true;
        if (this.drag.moved) {
          const perPixel = (this.end - this.start) / this.area().width;
          this.setView(this.drag.start - dx * perPixel, this.end - this.start);
          return;
        }
      }
      this.cursor = Math.min(this.count - 1, Math.max(0, Math.round(this.recordAt(event.clientX).index)));
      this.redraw();
      this.tellCursor();
    });
    canvas.addEventListener("pointerup", (event) => {
      const drag = this.drag;
      this.drag = null;
      if (!drag || drag.moved || this.count === 0) return;
      this.moveCursor(this.recordAt(event.clientX).index);
      this.onPick(this.cursor);
    });
    canvas.addEventListener("keydown", (event) => this.key(event));
  }

  key(event) {
    if (this.count === 0) return;
    const span = this.end - this.start;
    const cursor = this.cursor ?? Math.floor(this.start + span / 2);
    const step = event.shiftKey ? 24 : 1;
    const actions = {
      ArrowLeft: () => this.moveCursor(cursor - step),
      ArrowRight: () => this.moveCursor(cursor + step),
      PageUp: () => { this.pan(-span); this.moveCursor(cursor - Math.round(span)); },
      PageDown: () => { this.pan(span); this.moveCursor(cursor + Math.round(span)); },
      Home: () => this.moveCursor(0),
      End: () => this.moveCursor(this.count - 1),
      "+": () => this.zoom(2, this.fractionOf(cursor)),
      "=": () => this.zoom(2, this.fractionOf(cursor)),
      "-": () => this.zoom(0.5, this.fractionOf(cursor)),
      "0": () => this.showAll(),
      Enter: () => { this.moveCursor(cursor); this.onPick(this.cursor); },
      " ": () => { this.moveCursor(cursor); this.onPick(this.cursor); },
    };
    const action = actions[event.key];
    if (!action) return;
    event.preventDefault();
    action();
  }

  fractionOf(index) {
    return Math.min(1, Math.max(0, (index + 0.5 - this.start) / (this.end - this.start)));
  }

  redraw() {
    if (this.drawPending) return;
    this.drawPending = true;
    requestAnimationFrame(() => {
      this.drawPending = false;
      this.draw();
      if (this.newHours) performance.mark("towerflux:plot-drawn");
      this.newHours = false;
    });
  }

  // The lowest and highest finite value of the records in view.
  range(first, last) {
    const values = this.values();
    let low = Infinity, high = -Infinity;
    for (let i = first; i < last; i++) {
      const v = values[i];
      if (v < low) low = v;
      if (v > high) high = v;
    }
    if (this.quantity === "ho") low = Math.min(low, 0);
    if (!Number.isFinite(low) || !Number.isFinite(high)) return { low: 0, high: 1 };
    if (low === high) return { low: low - 1, high: high + 1 };
    const pad = (high - low) * 0.05;
    return { low: this.quantity === "ho" && low === 0 ? 0 : low - pad, high: high + pad };
  }

  draw() {
    const canvas = this.canvas, context = this.context;
    const area = this.area();
    const ratio = window.devicePixelRatio || 1;
    const pixelWidth = Math.round(area.cssWidth * ratio), pixelHeight = Math.round(area.cssHeight * ratio);
    if (canvas.width !== pixelWidth || canvas.height !== pixelHeight) {
      canvas.width = pixelWidth;
      canvas.height = pixelHeight;
    }
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    const style = getComputedStyle(canvas);
    const ink = style.color || "#222";
    const line = style.getPropertyValue("--plot-line").trim() || "#1d5fa8";
    const caution = style.getPropertyValue("--plot-caution").trim() || "#b3261e";
    const grid = style.getPropertyValue("--plot-grid").trim() || "#ddd";
    context.clearRect(0, 0, area.cssWidth, area.cssHeight);
    context.font = "12px system-ui, sans-serif";
    context.fillStyle = ink;
    if (this.count === 0) {
      context.textAlign = "center";
      context.fillText("The results of a run are plotted here.", area.cssWidth / 2, area.cssHeight / 2);
      return;
    }
    const first = Math.max(0, Math.floor(this.start));
    const last = Math.min(this.count, Math.ceil(this.end));
    const { low, high } = this.range(first, last);
    const x = (index) => area.left + ((index + 0.5 - this.start) / (this.end - this.start)) * area.width;
    const y = (value) => area.top + (1 - (value - low) / (high - low)) * area.height;

    this.drawAxes(area, low, high, x, y, { ink, grid, first, last });
    context.save();
    context.beginPath();
    context.rect(area.left, area.top, area.width, area.height);
    context.clip();
    this.drawValues(area, first, last, x, y, line);
    if (this.quantity === "ho" && CAUTION_HO >= low && CAUTION_HO <= high) {
      context.strokeStyle = caution;
      context.setLineDash([6, 4]);
      context.lineWidth = 1.5;
      context.beginPath();
      context.moveTo(area.left, Math.round(y(CAUTION_HO)) + 0.5);
      context.lineTo(area.left + area.width, Math.round(y(CAUTION_HO)) + 0.5);
      context.stroke();
      context.setLineDash([]);
      context.fillStyle = caution;
      context.textAlign = "right";
      context.textBaseline = "bottom";
      context.fillText("400 W/m²", area.left + area.width - 4, y(CAUTION_HO) - 3);
    }
    if (this.cursor !== null && this.cursor >= first && this.cursor < last) {
      const cx = Math.round(x(this.cursor)) + 0.5;
      context.strokeStyle = ink;
      context.lineWidth = 1;
      context.beginPath();
      context.moveTo(cx, area.top);
      context.lineTo(cx, area.top + area.height);
      context.stroke();
      const value = this.values()[this.cursor];
      if (Number.isFinite(value)) {
        context.fillStyle = ink;
        context.beginPath();
        context.arc(cx, y(value), 3.5, 0, 2 * Math.PI);
        context.fill();
      }
    }
    context.restore();
    const { name, unit } = QUANTITIES[this.quantity];
    const days = this.hours.columns.day;
    canvas.setAttribute("aria-label", `Plot of ${name} (${unit}) over records ${first + 1} to ${last} of ` +
      `${this.count}, day ${days[first]} to day ${days[last - 1]}, from ${tickText(low, (high - low) / 100)} ` +
      `to ${tickText(high, (high - low) / 100)} ${unit}`);
  }

  drawValues(area, first, last, x, y, colour) {
    const context = this.context, values = this.values();
    context.strokeStyle = colour;
    context.fillStyle = colour;
    context.lineWidth = 1.25;
    const perPixel = (this.end - this.start) / area.width;
    if (perPixel > 1) {
      // One band per pixel column: the lowest to the highest of its records.
      context.beginPath();
      const columns = Math.ceil(area.width);
      let index = first;
      for (let column = 0; column < columns; column++) {
        const stop = Math.min(last, Math.floor(this.start + (column + 1) * perPixel));
        let low = Infinity, high = -Infinity;
        for (; index < stop; index++) {
          const v = values[index];
          if (v < low) low = v;
          if (v > high) high = v;
        }
        if (low > high) continue;
        const px = area.left + column + 0.5;
        context.moveTo(px, y(high) - 0.5);
        context.lineTo(px, y(low) + 0.5);
      }
      context.stroke();
      return;
    }
    context.beginPath();
    let drawing = false;
    for (let index = Math.max(0, first - 1); index < Math.min(this.count, last + 1); index++) {
      const v = values[index];
      if (!Number.isFinite(v)) {
        drawing = false;
        continue;
      }
      if (drawing) context.lineTo(x(index), y(v));
      else context.moveTo(x(index), y(v));
      drawing = true;
    }
    context.stroke();
    if (perPixel < 1 / 6) {
      for (let index = first; index < last; index++) {
        const v = values[index];
        if (!Number.isFinite(v)) continue;
        context.beginPath();
        context.arc(x(index), y(v), 2.5, 0, 2 * Math.PI);
        context.fill();
      }
    }
  }

  drawAxes(area, low, high, x, y, { ink, grid, first, last }) {
    const context = this.context;
    const { name, unit } = QUANTITIES[this.quantity];
    context.lineWidth = 1;
    // Values: round steps, about one every 40 pixels.
    const step = roundStep(high - low, area.height / 40);
    context.textAlign = "right";
    context.textBaseline = "middle";
    for (let k = Math.ceil(low / step); k * step <= high; k++) {
      const value = k === 0 ? 0 : k * step;
      const py = Math.round(y(value)) + 0.5;
      context.strokeStyle = grid;
      context.beginPath();
      context.moveTo(area.left, py);
      context.lineTo(area.left + area.width, py);
      context.stroke();
      context.fillStyle = ink;
      context.fillText(tickText(value, step), area.left - 6, py);
    }
    // Records: a round number of hours, about one label every 90 pixels.
    const span = this.end - this.start;
    const hoursPerLabel = span / Math.max(1, area.width / 90);
    const every = HOUR_STEPS.find((h) => h >= hoursPerLabel) ?? Math.ceil(hoursPerLabel / 8760) * 8760;
    const days = this.hours.columns.day, hours = this.hours.columns.hour;
    context.textAlign = "center";
    context.textBaseline = "top";
    for (let index = Math.ceil(first / every) * every; index < last; index += every) {
      const px = Math.round(x(index)) + 0.5;
      context.strokeStyle = grid;
      context.beginPath();
      context.moveTo(px, area.top);
      context.lineTo(px, area.top + area.height);
      context.stroke();
      context.fillStyle = ink;
      const label = every >= 24 ? `day ${days[index]}` : `${days[index]} h${hours[index]}`;
      context.fillText(label, px, area.top + area.height + 6);
    }
    context.strokeStyle = ink;
    context.strokeRect(area.left + 0.5, area.top + 0.5, area.width - 1, area.height - 1);
    context.textAlign = "left";
    context.fillText(`${name} (${unit})`, area.left + 4, area.top + area.height + 24);
    context.textAlign = "right";
    context.fillText(`records ${first + 1}–${last} of ${this.count}`, area.left + area.width,
                     area.top + area.height + 24);
  }
}
