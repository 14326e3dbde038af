// Shared readers for the built-in pack tests: the generated data script run in a vm
// context, PNG/WAV header readers, a ZIP central-directory reader and the presenter's
// category icon keywords.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const ROOT = path.resolve(__dirname, '..', '..');
const WEB = path.join(ROOT, 'web');
const DATA_SCRIPT = path.join(WEB, 'assets', 'packs', 'official-packs.generated.js');

// Runs the data script the way the page does: after a script that created the table.
function loadBundledPacks(scriptPath = DATA_SCRIPT) {
  const context = vm.createContext({});
  vm.runInContext('var BUNDLED_PACKS = { default: null, music: null, abc: null };', context);
  vm.runInContext(fs.readFileSync(scriptPath, 'utf8'), context, { filename: scriptPath });
  return JSON.parse(JSON.stringify(context.BUNDLED_PACKS));
}

function pngSize(bytes) {
  const sig = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (!bytes.subarray(0, 8).equals(sig) || bytes.toString('ascii', 12, 16) !== 'IHDR') return null;
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

function wavFormat(bytes) {
  if (bytes.toString('ascii', 0, 4) !== 'RIFF' || bytes.toString('ascii', 8, 12) !== 'WAVE') return null;
  return {
    pcm: bytes.readUInt16LE(20) === 1,
    channels: bytes.readUInt16LE(22),
    sampleRate: bytes.readUInt32LE(24),
    bits: bytes.readUInt16LE(34),
    seconds: bytes.readUInt32LE(40) / bytes.readUInt32LE(28),
  };
}

// Central directory of a ZIP archive: [{ name, method, flags }] in archive order.
function zipEntries(bytes) {
  let eocd = bytes.length - 22;
  while (eocd >= 0 && bytes.readUInt32LE(eocd) !== 0x06054b50) eocd--;
  if (eocd < 0) throw new Error('No end of central directory');
  const count = bytes.readUInt16LE(eocd + 10);
  let pos = bytes.readUInt32LE(eocd + 16);
  const out = [];
  for (let i = 0; i < count; i++) {
    if (bytes.readUInt32LE(pos) !== 0x02014b50) throw new Error('Bad central directory entry');
    const nameLen = bytes.readUInt16LE(pos + 28);
    out.push({ flags: bytes.readUInt16LE(pos + 8), method: bytes.readUInt16LE(pos + 10), name: bytes.toString('utf8', pos + 46, pos + 46 + nameLen) });
    pos += 46 + nameLen + bytes.readUInt16LE(pos + 30) + bytes.readUInt16LE(pos + 32);
  }
  return out;
}

// The presenter's own category badge rule, so the packs are checked against what the room sees.
function categoryIcon(category) {
  if (!categoryIcon.rule) {
    const context = vm.createContext({});
    vm.runInContext(fs.readFileSync(path.join(WEB, 'assets/js/presenter/media-labels.js'), 'utf8'), context);
    categoryIcon.rule = vm.runInContext('getCategoryIcon', context);
  }
  return categoryIcon.rule(category);
}

module.exports = { ROOT, WEB, DATA_SCRIPT, loadBundledPacks, pngSize, wavFormat, zipEntries, categoryIcon };
