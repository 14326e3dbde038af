// Listens to a synthesised clip the way a team would: loudness envelope, strike onsets,
// Morse symbols and the pitch of a stretch of sound.
'use strict';

const WINDOW = 256;

function samples(wav) {
  const rate = wav.readUInt32LE(24);
  const count = wav.readUInt32LE(40) / 2;
  const out = new Float64Array(count);
  for (let i = 0; i < count; i++) out[i] = wav.readInt16LE(44 + i * 2) / 32768;
  return { rate, data: out };
}

function envelope({ data }) {
  const env = [];
  for (let i = 0; i + WINDOW <= data.length; i += WINDOW) {
    let s = 0;
    for (let j = i; j < i + WINDOW; j++) s += data[j] * data[j];
    env.push(Math.sqrt(s / WINDOW));
  }
  return env;
}

// Sudden rises in loudness, at least minGap seconds apart.
function countStrikes(wav, minGap = 0.3) {
  const clip = samples(wav);
  const env = envelope(clip);
  const peak = Math.max(...env);
  const gapWindows = Math.round((minGap * clip.rate) / WINDOW);
  let count = 0, last = -Infinity;
  for (let i = 3; i < env.length; i++) {
    if (env[i] > 0.2 * peak && env[i] > 1.6 * env[i - 3] && i - last > gapWindows) {
      count++;
      last = i;
    }
  }
  return count;
}

const MORSE = { '...': 'S', '---': 'O', '.-': 'A', '-...': 'B' };

function decodeMorse(wav) {
  const env = envelope(samples(wav));
  const peak = Math.max(...env);
  const runs = [];
  for (const v of env) {
    const on = v > 0.3 * peak;
    if (runs.length && runs[runs.length - 1].on === on) runs[runs.length - 1].len++;
    else runs.push({ on, len: 1 });
  }
  while (runs.length && !runs[0].on) runs.shift();
  const unit = Math.min(...runs.filter((r) => r.on).map((r) => r.len));
  let text = '', letter = '';
  for (const r of runs) {
    if (r.on) letter += r.len < 2 * unit ? '.' : '-';
    else if (r.len > 2 * unit) {
      text += MORSE[letter] || '?';
      letter = '';
      if (r.len > 5 * unit) text += ' ';
    }
  }
  return (text + (MORSE[letter] || '')).trim();
}

// Rough pitch (Hz) of the stretch [from, to) seconds by counting upward zero crossings.
function pitchAt(wav, from, to) {
  const { rate, data } = samples(wav);
  const a = Math.round(from * rate), b = Math.round(to * rate);
  let crossings = 0;
  for (let i = a + 1; i < b; i++) if (data[i - 1] < 0 && data[i] >= 0) crossings++;
  return crossings / (to - from);
}

module.exports = { countStrikes, decodeMorse, pitchAt };
