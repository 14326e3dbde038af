// The audio clips of the built-in packs. Every tune here is long out of copyright
// (classical themes and traditional songs) and is played by our own synthesiser.
'use strict';
const { mix, melody, toWav } = require('../lib/audio');

function strikes(count, { note, gap, voice }) {
  const events = [];
  for (let i = 0; i < count; i++) events.push({ at: 0.2 + i * gap, note, len: gap * 0.98, voice });
  return events;
}

// International Morse timing: dot = 1 unit, dash = 3, gaps 1 / 3 / 7 units.
function morse(code, unit, tone) {
  const events = [];
  let at = 0.2;
  for (const word of code.split(' / ')) {
    for (const letter of word.split(' ')) {
      for (const sym of letter) {
        const len = sym === '.' ? unit : unit * 3;
        events.push({ at, note: tone, len, voice: 'beep' });
        at += len + unit;
      }
      at += unit * 2;
    }
    at += unit * 4;
  }
  return events;
}

const CLIPS = {
  // Beethoven, Symphony No. 5: the opening motif twice (second a step lower), with fermatas.
  'beethoven-fifth': () => mix([
    ...melody([['-', 0.5], ['G4+G3', 0.5], ['G4+G3', 0.5], ['G4+G3', 0.5], ['Eb4+Eb3', 4], ['-', 0.5],
      ['F4+F3', 0.5], ['F4+F3', 0.5], ['F4+F3', 0.5], ['D4+D3', 5]], { beat: 0.26, voice: 'strings', legato: 0.9 }),
  ]),
  // Grieg, In the Hall of the Mountain King: the opening phrase twice, pizzicato.
  'mountain-king': () => {
    const phrase = [['B3', 1], ['C#4', 1], ['D4', 1], ['E4', 1], ['F#4', 1], ['D4', 1], ['F#4', 2],
      ['E#4', 1], ['C#4', 1], ['E#4', 2], ['E4', 1], ['C4', 1], ['E4', 2],
      ['B3', 1], ['C#4', 1], ['D4', 1], ['E4', 1], ['F#4', 1], ['D4', 1], ['F#4', 1], ['B4', 1],
      ['A4', 1], ['F#4', 1], ['D4', 1], ['F#4', 1], ['A4', 4]];
    return mix(melody(phrase, { beat: 0.22, voice: 'pluck', legato: 0.95 }));
  },
  // S-O-S, sent twice.
  'morse-sos': () => mix(morse('... --- ... / ... --- ...', 0.11, 660)),
  // Traditional French melody "Ah! vous dirai-je, maman" (Twinkle Twinkle / Alphabet Song / Baa Baa).
  'twinkle-melody': () => mix(melody([
    ['C4', 1], ['C4', 1], ['G4', 1], ['G4', 1], ['A4', 1], ['A4', 1], ['G4', 2],
    ['F4', 1], ['F4', 1], ['E4', 1], ['E4', 1], ['D4', 1], ['D4', 1], ['C4', 2]],
    { beat: 0.42, voice: 'piano' })),
  // Mozart, Eine kleine Nachtmusik (K. 525), the opening bars.
  'mozart-serenade': () => mix(melody([
    ['G4+G3', 1], ['-', 0.5], ['D4', 0.5], ['G4+G3', 1], ['-', 0.5], ['D4', 0.5],
    ['G4', 0.5], ['D4', 0.5], ['G4', 0.5], ['B4', 0.5], ['D5', 1], ['-', 1],
    ['C5', 1], ['-', 0.5], ['A4', 0.5], ['C5', 1], ['-', 0.5], ['A4', 0.5],
    ['C5', 0.5], ['A4', 0.5], ['F#4', 0.5], ['A4', 0.5], ['D4', 1.5]],
    { beat: 0.34, voice: 'strings', legato: 0.8 })),
  // A tower clock striking nine.
  'clock-nine': () => mix(strikes(9, { note: 'G3', gap: 0.95, voice: 'bell' }), 1.4),
  // A hand bell rung four times.
  'bell-four': () => mix(strikes(4, { note: 'E5', gap: 0.9, voice: 'bell' }), 1.2),
  // A C major scale going down, one octave.
  'scale-down': () => mix(melody([['C5', 1], ['B4', 1], ['A4', 1], ['G4', 1], ['F4', 1], ['E4', 1], ['D4', 1], ['C4', 2]],
    { beat: 0.38, voice: 'flute' })),
  // Traditional: Mary Had a Little Lamb.
  'mary-lamb': () => mix(melody([
    ['E4', 1], ['D4', 1], ['C4', 1], ['D4', 1], ['E4', 1], ['E4', 1], ['E4', 2],
    ['D4', 1], ['D4', 1], ['D4', 2], ['E4', 1], ['G4', 1], ['G4', 2],
    ['E4', 1], ['D4', 1], ['C4', 1], ['D4', 1], ['E4', 1], ['E4', 1], ['E4', 1], ['E4', 1],
    ['D4', 1], ['D4', 1], ['E4', 1], ['D4', 1], ['C4', 4]],
    { beat: 0.3, voice: 'chime' })),
  // Pierpont, Jingle Bells (1857): the chorus.
  'jingle-bells': () => mix(melody([
    ['E4', 1], ['E4', 1], ['E4', 2], ['E4', 1], ['E4', 1], ['E4', 2],
    ['E4', 1], ['G4', 1], ['C4', 1.5], ['D4', 0.5], ['E4', 4],
    ['F4', 1], ['F4', 1], ['F4', 1.5], ['F4', 0.5], ['F4', 1], ['E4', 1], ['E4', 1], ['E4', 0.5], ['E4', 0.5],
    ['E4', 1], ['D4', 1], ['D4', 1], ['E4', 1], ['D4', 2], ['G4', 2]],
    { beat: 0.27, voice: 'chime' })),
};

function renderClip(key) {
  const make = CLIPS[key];
  if (!make) throw new Error(`Unknown clip: ${key}`);
  return toWav(make());
}

module.exports = { renderClip, CLIP_KEYS: Object.keys(CLIPS) };
