// Small builders for the SVG drawings: the document wrapper, shapes that several
// drawings share, and a seeded random source so scattered details never move between runs.
'use strict';

const FONT = "DejaVu Sans, sans-serif";

function svgDoc(width, height, body, defs = '') {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">` +
    (defs ? `<defs>${defs}</defs>` : '') + body + '</svg>';
}

function linear(id, stops, x1 = 0, y1 = 0, x2 = 0, y2 = 1) {
  const s = stops.map(([o, c, a = 1]) => `<stop offset="${o}" stop-color="${c}" stop-opacity="${a}"/>`).join('');
  return `<linearGradient id="${id}" x1="${x1}" y1="${y1}" x2="${x2}" y2="${y2}">${s}</linearGradient>`;
}

function radial(id, stops, cx = 0.5, cy = 0.5, r = 0.5) {
  const s = stops.map(([o, c, a = 1]) => `<stop offset="${o}" stop-color="${c}" stop-opacity="${a}"/>`).join('');
  return `<radialGradient id="${id}" cx="${cx}" cy="${cy}" r="${r}">${s}</radialGradient>`;
}

function shadowFilter(id, dy = 6, blur = 8, opacity = 0.35) {
  return `<filter id="${id}" x="-30%" y="-30%" width="160%" height="160%">` +
    `<feGaussianBlur in="SourceAlpha" stdDeviation="${blur}"/>` +
    `<feOffset dy="${dy}" result="o"/><feComponentTransfer><feFuncA type="linear" slope="${opacity}"/></feComponentTransfer>` +
    `<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>`;
}

function text(x, y, str, size, fill, opts = {}) {
  const weight = opts.weight || 'bold';
  const anchor = opts.anchor || 'middle';
  const extra = opts.extra || '';
  return `<text x="${x}" y="${y}" font-family="${FONT}" font-size="${size}" font-weight="${weight}" ` +
    `text-anchor="${anchor}" fill="${fill}" ${extra}>${escapeXml(str)}</text>`;
}

function escapeXml(s) {
  return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

// Points of a regular star or polygon; inner = 0 gives a plain polygon.
function starPoints(cx, cy, outer, inner, points, rotateDeg = -90) {
  const out = [];
  const steps = inner ? points * 2 : points;
  for (let i = 0; i < steps; i++) {
    const r = inner && i % 2 ? inner : outer;
    const a = (rotateDeg + (360 / steps) * i) * Math.PI / 180;
    out.push(`${round(cx + r * Math.cos(a))},${round(cy + r * Math.sin(a))}`);
  }
  return out.join(' ');
}

function star(cx, cy, outer, fill, extra = '') {
  return `<polygon points="${starPoints(cx, cy, outer, outer * 0.42, 5)}" fill="${fill}" ${extra}/>`;
}

function round(v) {
  return Math.round(v * 100) / 100;
}

// Park-Miller generator: the same seed gives the same sequence on every machine.
function seeded(seed) {
  let s = seed % 2147483647;
  if (s <= 0) s += 2147483646;
  return () => {
    s = (s * 16807) % 2147483647;
    return (s - 1) / 2147483646;
  };
}

module.exports = { FONT, svgDoc, linear, radial, shadowFilter, text, escapeXml, starPoints, star, round, seeded };
