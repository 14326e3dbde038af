// Turns SVG text into PNG bytes with Debian's rsvg-convert. The same librsvg and the
// same DejaVu fonts give the same bytes on every run, which the determinism test relies on.
'use strict';
const { spawnSync } = require('node:child_process');

const RSVG = 'rsvg-convert';

function renderPng(svgText, width, height) {
  const args = ['--format=png'];
  if (width) args.push(`--width=${width}`);
  if (height) args.push(`--height=${height}`);
  const run = spawnSync(RSVG, args, { input: svgText, maxBuffer: 64 * 1024 * 1024 });
  if (run.error) {
    throw new Error(`Cannot run ${RSVG} (install the Debian package librsvg2-bin): ${run.error.message}`);
  }
  if (run.status !== 0) throw new Error(`${RSVG} failed: ${run.stderr.toString()}`);
  return run.stdout;
}

module.exports = { renderPng };
