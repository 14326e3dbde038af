// Synthesises the audio clips: notes with a few instrument-like voices, mixed into a mono
// 16-bit WAV. Everything is plain arithmetic on sample indices, so the bytes never vary.
'use strict';

const SAMPLE_RATE = 22050;

const NOTE_INDEX = { C: 0, D: 2, E: 4, F: 5, G: 7, A: 9, B: 11 };

// "C#4" -> frequency in Hz (A4 = 440).
function noteFrequency(name) {
  const m = /^([A-G])([#b]?)(-?\d)$/.exec(name);
  if (!m) throw new Error(`Bad note name: ${name}`);
  let semis = NOTE_INDEX[m[1]] + (m[2] === '#' ? 1 : m[2] === 'b' ? -1 : 0);
  const midi = (Number(m[3]) + 1) * 12 + semis;
  return 440 * Math.pow(2, (midi - 69) / 12);
}

// Each voice maps (frequency, time since note start, note length) to one sample in -1..1.
const VOICES = {
  // Soft sine tone with a short fade in and out: beeps and test tones.
  beep(f, t, len) {
    return Math.sin(2 * Math.PI * f * t) * edge(t, len, 0.01, 0.02);
  },
  // Piano-like: a few harmonics that fade quickly after the strike.
  piano(f, t, len) {
    const decay = Math.exp(-3.2 * t);
    let v = 0;
    const amps = [1, 0.5, 0.28, 0.12, 0.06];
    for (let h = 0; h < amps.length; h++) v += amps[h] * Math.exp(-h * 1.5 * t) * Math.sin(2 * Math.PI * f * (h + 1) * t);
    return 0.55 * v * decay * edge(t, len, 0.004, 0.04);
  },
  // Bowed strings: bright harmonic stack with a gentle vibrato and swell.
  strings(f, t, len) {
    const vib = 1 + 0.004 * Math.sin(2 * Math.PI * 5.5 * t);
    let v = 0;
    for (let h = 1; h <= 8; h++) v += Math.sin(2 * Math.PI * f * vib * h * t) / h;
    return 0.42 * v * edge(t, len, 0.03, 0.06);
  },
  // Plucked strings (pizzicato): short, bright, fast decay.
  pluck(f, t, len) {
    let v = 0;
    for (let h = 1; h <= 6; h++) v += Math.sin(2 * Math.PI * f * h * t) * Math.exp(-t * (6 + 4 * h)) / h;
    return 0.8 * v * edge(t, len, 0.002, 0.03);
  },
  // Flute-like: nearly pure tone with a breath of second harmonic and vibrato.
  flute(f, t, len) {
    const vib = 1 + 0.003 * Math.sin(2 * Math.PI * 5 * t);
    const v = Math.sin(2 * Math.PI * f * vib * t) + 0.18 * Math.sin(4 * Math.PI * f * vib * t);
    return 0.7 * v * edge(t, len, 0.04, 0.05);
  },
  // Bell: inharmonic partials with a long ring, as a clock or hand bell.
  bell(f, t, len) {
    const partials = [[0.5, 0.5, 1.2], [1, 1, 1.6], [1.19, 0.5, 2.2], [1.56, 0.35, 2.8], [2, 0.45, 3.2], [2.74, 0.25, 4], [3.76, 0.15, 5]];
    let v = 0;
    for (const [ratio, amp, damp] of partials) v += amp * Math.exp(-damp * t) * Math.sin(2 * Math.PI * f * ratio * t);
    return 0.4 * v * edge(t, len, 0.002, 0.08);
  },
  // Music-box chime for children's tunes.
  chime(f, t, len) {
    const v = Math.sin(2 * Math.PI * f * t) + 0.3 * Math.sin(2 * Math.PI * f * 3 * t) * Math.exp(-4 * t);
    return 0.7 * v * Math.exp(-2.5 * t) * edge(t, len, 0.003, 0.05);
  },
};

function edge(t, len, attack, release) {
  if (t < attack) return t / attack;
  if (t > len - release) return Math.max(0, (len - t) / release);
  return 1;
}

// events: [{ at: seconds, note: 'E4' | frequency, len: seconds, voice, gain }]
function mix(events, tailSeconds = 0.6) {
  const end = events.reduce((m, e) => Math.max(m, e.at + e.len), 0) + tailSeconds;
  const total = Math.ceil(end * SAMPLE_RATE);
  const buf = new Float64Array(total);
  for (const e of events) {
    const f = typeof e.note === 'number' ? e.note : noteFrequency(e.note);
    const voice = VOICES[e.voice];
    if (!voice) throw new Error(`Unknown voice: ${e.voice}`);
    const start = Math.round(e.at * SAMPLE_RATE);
    const count = Math.round(e.len * SAMPLE_RATE);
    const gain = e.gain == null ? 1 : e.gain;
    for (let i = 0; i < count && start + i < total; i++) buf[start + i] += gain * voice(f, i / SAMPLE_RATE, e.len);
  }
  return buf;
}

// A melody as [note, beats] pairs ('-' rests) played one after another.
function melody(notes, { beat, voice, gain = 1, legato = 0.92, start = 0.15 }) {
  const events = [];
  let at = start;
  for (const [note, beats] of notes) {
    const len = beats * beat;
    if (note !== '-') for (const n of String(note).split('+')) events.push({ at, note: n, len: len * legato, voice, gain });
    at += len;
  }
  return events;
}

function toWav(samples, peak = 0.85) {
  let max = 0;
  for (const s of samples) max = Math.max(max, Math.abs(s));
  const scale = max > 0 ? (peak * 32767) / max : 0;
  const dataBytes = samples.length * 2;
  const out = Buffer.alloc(44 + dataBytes);
  out.write('RIFF', 0, 'ascii');
  out.writeUInt32LE(36 + dataBytes, 4);
  out.write('WAVE', 8, 'ascii');
  out.write('fmt ', 12, 'ascii');
  out.writeUInt32LE(16, 16);
  out.writeUInt16LE(1, 20); // PCM
  out.writeUInt16LE(1, 22); // mono
  out.writeUInt32LE(SAMPLE_RATE, 24);
  out.writeUInt32LE(SAMPLE_RATE * 2, 28);
  out.writeUInt16LE(2, 32);
  out.writeUInt16LE(16, 34);
  out.write('data', 36, 'ascii');
  out.writeUInt32LE(dataBytes, 40);
  for (let i = 0; i < samples.length; i++) {
    const v = Math.max(-32768, Math.min(32767, Math.round(samples[i] * scale)));
    out.writeInt16LE(v, 44 + i * 2);
  }
  return out;
}

module.exports = { SAMPLE_RATE, noteFrequency, mix, melody, toWav };
