// The application's own pictures: logos, the mascot, the home illustrations, the fallback
// covers, the built-in packs' covers and the application icon, all drawn as SVG here.
'use strict';
const { svgDoc, linear, radial, shadowFilter, text, star, seeded, round, FONT } = require('../lib/svg');

const BRAND = { purple: '#7c3aed', indigo: '#4338ca', navy: '#0f172a', yellow: '#facc15', pink: '#ec4899' };

// The mark: a rounded square with a question mark, used by the icon and the logos.
function markGroup(x, y, size, idp = 'm', simple = false) {
  const r = size * 0.23;
  const defs = linear(`${idp}Bg`, [[0, '#8b5cf6'], [1, '#4338ca']], 0, 0, 1, 1) +
    radial(`${idp}Shine`, [[0, '#ffffff', 0.35], [1, '#ffffff', 0]], 0.3, 0.2, 0.6);
  const q = text(x + size * 0.5, y + size * 0.8, '?', size * 0.78, BRAND.yellow, { extra: `stroke="#b45309" stroke-width="${simple ? 0 : size * 0.015}"` });
  const spark = simple ? '' : star(x + size * 0.8, y + size * 0.22, size * 0.1, '#ffffff');
  const body = `<rect x="${x}" y="${y}" width="${size}" height="${size}" rx="${r}" fill="url(#${idp}Bg)"/>` +
    (simple ? '' : `<rect x="${x}" y="${y}" width="${size}" height="${size}" rx="${r}" fill="url(#${idp}Shine)"/>`) + q + spark;
  return { defs, body };
}

function appIcon(size) {
  const simple = size <= 48;
  const pad = simple ? 0 : size * 0.06;
  const m = markGroup(pad, pad, size - 2 * pad, 'i', simple);
  return svgDoc(size, size, m.body, m.defs);
}

function wordmark(x, y, size, main, accent) {
  return `<text x="${x}" y="${y}" font-family="${FONT}" font-size="${size}" font-weight="bold" fill="${main}" letter-spacing="-1">Noggintrix</text>` +
    `<text x="${x + 3}" y="${y + size * 0.62}" font-family="${FONT}" font-size="${size * 0.4}" font-weight="bold" fill="${accent}" letter-spacing="${size * 0.16}">TRIVIA</text>`;
}

// Logo for the sidebar, the top bar and the pack cards: a self-contained dark badge, so it
// reads on the light and the dark appearance alike.
function logoDark() {
  const w = 580, h = 176;
  const m = markGroup(22, 22, 132, 'l');
  const defs = m.defs + linear('pill', [[0, '#1e1b4b'], [1, '#0f172a']], 0, 0, 1, 0);
  const body = `<rect x="2" y="2" width="${w - 4}" height="${h - 4}" rx="40" fill="url(#pill)" stroke="#6d28d9" stroke-width="3"/>` +
    m.body + wordmark(172, 98, 62, '#ffffff', BRAND.yellow);
  return svgDoc(w, h, body, defs);
}

// Logo for printed answer sheets: dark lettering on a transparent ground.
function logoLight() {
  const w = 780, h = 225;
  const m = markGroup(10, 22, 180, 'p');
  const body = m.body + wordmark(212, 124, 76, BRAND.navy, '#d97706');
  return svgDoc(w, h, body, m.defs);
}

function mascot() {
  const w = 300, h = 340;
  const defs = radial('head', [[0, '#c4b5fd'], [0.55, '#8b5cf6'], [1, '#5b21b6']], 0.38, 0.32, 0.75) +
    radial('cheek', [[0, '#f9a8d4', 0.9], [1, '#f9a8d4', 0]]) + shadowFilter('sh', 6, 6, 0.3);
  const body = `<ellipse cx="150" cy="322" rx="86" ry="12" fill="#000000" opacity="0.18"/>` +
    `<g filter="url(#sh)">` +
    `<ellipse cx="108" cy="296" rx="28" ry="16" fill="#5b21b6"/><ellipse cx="192" cy="296" rx="28" ry="16" fill="#5b21b6"/>` +
    `<path d="M 40 200 Q 10 170 28 140" stroke="#6d28d9" stroke-width="18" fill="none" stroke-linecap="round"/>` +
    `<path d="M 260 200 Q 292 168 272 120" stroke="#6d28d9" stroke-width="18" fill="none" stroke-linecap="round"/>` +
    `<circle cx="272" cy="112" r="16" fill="#8b5cf6"/><circle cx="28" cy="134" r="16" fill="#8b5cf6"/>` +
    `<circle cx="150" cy="190" r="115" fill="url(#head)"/></g>` +
    // The question-mark curl on top of the head.
    `<path d="M 122 70 Q 118 20 156 22 Q 194 26 184 58 Q 176 78 156 84 L 154 92" stroke="${BRAND.yellow}" stroke-width="16" fill="none" stroke-linecap="round"/>` +
    `<circle cx="150" cy="68" r="0" fill="none"/>` +
    `<ellipse cx="112" cy="178" rx="30" ry="36" fill="#ffffff"/><ellipse cx="188" cy="178" rx="30" ry="36" fill="#ffffff"/>` +
    `<circle cx="118" cy="186" r="16" fill="#1e1b4b"/><circle cx="194" cy="186" r="16" fill="#1e1b4b"/>` +
    `<circle cx="124" cy="179" r="6" fill="#ffffff"/><circle cx="200" cy="179" r="6" fill="#ffffff"/>` +
    `<circle cx="82" cy="228" r="20" fill="url(#cheek)"/><circle cx="218" cy="228" r="20" fill="url(#cheek)"/>` +
    `<path d="M 118 236 Q 150 270 182 236 Q 150 252 118 236 Z" fill="#1e1b4b"/>` +
    `<path d="M 136 248 Q 150 258 164 248 Q 150 262 136 248 Z" fill="#f472b6"/>` +
    `<path d="M 90 100 Q 120 80 150 84" stroke="#ffffff" stroke-width="8" fill="none" stroke-linecap="round" opacity="0.45"/>`;
  return svgDoc(w, h, body, defs);
}

function confetti(rnd, count, w, h, colours) {
  let out = '';
  for (let i = 0; i < count; i++) {
    const x = round(rnd() * w), y = round(rnd() * h), c = colours[i % colours.length];
    const rot = Math.floor(rnd() * 180);
    out += i % 3 === 0 ? `<circle cx="${x}" cy="${y}" r="${round(3 + rnd() * 5)}" fill="${c}"/>`
      : `<rect x="${x}" y="${y}" width="${round(6 + rnd() * 8)}" height="${round(3 + rnd() * 4)}" fill="${c}" transform="rotate(${rot} ${x} ${y})"/>`;
  }
  return out;
}

function trophy(cx, base, s) {
  return `<g transform="translate(${cx} ${base}) scale(${s})">` +
    `<rect x="-70" y="-40" width="140" height="40" rx="8" fill="url(#plinth)"/>` +
    `<rect x="-44" y="-62" width="88" height="24" rx="6" fill="url(#gold)"/>` +
    `<rect x="-14" y="-120" width="28" height="62" fill="url(#gold)"/>` +
    `<path d="M -95 -300 Q -150 -300 -140 -240 Q -128 -185 -62 -180" stroke="url(#gold)" stroke-width="20" fill="none"/>` +
    `<path d="M 95 -300 Q 150 -300 140 -240 Q 128 -185 62 -180" stroke="url(#gold)" stroke-width="20" fill="none"/>` +
    `<path d="M -100 -310 L 100 -310 Q 100 -130 0 -120 Q -100 -130 -100 -310 Z" fill="url(#gold)"/>` +
    `<ellipse cx="0" cy="-310" rx="100" ry="16" fill="#fde68a"/>` +
    star(0, -225, 42, '#fff7cc', 'opacity="0.9"') +
    `<path d="M -70 -290 Q -72 -190 -20 -150" stroke="#ffffff" stroke-width="10" fill="none" opacity="0.35" stroke-linecap="round"/></g>`;
}

function hero() {
  const w = 800, h = 560;
  const rnd = seeded(11);
  const defs = linear('gold', [[0, '#fde68a'], [0.5, '#f59e0b'], [1, '#b45309']], 0, 0, 1, 0) +
    linear('plinth', [[0, '#4c1d95'], [1, '#2e1065']]) +
    radial('bubble', [[0, '#f0abfc'], [0.6, '#c026d3'], [1, '#86198f']], 0.35, 0.3, 0.8) +
    radial('buzz', [[0, '#fca5a5'], [0.5, '#ef4444'], [1, '#991b1b']], 0.35, 0.3, 0.8) +
    radial('glow', [[0, '#fef3c7', 0.55], [1, '#fef3c7', 0]]) + shadowFilter('sh', 12, 10, 0.35);
  const body = `<circle cx="440" cy="300" r="260" fill="url(#glow)"/>` +
    confetti(rnd, 70, w, h, ['#facc15', '#f472b6', '#38bdf8', '#4ade80', '#fb923c', '#ffffff']) +
    `<g filter="url(#sh)">${trophy(430, 520, 1.15)}</g>` +
    // Speech bubble with a question mark.
    `<g filter="url(#sh)"><path d="M 560 70 h 170 a 40 40 0 0 1 40 40 v 110 a 40 40 0 0 1 -40 40 h -90 l -50 45 l 8 -45 h -38 a 40 40 0 0 1 -40 -40 v -110 a 40 40 0 0 1 40 -40 Z" fill="url(#bubble)"/>` +
    text(645, 232, '?', 150, '#ffffff') + `</g>` +
    // Quiz buzzer.
    `<g filter="url(#sh)"><rect x="90" y="430" width="170" height="60" rx="16" fill="#1e293b"/><rect x="90" y="420" width="170" height="40" rx="14" fill="#334155"/>` +
    `<ellipse cx="175" cy="418" rx="62" ry="22" fill="#7f1d1d"/><path d="M 113 418 Q 113 352 175 352 Q 237 352 237 418 Z" fill="url(#buzz)"/>` +
    `<ellipse cx="155" cy="372" rx="18" ry="9" fill="#ffffff" opacity="0.5"/></g>` +
    star(180, 120, 34, '#facc15') + star(90, 240, 20, '#f9a8d4') + star(740, 400, 28, '#67e8f9') + star(300, 60, 16, '#ffffff');
  return svgDoc(w, h, body, defs);
}

function bookshelf() {
  const s = 400;
  const books = [['#ef4444', 40, 150], ['#f59e0b', 34, 170], ['#10b981', 44, 140], ['#3b82f6', 30, 180], ['#8b5cf6', 42, 160], ['#ec4899', 36, 150]];
  let x = 58, out = '';
  let defs = linear('wood', [[0, '#b45309'], [1, '#78350f']]) + shadowFilter('sh', 8, 8, 0.35);
  books.forEach(([c, bw, bh], i) => {
    defs += linear(`b${i}`, [[0, c], [0.7, c], [1, '#00000055']], 0, 0, 1, 0);
    const lean = i === 5 ? `transform="rotate(14 ${x} 300)"` : '';
    out += `<g ${lean}><rect x="${x}" y="${300 - bh}" width="${bw}" height="${bh}" rx="4" fill="url(#b${i})"/>` +
      `<rect x="${x + 6}" y="${300 - bh + 22}" width="${bw - 12}" height="8" fill="#ffffff" opacity="0.6"/>` +
      `<rect x="${x + 6}" y="${300 - bh + 36}" width="${bw - 12}" height="4" fill="#ffffff" opacity="0.4"/></g>`;
    x += bw + 4;
  });
  const body = `<g filter="url(#sh)">${out}<rect x="30" y="300" width="340" height="26" rx="6" fill="url(#wood)"/>` +
    `<rect x="30" y="300" width="340" height="7" rx="3" fill="#d97706"/></g>` +
    // A pencil for the studio.
    `<g transform="rotate(-35 320 150)" filter="url(#sh)"><rect x="300" y="40" width="28" height="170" fill="#facc15"/><rect x="300" y="40" width="28" height="24" fill="#f472b6"/>` +
    `<rect x="300" y="64" width="28" height="10" fill="#cbd5e1"/><polygon points="300,210 328,210 314,246" fill="#fde68a"/><polygon points="309,233 319,233 314,246" fill="#1e293b"/></g>` +
    star(90, 90, 22, '#fde047') + star(150, 50, 12, '#ffffff');
  return svgDoc(s, s, body, defs);
}

function magnifier() {
  const s = 400;
  const defs = radial('lens', [[0, '#e0f2fe', 0.9], [0.7, '#7dd3fc', 0.7], [1, '#0284c7', 0.8]], 0.35, 0.3, 0.8) +
    linear('rim', [[0, '#e2e8f0'], [0.5, '#94a3b8'], [1, '#475569']], 0, 0, 1, 1) +
    linear('handle', [[0, '#1e293b'], [0.5, '#475569'], [1, '#0f172a']], 0, 0, 1, 0) +
    radial('globe', [[0, '#4ade80'], [1, '#15803d']], 0.4, 0.35, 0.7) + shadowFilter('sh', 10, 10, 0.35);
  const body = `<g filter="url(#sh)"><g transform="rotate(45 275 275)"><rect x="255" y="250" width="40" height="130" rx="16" fill="url(#handle)"/></g>` +
    `<circle cx="170" cy="170" r="128" fill="url(#rim)"/><circle cx="170" cy="170" r="106" fill="#0c4a6e"/>` +
    `<clipPath id="lensClip"><circle cx="170" cy="170" r="106"/></clipPath>` +
    `<g clip-path="url(#lensClip)"><circle cx="170" cy="170" r="106" fill="#38bdf8"/>` +
    `<path d="M 90 120 q 30 -30 60 -10 q 20 20 0 40 q -30 20 -50 0 Z M 180 180 q 40 -20 70 10 q 10 40 -30 60 q -40 0 -40 -30 Z M 120 230 q 20 -10 30 10 q -10 20 -30 10 Z" fill="url(#globe)"/>` +
    `<circle cx="170" cy="170" r="106" fill="url(#lens)"/></g>` +
    `<path d="M 105 110 Q 130 80 170 76" stroke="#ffffff" stroke-width="12" fill="none" stroke-linecap="round" opacity="0.8"/></g>` +
    star(330, 70, 26, '#facc15') + star(360, 150, 14, '#f9a8d4') + star(60, 340, 18, '#facc15');
  return svgDoc(s, s, body, defs);
}

// A card shows a cover at most ~500 px wide (three to a row) and the setup screen at 250 px, so
// covers are drawn on a 960 x 540 plane but rendered at 640 x 360: under half the pixels for the
// web view to decode at start-up, the same picture.
const COVER_PIXELS = { width: 640, height: 360 };
// The covers' 1x renders: a pack card's cover is drawn at most ~385 px wide in a grid of two or three
// columns (Home, the Library, the studio library); a 1x screen takes these, a 2x screen or a
// one-column grid the full ones (srcset with widths, assets/js/shell/home.js).
const COVER_PIXELS_1X = { width: 400, height: 225 };

// A 16:9 cover: gradient ground, some art, and a title band.
function cover(bg, art, title, subtitle, opts = {}) {
  const w = 960, h = 540;
  const defs = linear('cbg', bg, 0, 0, 1, 1) + shadowFilter('sh', 10, 10, 0.35) + (opts.defs || '');
  const titleSize = opts.titleSize || 72;
  const body = `<rect width="${w}" height="${h}" fill="url(#cbg)"/>` + art +
    `<rect x="0" y="${h - 150}" width="${w}" height="150" fill="#0f172a" opacity="0.55"/>` +
    text(48, h - 72, title, titleSize, '#ffffff', { anchor: 'start' }) +
    (subtitle ? text(50, h - 28, subtitle, 28, opts.accent || BRAND.yellow, { anchor: 'start', extra: 'letter-spacing="3"' }) : '');
  return svgDoc(w, h, body, defs);
}

function noteGlyph(x, y, s, fill) {
  return `<g transform="translate(${x} ${y}) scale(${s})" fill="${fill}"><ellipse cx="0" cy="0" rx="22" ry="16" transform="rotate(-20)"/>` +
    `<rect x="16" y="-110" width="8" height="110"/><path d="M 24 -110 Q 60 -90 50 -50 Q 44 -80 24 -80 Z"/></g>`;
}

function coverMusicRewind() {
  const defs = linear('vinyl', [[0, '#111827'], [1, '#374151']]);
  const art = `<g filter="url(#sh)"><circle cx="680" cy="210" r="170" fill="url(#vinyl)"/>` +
    [150, 125, 100, 80].map((r) => `<circle cx="680" cy="210" r="${r}" fill="none" stroke="#4b5563" stroke-width="2"/>`).join('') +
    `<circle cx="680" cy="210" r="52" fill="#f472b6"/><circle cx="680" cy="210" r="8" fill="#111827"/></g>` +
    `<g fill="#ffffff" opacity="0.9"><polygon points="150,200 230,140 230,260"/><polygon points="240,200 320,140 320,260"/></g>` +
    noteGlyph(420, 250, 1, '#fde047') + noteGlyph(500, 170, 0.7, '#67e8f9');
  return cover([[0, '#7c3aed'], [1, '#db2777']], art, 'Music Rewind', 'HITS • TUNES • CLASSICS', { defs });
}

function coverPopCulture() {
  const rnd = seeded(5);
  const art = confetti(rnd, 40, 960, 380, ['#fde047', '#ffffff', '#67e8f9']) +
    `<g filter="url(#sh)" transform="rotate(-8 260 200)"><rect x="140" y="150" width="240" height="150" rx="10" fill="#111827"/>` +
    `<rect x="140" y="110" width="240" height="40" fill="#f8fafc"/>` +
    [0, 1, 2, 3, 4].map((i) => `<polygon points="${150 + i * 48},110 ${174 + i * 48},110 ${158 + i * 48},150 ${134 + i * 48},150" fill="#111827"/>`).join('') + `</g>` +
    `<g filter="url(#sh)"><path d="M 560 140 L 700 140 L 680 330 L 580 330 Z" fill="#ef4444"/>` +
    [0, 1, 2].map((i) => `<rect x="${585 + i * 38}" y="140" width="18" height="190" fill="#ffffff" opacity="0.85"/>`).join('') +
    [[575, 130], [605, 115], [640, 122], [675, 128], [595, 100], [655, 100], [625, 92]].map(([x, y]) => `<circle cx="${x}" cy="${y}" r="22" fill="#fef3c7"/>`).join('') + `</g>` +
    star(820, 120, 60, '#facc15') + star(450, 70, 26, '#ffffff');
  return cover([[0, '#0ea5e9'], [1, '#6366f1']], art, 'Pop Culture', 'FILM • TV • CELEBRITY');
}

function coverScienceNature() {
  const art = `<g filter="url(#sh)" transform="translate(250 200)" fill="none" stroke="#e0f2fe" stroke-width="8">` +
    `<ellipse rx="130" ry="46"/><ellipse rx="130" ry="46" transform="rotate(60)"/><ellipse rx="130" ry="46" transform="rotate(-60)"/></g>` +
    `<circle cx="250" cy="200" r="24" fill="#facc15"/>` +
    `<g filter="url(#sh)"><path d="M 640 330 C 560 250 600 110 780 80 C 800 240 740 330 640 330 Z" fill="#4ade80"/>` +
    `<path d="M 640 330 C 680 250 720 170 770 100" stroke="#166534" stroke-width="8" fill="none"/></g>` +
    star(480, 90, 22, '#ffffff');
  return cover([[0, '#0f766e'], [1, '#1d4ed8']], art, 'Science & Nature', 'ATOMS • ANIMALS • PLANETS');
}

function pintGlass(x, y, s) {
  return `<g transform="translate(${x} ${y}) scale(${s})" filter="url(#sh)">` +
    `<path d="M -70 -120 L 70 -120 L 56 120 L -56 120 Z" fill="#f59e0b"/>` +
    `<path d="M -76 -150 Q -60 -185 -20 -165 Q 10 -195 40 -168 Q 80 -180 78 -140 L 72 -118 L -72 -118 Z" fill="#fffbeb"/>` +
    `<path d="M -50 -100 L -42 100" stroke="#ffffff" stroke-width="10" opacity="0.35" stroke-linecap="round"/></g>`;
}

function coverPubTrivia() {
  const art = `<rect x="100" y="60" width="420" height="270" rx="14" fill="#14532d" stroke="#92400e" stroke-width="18" filter="url(#sh)"/>` +
    text(310, 170, 'QUIZ', 84, '#f8fafc', { extra: 'opacity="0.9"' }) + text(310, 260, 'TONIGHT', 56, '#fde047', { extra: 'opacity="0.9"' }) +
    pintGlass(700, 230, 1) + text(850, 200, '?', 120, '#fde047');
  return cover([[0, '#78350f'], [1, '#1c1917']], art, 'Pub Trivia', 'GENERAL KNOWLEDGE NIGHT');
}

// Covers of the three built-in packs.
function coverShowcase() {
  const m = markGroup(90, 70, 220, 'sc');
  const art = `<g filter="url(#sh)">${m.body}</g>` +
    `<g filter="url(#sh)"><rect x="420" y="80" width="200" height="150" rx="10" fill="#ffffff"/><rect x="436" y="96" width="168" height="118" fill="#38bdf8"/>` +
    `<polygon points="436,214 500,140 550,190 574,166 604,214" fill="#16a34a"/><circle cx="570" cy="125" r="16" fill="#facc15"/></g>` +
    noteGlyph(710, 260, 1.2, '#fde047') + noteGlyph(800, 200, 0.8, '#f9a8d4') + star(860, 80, 30, '#ffffff');
  return cover([[0, '#4338ca'], [1, '#9333ea']], art, 'Noggintrix Showcase', 'TEXT • PICTURES • MUSIC • MULTIPLE CHOICE', { defs: m.defs, titleSize: 66 });
}

function coverClassicPub() {
  const art = `<rect x="80" y="50" width="470" height="290" rx="14" fill="#1f3d2b" stroke="#7c2d12" stroke-width="18" filter="url(#sh)"/>` +
    [['ROUND 1 ..... GENERAL', 110], ['ROUND 2 ..... HISTORY', 160], ['ROUND 3 ..... GEOGRAPHY', 210], ['ROUND 4 ..... SPORT & FILM', 260], ['ROUND 5 ..... FOOD & SCIENCE', 310]]
      .map(([t, y]) => text(112, y, t, 26, '#f1f5f9', { anchor: 'start', extra: 'opacity="0.88"' })).join('') +
    pintGlass(720, 240, 1.05) + star(860, 90, 26, '#fde047');
  return cover([[0, '#7c2d12'], [1, '#1c1917']], art, 'Classic Pub Trivia', 'FIVE ROUNDS OF PUB-QUIZ FAVOURITES', { titleSize: 68 });
}

function coverFamilyFun() {
  const rnd = seeded(21);
  const balloon = (x, y, c) => `<g filter="url(#sh)"><path d="M ${x} ${y + 70} q -10 50 8 110" stroke="#e2e8f0" stroke-width="3" fill="none"/>` +
    `<ellipse cx="${x}" cy="${y}" rx="52" ry="64" fill="${c}"/><polygon points="${x - 8},${y + 66} ${x + 8},${y + 66} ${x},${y + 56}" fill="${c}"/>` +
    `<ellipse cx="${x - 18}" cy="${y - 24}" rx="12" ry="18" fill="#ffffff" opacity="0.45"/></g>`;
  const art = confetti(rnd, 60, 960, 380, ['#fde047', '#f472b6', '#4ade80', '#38bdf8', '#ffffff']) +
    balloon(160, 150, '#f43f5e') + balloon(280, 110, '#facc15') + balloon(400, 160, '#22c55e') +
    star(640, 170, 90, '#fde047', 'stroke="#ffffff" stroke-width="6" stroke-linejoin="round"') + star(820, 110, 44, '#f9a8d4') + star(800, 280, 30, '#67e8f9');
  return cover([[0, '#ec4899'], [0.5, '#8b5cf6'], [1, '#06b6d4']], art, 'Family Fun Quiz', 'FOR ALL AGES', { accent: '#fde047' });
}

// Application pictures below web/assets/, by file name.
const APP_PICTURES = {
  'logo-dark.png': logoDark,
  'logo.png': logoLight,
  'noggy_mascot.png': mascot,
  'hero_3d_illustration.png': hero,
  'bookshelf_3d.png': bookshelf,
  'magnifier_3d.png': magnifier,
  'cover_music_rewind.png': coverMusicRewind,
  'cover_pop_culture.png': coverPopCulture,
  'cover_pub_trivia.png': coverPubTrivia,
  'cover_science_nature.png': coverScienceNature,
};

// Home draws these at under 0.6 of their size at any window size (the hero's cover fit at up
// to 0.56, the tiles 0.38, the mascot 0.42, the logo at most 72 px high in the top bar): a 1x
// screen takes these smaller renders of the same drawing (srcset), a 2x screen the full ones
// above. Same aspect ratios as the full ones. The keyword covers' 1x renders follow the covers'
// own rule (COVER_PIXELS_1X).
const ONE_X_PICTURES = {
  'logo-dark@1x.png': { draw: logoDark, width: 290, height: 88 },
  'noggy_mascot@1x.png': { draw: mascot, width: 150, height: 170 },
  'hero_3d_illustration@1x.png': { draw: hero, width: 480, height: 336 },
  'bookshelf_3d@1x.png': { draw: bookshelf, width: 200, height: 200 },
  'magnifier_3d@1x.png': { draw: magnifier, width: 200, height: 200 },
  'cover_music_rewind@1x.png': { draw: coverMusicRewind, ...COVER_PIXELS_1X },
  'cover_pop_culture@1x.png': { draw: coverPopCulture, ...COVER_PIXELS_1X },
  'cover_pub_trivia@1x.png': { draw: coverPubTrivia, ...COVER_PIXELS_1X },
  'cover_science_nature@1x.png': { draw: coverScienceNature, ...COVER_PIXELS_1X },
};

const PACK_COVERS = {
  'noggintrix-showcase': coverShowcase,
  'classic-pub-trivia': coverClassicPub,
  'family-fun': coverFamilyFun,
};

module.exports = { APP_PICTURES, ONE_X_PICTURES, PACK_COVERS, COVER_PIXELS, COVER_PIXELS_1X, appIcon };
