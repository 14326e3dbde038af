// The question pictures of the built-in packs: flags, landmarks drawn as vector art,
// counting and pattern puzzles. Each is 800 x 600 (the presenter shows pictures at 4:3)
// and must be answerable from the picture alone, so none of them carries its answer.
'use strict';
const { svgDoc, linear, radial, shadowFilter, text, starPoints, star, seeded, round } = require('../lib/svg');

const W = 800;
const H = 600;

function backdrop(id = 'bg', top = '#eef2f7', bottom = '#cfd8e3') {
  return { defs: linear(id, [[0, top], [1, bottom]]), body: `<rect width="${W}" height="${H}" fill="url(#${id})"/>` };
}

// A flag of the given aspect (width / height) centred on a neutral backdrop.
function flagFrame(aspect, draw) {
  const maxW = 640, maxH = 420;
  const fw = Math.min(maxW, maxH * aspect);
  const fh = fw / aspect;
  const x = (W - fw) / 2, y = (H - fh) / 2;
  const bg = backdrop();
  const defs = bg.defs + shadowFilter('sh', 10, 12, 0.35) + `<clipPath id="flagClip"><rect width="${fw}" height="${fh}"/></clipPath>`;
  const body = bg.body +
    `<g transform="translate(${round(x)},${round(y)})" filter="url(#sh)"><g clip-path="url(#flagClip)">${draw(fw, fh)}</g>` +
    `<rect width="${fw}" height="${fh}" fill="none" stroke="#00000022" stroke-width="2"/></g>`;
  return svgDoc(W, H, body, defs);
}

const flags = {
  japan: () => flagFrame(3 / 2, (w, h) =>
    `<rect width="${w}" height="${h}" fill="#ffffff"/><circle cx="${w / 2}" cy="${h / 2}" r="${h * 0.3}" fill="#bc002d"/>`),

  greece: () => flagFrame(3 / 2, (w, h) => {
    const s = h / 9;
    let out = `<rect width="${w}" height="${h}" fill="#ffffff"/>`;
    for (let i = 0; i < 9; i += 2) out += `<rect y="${i * s}" width="${w}" height="${s}" fill="#0d5eaf"/>`;
    const c = 5 * s;
    out += `<rect width="${c}" height="${c}" fill="#0d5eaf"/>`;
    out += `<rect x="${2 * s}" width="${s}" height="${c}" fill="#ffffff"/><rect y="${2 * s}" width="${c}" height="${s}" fill="#ffffff"/>`;
    return out;
  }),

  jamaica: () => flagFrame(2, (w, h) => {
    const band = h / 6;
    return `<rect width="${w}" height="${h}" fill="#009b3a"/>` +
      `<polygon points="0,0 ${w / 2},${h / 2} 0,${h}" fill="#000000"/>` +
      `<polygon points="${w},0 ${w / 2},${h / 2} ${w},${h}" fill="#000000"/>` +
      `<line x1="0" y1="0" x2="${w}" y2="${h}" stroke="#fed100" stroke-width="${band}"/>` +
      `<line x1="${w}" y1="0" x2="0" y2="${h}" stroke="#fed100" stroke-width="${band}"/>`;
  }),

  brazil: () => flagFrame(10 / 7, (w, h) => {
    const mx = w * 0.085, my = h * 0.12;
    const r = h * 0.25;
    const rnd = seeded(7);
    let stars = '';
    for (let i = 0; i < 21; i++) {
      const a = rnd() * Math.PI * 2, d = Math.sqrt(rnd()) * r * 0.8;
      const cx = w / 2 + Math.cos(a) * d, cy = h / 2 + Math.sin(a) * d;
      if (cy < h / 2 - r * 0.05 && cy > h / 2 - r * 0.45) continue; // keep the band clear
      stars += star(cx, cy, 3 + rnd() * 5, '#ffffff');
    }
    return `<rect width="${w}" height="${h}" fill="#009c3b"/>` +
      `<polygon points="${mx},${h / 2} ${w / 2},${my} ${w - mx},${h / 2} ${w / 2},${h - my}" fill="#ffdf00"/>` +
      `<circle cx="${w / 2}" cy="${h / 2}" r="${r}" fill="#002776"/>` +
      `<clipPath id="disc"><circle cx="${w / 2}" cy="${h / 2}" r="${r}"/></clipPath>` +
      `<path clip-path="url(#disc)" d="M ${w / 2 - r * 1.2} ${h / 2 + r * 0.05} Q ${w / 2} ${h / 2 - r * 0.75} ${w / 2 + r * 1.2} ${h / 2 + r * 0.35}" ` +
      `stroke="#ffffff" stroke-width="${r * 0.2}" fill="none"/>` + stars;
  }),
};

function skyScene(id, top, bottom, groundColor, groundY) {
  return {
    defs: linear(id, [[0, top], [1, bottom]]),
    body: `<rect width="${W}" height="${H}" fill="url(#${id})"/>` +
      (groundColor ? `<rect y="${groundY}" width="${W}" height="${H - groundY}" fill="${groundColor}"/>` : ''),
  };
}

function eiffelTower() {
  const sky = skyScene('sky', '#ffb26b', '#ffe3b3', '#5b6b3a', 540);
  const ink = '#2b2233';
  const cx = 400;
  // Legs splay out at the foot and join at the first platform; the upper tower tapers to the mast.
  const legs = `M ${cx - 200} 540 C ${cx - 150} 460 ${cx - 120} 420 ${cx - 105} 385 L ${cx + 105} 385 ` +
    `C ${cx + 120} 420 ${cx + 150} 460 ${cx + 200} 540 L ${cx + 135} 540 C ${cx + 90} 470 ${cx + 40} 440 ${cx} 440 ` +
    `C ${cx - 40} 440 ${cx - 90} 470 ${cx - 135} 540 Z`;
  const mid = `M ${cx - 100} 372 L ${cx + 100} 372 C ${cx + 80} 320 ${cx + 62} 280 ${cx + 52} 245 L ${cx - 52} 245 ` +
    `C ${cx - 62} 280 ${cx - 80} 320 ${cx - 100} 372 Z`;
  const top = `M ${cx - 48} 232 L ${cx + 48} 232 C ${cx + 30} 170 ${cx + 16} 110 ${cx + 9} 62 L ${cx - 9} 62 ` +
    `C ${cx - 16} 110 ${cx - 30} 170 ${cx - 48} 232 Z`;
  // Criss-cross girders, shown through the silhouette as a faint lattice.
  const lattice = '<pattern id="lattice" width="14" height="14" patternUnits="userSpaceOnUse">' +
    '<path d="M0 0 L14 14 M14 0 L0 14" stroke="#ffd9a0" stroke-width="1.6" opacity="0.35"/></pattern>';
  const body = sky.body +
    `<circle cx="620" cy="160" r="60" fill="#fff4d6" opacity="0.9"/>` +
    `<g fill="${ink}"><path d="${legs}"/><rect x="${cx - 118}" y="372" width="236" height="18" rx="3"/>` +
    `<path d="${mid}"/><rect x="${cx - 60}" y="230" width="120" height="14" rx="3"/>` +
    `<path d="${top}"/><rect x="${cx - 14}" y="52" width="28" height="14" rx="3"/><rect x="${cx - 3}" y="14" width="6" height="42"/></g>` +
    `<g fill="url(#lattice)"><path d="${legs}"/><path d="${mid}"/><path d="${top}"/></g>` +
    `<rect y="540" width="${W}" height="60" fill="#4a5a2e"/>`;
  return svgDoc(W, H, body, sky.defs + lattice);
}

function saturn() {
  const rnd = seeded(42);
  let stars = '';
  for (let i = 0; i < 90; i++) stars += `<circle cx="${round(rnd() * W)}" cy="${round(rnd() * H)}" r="${round(0.6 + rnd() * 1.6)}" fill="#ffffff" opacity="${round(0.4 + rnd() * 0.6)}"/>`;
  const cx = 400, cy = 300, r = 150;
  const defs = radial('space', [[0, '#1b2040'], [1, '#05060f']]) +
    linear('bands', [[0, '#f3deb0'], [0.18, '#e2c48a'], [0.3, '#f0d9a6'], [0.45, '#c9a46a'], [0.55, '#e9cf98'], [0.7, '#d6b47a'], [0.85, '#f1dcab'], [1, '#b8935c']]) +
    radial('shade', [[0, '#000000', 0], [0.7, '#000000', 0.05], [1, '#000000', 0.55]], 0.38, 0.35, 0.75) +
    `<clipPath id="front"><rect x="0" y="${cy}" width="${W}" height="${H}"/></clipPath>`;
  const rings = (clip) => `<g transform="rotate(-18 ${cx} ${cy})" ${clip}>` +
    `<ellipse cx="${cx}" cy="${cy}" rx="300" ry="70" fill="none" stroke="#c8ad7f" stroke-width="34" opacity="0.85"/>` +
    `<ellipse cx="${cx}" cy="${cy}" rx="252" ry="58" fill="none" stroke="#e8d3a5" stroke-width="26" opacity="0.9"/>` +
    `<ellipse cx="${cx}" cy="${cy}" rx="215" ry="49" fill="none" stroke="#9c8663" stroke-width="10" opacity="0.6"/></g>`;
  const frontClip = `clip-path="url(#front)"`;
  const body = `<rect width="${W}" height="${H}" fill="url(#space)"/>${stars}` +
    rings('') +
    `<g transform="rotate(-18 ${cx} ${cy})"><circle cx="${cx}" cy="${cy}" r="${r}" fill="url(#bands)"/><circle cx="${cx}" cy="${cy}" r="${r}" fill="url(#shade)"/></g>` +
    `<g transform="rotate(-18 ${cx} ${cy})"><g ${frontClip}>` +
    `<ellipse cx="${cx}" cy="${cy}" rx="300" ry="70" fill="none" stroke="#c8ad7f" stroke-width="34" opacity="0.9"/>` +
    `<ellipse cx="${cx}" cy="${cy}" rx="252" ry="58" fill="none" stroke="#e8d3a5" stroke-width="26" opacity="0.95"/>` +
    `<ellipse cx="${cx}" cy="${cy}" rx="215" ry="49" fill="none" stroke="#9c8663" stroke-width="10" opacity="0.7"/></g></g>`;
  return svgDoc(W, H, body, defs);
}

// A big triangle split by three lines from its top corner: 10 triangles in all.
function triangleCount() {
  const apex = [400, 70], left = [90, 530], right = [710, 530];
  const feet = [245, 400, 555];
  let lines = '';
  for (const x of feet) lines += `<line x1="${apex[0]}" y1="${apex[1]}" x2="${x}" y2="${left[1]}"/>`;
  const body = `<rect width="${W}" height="${H}" fill="#fffdf5"/>` +
    `<g stroke="#1f2a44" stroke-width="9" stroke-linejoin="round" stroke-linecap="round" fill="none">` +
    `<polygon points="${apex} ${left} ${right}" fill="#ffe7a3"/>${lines}</g>`;
  return svgDoc(W, H, body);
}

function splat(cx, cy, r, fill, seed) {
  const rnd = seeded(seed);
  const pts = [];
  const n = 14;
  for (let i = 0; i < n; i++) {
    const a = (i / n) * Math.PI * 2;
    const rr = r * (0.82 + rnd() * 0.3);
    pts.push([cx + Math.cos(a) * rr, cy + Math.sin(a) * rr]);
  }
  let d = `M ${round(pts[0][0])} ${round(pts[0][1])}`;
  for (let i = 0; i < n; i++) {
    const p = pts[(i + 1) % n];
    const a = ((i + 0.5) / n) * Math.PI * 2;
    const bump = r * (1.05 + rnd() * 0.15);
    d += ` Q ${round(cx + Math.cos(a) * bump)} ${round(cy + Math.sin(a) * bump)} ${round(p[0])} ${round(p[1])}`;
  }
  return `<path d="${d} Z" fill="${fill}"/>`;
}

function paintMixing() {
  const body = `<rect width="${W}" height="${H}" fill="#fbfaf7"/>` +
    splat(165, 300, 105, '#1f5fd6', 3) + splat(445, 300, 105, '#ffd21a', 9) +
    `<g stroke="#374151" stroke-width="14" stroke-linecap="round"><line x1="280" y1="300" x2="330" y2="300"/><line x1="305" y1="275" x2="305" y2="325"/>` +
    `<line x1="565" y1="285" x2="605" y2="285"/><line x1="565" y1="315" x2="605" y2="315"/></g>` +
    `<circle cx="690" cy="300" r="72" fill="#ffffff" stroke="#374151" stroke-width="8" stroke-dasharray="18 12"/>` +
    text(690, 330, '?', 90, '#374151');
  return svgDoc(W, H, body);
}

function clockFace(hour, minute, style) {
  const cx = 400, cy = 300, r = 230;
  const kid = style === 'kid';
  const rim = kid ? '#ff5aa5' : '#2d3648';
  let marks = '';
  for (let i = 0; i < 60; i++) {
    const a = (i * 6 - 90) * Math.PI / 180;
    const big = i % 5 === 0;
    const r1 = r - (big ? 28 : 14), r2 = r - 6;
    if (kid && !big) continue;
    marks += `<line x1="${round(cx + Math.cos(a) * r1)}" y1="${round(cy + Math.sin(a) * r1)}" x2="${round(cx + Math.cos(a) * r2)}" y2="${round(cy + Math.sin(a) * r2)}" stroke="#2d3648" stroke-width="${big ? 6 : 2}"/>`;
  }
  let nums = '';
  for (let n = 1; n <= 12; n++) {
    const a = (n * 30 - 90) * Math.PI / 180;
    const rr = r - 62;
    nums += text(round(cx + Math.cos(a) * rr), round(cy + Math.sin(a) * rr + 15), String(n), 42, kid ? ['#e63946', '#f4a100', '#2a9d8f', '#3a86ff'][n % 4] : '#2d3648');
  }
  const hourAngle = ((hour % 12) + minute / 60) * 30;
  const minAngle = minute * 6;
  const hand = (angle, len, width, color) => `<line x1="${cx}" y1="${cy}" x2="${cx}" y2="${cy - len}" stroke="${color}" stroke-width="${width}" stroke-linecap="round" transform="rotate(${angle} ${cx} ${cy})"/>`;
  const defs = linear('wall', kid ? [[0, '#bdf4ff'], [1, '#8fd3ff']] : [[0, '#e9e4da'], [1, '#cfc6b6']]) + shadowFilter('sh', 10, 10, 0.3);
  const body = `<rect width="${W}" height="${H}" fill="url(#wall)"/>` +
    `<g filter="url(#sh)"><circle cx="${cx}" cy="${cy}" r="${r + 16}" fill="${rim}"/><circle cx="${cx}" cy="${cy}" r="${r}" fill="#ffffff"/></g>` +
    marks + nums + hand(hourAngle, 125, 16, '#1f2937') + hand(minAngle, 185, 10, kid ? '#e63946' : '#1f2937') +
    `<circle cx="${cx}" cy="${cy}" r="14" fill="#1f2937"/>`;
  return svgDoc(W, H, body, defs);
}

function pyramids() {
  const defs = linear('sky', [[0, '#7cc3f2'], [1, '#f8e2b0']]) + linear('sand', [[0, '#e8c07a'], [1, '#c99a52']]);
  const pyr = (cx, base, hgt, ground) => {
    const apexX = cx + base * 0.08;
    return `<polygon points="${cx - base / 2},${ground} ${apexX},${ground - hgt} ${cx + base * 0.18},${ground}" fill="#e7b866"/>` +
      `<polygon points="${cx + base * 0.18},${ground} ${apexX},${ground - hgt} ${cx + base / 2},${ground}" fill="#b8833e"/>`;
  };
  const body = `<rect width="${W}" height="${H}" fill="url(#sky)"/>` +
    `<circle cx="660" cy="110" r="48" fill="#fff3c4"/>` +
    pyr(560, 250, 150, 470) + pyr(330, 400, 255, 470) + pyr(150, 230, 140, 480) +
    `<path d="M0 470 Q 200 450 400 468 T 800 462 L 800 600 L 0 600 Z" fill="url(#sand)"/>` +
    // A camel train on the dunes gives the scale.
    `<g fill="#6b4a2a">${[0, 70].map((dx) => `<path transform="translate(${600 + dx} 520)" d="M0 0 q 8 -22 20 -8 q 10 -20 22 -2 q 8 -4 10 -16 l 6 0 l -2 22 q -4 4 -8 4 l 0 22 l -4 0 l 0 -20 l -22 0 l 0 20 l -4 0 l 0 -20 q -10 0 -18 -2 Z"/>`).join('')}</g>`;
  return svgDoc(W, H, body, defs);
}

function leaningTower() {
  const defs = linear('sky', [[0, '#6fb6ef'], [1, '#d8efff']]) + linear('marble', [[0, '#f7f3ea'], [0.6, '#e9e1cf'], [1, '#c9bea6']], 0, 0, 1, 0);
  const tw = 150, bx = 400 - tw / 2, base = 540;
  const storeys = 8;
  const sh = 50;
  let tower = '';
  for (let i = 0; i < storeys; i++) {
    const y = base - (i + 1) * sh;
    const w = i === storeys - 1 ? tw * 0.72 : tw;
    const x = 400 - w / 2;
    const hgt = i === storeys - 1 ? sh * 0.9 : sh;
    tower += `<rect x="${x}" y="${y}" width="${w}" height="${hgt}" fill="url(#marble)"/>`;
    tower += `<rect x="${x - 6}" y="${y - 5}" width="${w + 12}" height="7" fill="#d6ccb4"/>`;
    const cols = i === 0 ? 5 : i === storeys - 1 ? 4 : 7;
    const cw = w / cols;
    for (let c = 0; c < cols; c++) {
      const ax = x + c * cw + cw * 0.2, aw = cw * 0.6;
      tower += `<path d="M ${round(ax)} ${y + hgt - 4} L ${round(ax)} ${y + 16} A ${round(aw / 2)} ${round(aw / 2)} 0 0 1 ${round(ax + aw)} ${y + 16} L ${round(ax + aw)} ${y + hgt - 4} Z" fill="#8d8372" opacity="0.7"/>`;
    }
  }
  tower += `<rect x="${400 - tw * 0.36 - 4}" y="${base - storeys * sh - 10}" width="${tw * 0.72 + 8}" height="8" fill="#d6ccb4"/>`;
  const body = `<rect width="${W}" height="${H}" fill="url(#sky)"/>` +
    `<ellipse cx="150" cy="120" rx="70" ry="24" fill="#ffffff" opacity="0.8"/><ellipse cx="640" cy="90" rx="90" ry="26" fill="#ffffff" opacity="0.8"/>` +
    `<rect y="${base}" width="${W}" height="${H - base}" fill="#5fae4e"/>` +
    `<ellipse cx="${400}" cy="${base + 4}" rx="120" ry="10" fill="#3f7d33" opacity="0.6"/>` +
    `<g transform="rotate(5.5 ${400} ${base})">${tower}</g>` +
    `<rect y="${base + 6}" width="${W}" height="${H - base}" fill="#5fae4e"/>`;
  return svgDoc(W, H, body, defs);
}

function tajMahal() {
  const defs = linear('sky', [[0, '#f4a6a0'], [0.6, '#ffd7b0'], [1, '#fff1d9']]) + linear('white', [[0, '#fffaf2'], [1, '#e6dccb']], 0, 0, 1, 0) +
    linear('water', [[0, '#8cb7d9'], [1, '#4f7fa8']]);
  const ground = 440;
  const onion = (cx, baseY, w, h) =>
    `<path d="M ${cx - w / 2} ${baseY} C ${cx - w * 0.62} ${baseY - h * 0.45} ${cx - w * 0.3} ${baseY - h * 0.72} ${cx} ${baseY - h} ` +
    `C ${cx + w * 0.3} ${baseY - h * 0.72} ${cx + w * 0.62} ${baseY - h * 0.45} ${cx + w / 2} ${baseY} Z" fill="url(#white)"/>` +
    `<line x1="${cx}" y1="${baseY - h}" x2="${cx}" y2="${baseY - h - h * 0.22}" stroke="#c9a24a" stroke-width="4"/>`;
  const minaret = (x) => `<rect x="${x - 9}" y="${ground - 190}" width="18" height="190" fill="url(#white)"/>` +
    `<rect x="${x - 14}" y="${ground - 130}" width="28" height="6" fill="#e6dccb"/><rect x="${x - 14}" y="${ground - 70}" width="28" height="6" fill="#e6dccb"/>` +
    `<rect x="${x - 14}" y="${ground - 196}" width="28" height="8" fill="#e6dccb"/>` + onion(x, ground - 196, 26, 30);
  const archway = (x, y, w, h) => `<path d="M ${x} ${y + h} L ${x} ${y + h * 0.4} Q ${x + w / 2} ${y - h * 0.1} ${x + w} ${y + h * 0.4} L ${x + w} ${y + h} Z" fill="#cdbfa5"/>`;
  const body = `<rect width="${W}" height="${H}" fill="url(#sky)"/>` +
    minaret(130) + minaret(670) +
    `<rect x="110" y="${ground}" width="580" height="22" fill="#eadfca"/>` +
    `<rect x="250" y="${ground - 150}" width="300" height="150" fill="url(#white)"/>` +
    archway(355, ground - 135, 90, 125) + archway(270, ground - 120, 55, 50) + archway(270, ground - 60, 55, 50) +
    archway(475, ground - 120, 55, 50) + archway(475, ground - 60, 55, 50) +
    `<rect x="345" y="${ground - 178}" width="110" height="30" fill="url(#white)"/>` +
    onion(400, ground - 176, 150, 150) +
    `<rect x="270" y="${ground - 168}" width="40" height="18" fill="url(#white)"/>` + onion(290, ground - 168, 46, 40) +
    `<rect x="490" y="${ground - 168}" width="40" height="18" fill="url(#white)"/>` + onion(510, ground - 168, 46, 40) +
    `<rect y="${ground + 22}" width="${W}" height="${H - ground}" fill="#6f9a57"/>` +
    // The long reflecting pool, narrowing towards the building.
    `<polygon points="375,${ground + 22} 425,${ground + 22} 480,${H} 320,${H}" fill="url(#water)"/>` +
    `<polygon points="392,${ground + 30} 408,${ground + 30} 420,${H} 380,${H}" fill="#ffffff" opacity="0.18"/>` +
    `<g fill="#3f6b3a">${[60, 210, 590, 740].map((x) => `<path d="M ${x} ${ground + 22} q -14 -70 0 -120 q 14 50 0 120 Z"/>`).join('')}</g>`;
  return svgDoc(W, H, body, defs);
}

// Nine stars of different sizes and colours in a night sky; nothing else that could be counted.
function starCount() {
  const spots = [[120, 130, 48], [300, 90, 36], [520, 150, 58], [690, 100, 40], [200, 320, 56], [420, 300, 44], [640, 330, 52], [130, 500, 38], [500, 480, 50]];
  const colours = ['#ffd43b', '#ffa94d', '#ffe066', '#ff8787', '#fcc419', '#ffd8a8', '#ffec99', '#f783ac', '#ffc078'];
  const defs = linear('night', [[0, '#1b1f4b'], [1, '#3b2a6b']]) + shadowFilter('glow', 0, 6, 0.6);
  const body = `<rect width="${W}" height="${H}" fill="url(#night)"/>` +
    spots.map(([x, y, r], i) => star(x, y, r, colours[i], `stroke="#ffffff" stroke-width="3" stroke-linejoin="round" transform="rotate(${(i * 13) % 30 - 15} ${x} ${y})"`)).join('');
  return svgDoc(W, H, body, defs);
}

function octagon() {
  const defs = linear('bg', [[0, '#e6fcf5'], [1, '#b2f2bb']]) + shadowFilter('sh', 10, 10, 0.3);
  const body = `<rect width="${W}" height="${H}" fill="url(#bg)"/>` +
    `<polygon points="${starPoints(400, 300, 230, 0, 8, -67.5)}" fill="#ffffff" filter="url(#sh)"/>` +
    `<polygon points="${starPoints(400, 300, 212, 0, 8, -67.5)}" fill="#e03131"/>`;
  return svgDoc(W, H, body, defs);
}

// A rainbow with its green band left out (an empty gap where it belongs).
function rainbowMissing() {
  const colours = ['#e03131', '#f76707', '#fcc419', null, '#1c7ed6', '#4c3ca8', '#9c36b5'];
  const band = 34;
  let arcs = '';
  colours.forEach((c, i) => {
    const r = 330 - i * band - band / 2;
    if (c) arcs += `<path d="M ${400 - r} 520 A ${r} ${r} 0 0 1 ${400 + r} 520" fill="none" stroke="${c}" stroke-width="${band + 1}"/>`;
    else arcs += `<path d="M ${400 - r} 520 A ${r} ${r} 0 0 1 ${400 + r} 520" fill="none" stroke="#9aa5b1" stroke-width="3" stroke-dasharray="10 10"/>`;
  });
  const cloud = (x, y, s) => `<g fill="#ffffff" transform="translate(${x} ${y}) scale(${s})"><circle cx="0" cy="0" r="40"/><circle cx="45" cy="-18" r="48"/><circle cx="95" cy="0" r="40"/><rect x="0" y="0" width="95" height="40"/></g>`;
  const body = `<rect width="${W}" height="${H}" fill="#d0ebff"/>` + arcs + cloud(20, 500, 1.1) + cloud(640, 500, 1.1) +
    `<rect y="560" width="${W}" height="40" fill="#8ce99a"/>`;
  return svgDoc(W, H, body);
}

function spider() {
  const cx = 400, cy = 340;
  let legs = '';
  for (const side of [-1, 1]) {
    [-50, -18, 14, 46].forEach((dy, i) => {
      const kneeX = cx + side * (120 + i * 6), kneeY = cy + dy - 70 + i * 10;
      const footX = cx + side * (215 - Math.abs(i - 1.5) * 10), footY = cy + dy + 60 + i * 12;
      legs += `<path d="M ${cx + side * 40} ${cy + dy * 0.5} Q ${kneeX} ${kneeY} ${footX} ${footY}" stroke="#2b2d42" stroke-width="14" fill="none" stroke-linecap="round"/>`;
    });
  }
  const defs = linear('bg', [[0, '#fff9db'], [1, '#ffe8cc']]);
  const body = `<rect width="${W}" height="${H}" fill="url(#bg)"/>` +
    `<line x1="${cx}" y1="0" x2="${cx}" y2="${cy - 100}" stroke="#868e96" stroke-width="3"/>` + legs +
    `<ellipse cx="${cx}" cy="${cy + 20}" rx="78" ry="88" fill="#2b2d42"/>` +
    `<circle cx="${cx}" cy="${cy - 70}" r="52" fill="#3d405b"/>` +
    `<circle cx="${cx - 20}" cy="${cy - 78}" r="16" fill="#ffffff"/><circle cx="${cx + 20}" cy="${cy - 78}" r="16" fill="#ffffff"/>` +
    `<circle cx="${cx - 17}" cy="${cy - 75}" r="7" fill="#111111"/><circle cx="${cx + 23}" cy="${cy - 75}" r="7" fill="#111111"/>` +
    `<path d="M ${cx - 18} ${cy - 50} Q ${cx} ${cy - 36} ${cx + 18} ${cy - 50}" stroke="#ffffff" stroke-width="5" fill="none" stroke-linecap="round"/>`;
  return svgDoc(W, H, body, defs);
}

// Red circle, blue square, repeated; the sixth place is a question mark.
function patternNext() {
  const y = 300, step = 122, x0 = 95;
  let shapes = '';
  for (let i = 0; i < 5; i++) {
    const x = x0 + i * step;
    shapes += i % 2 === 0 ? `<circle cx="${x}" cy="${y}" r="46" fill="#f03e3e"/>` : `<rect x="${x - 44}" y="${y - 44}" width="88" height="88" rx="6" fill="#1971c2"/>`;
  }
  const qx = x0 + 5 * step;
  const body = `<rect width="${W}" height="${H}" fill="#f8f9fa"/>` + shapes +
    `<rect x="${qx - 50}" y="${y - 50}" width="100" height="100" rx="14" fill="#ffffff" stroke="#495057" stroke-width="6" stroke-dasharray="14 10"/>` +
    text(qx, y + 26, '?', 72, '#495057');
  return svgDoc(W, H, body);
}

const PICTURES = {
  'flag-japan': flags.japan,
  'flag-greece': flags.greece,
  'flag-jamaica': flags.jamaica,
  'flag-brazil': flags.brazil,
  'eiffel-tower': eiffelTower,
  saturn,
  'triangle-count': triangleCount,
  'paint-mixing': paintMixing,
  'clock-quarter-to-four': () => clockFace(3, 45, 'classic'),
  'clock-three': () => clockFace(3, 0, 'kid'),
  pyramids,
  'leaning-tower': leaningTower,
  'taj-mahal': tajMahal,
  'star-count': starCount,
  octagon,
  'rainbow-missing': rainbowMissing,
  spider,
  'pattern-next': patternNext,
};

function pictureSvg(key) {
  const draw = PICTURES[key];
  if (!draw) throw new Error(`Unknown picture: ${key}`);
  return draw();
}

module.exports = { pictureSvg, PICTURE_KEYS: Object.keys(PICTURES), W, H };
