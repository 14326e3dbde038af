#!/usr/bin/env node
'use strict';
// with-pack-service.js [stand-in options] -- COMMAND [ARGS...]
// Starts the stand-in, runs COMMAND under trust-authority with NX_PACK_SERVICE_URL,
// NX_PACK_SERVICE_PLAIN_URL, NX_PACK_SERVICE_UNTRUSTED_URL and NX_PACK_SERVICE_CA set, stops the stand-in and exits with
// COMMAND's status.

const { spawn } = require('node:child_process');
const path = require('node:path');
const { startPackService } = require('./start');

async function main() {
  const argv = process.argv.slice(2);
  const split = argv.indexOf('--');
  if (split < 0 || split === argv.length - 1) {
    process.stderr.write('usage: with-pack-service.js [stand-in options] -- COMMAND [ARGS...]\n');
    process.exit(2);
  }
  const service = await startPackService(argv.slice(0, split));
  const command = argv.slice(split + 1);
  const env = {
    ...process.env,
    NX_PACK_SERVICE_URL: service.url,
    NX_PACK_SERVICE_PLAIN_URL: service.plainUrl,
    NX_PACK_SERVICE_UNTRUSTED_URL: service.untrustedUrl || '',
    NX_PACK_SERVICE_CA: service.caFile || '',
  };
  const [program, ...args] = service.caFile
    ? [path.join(__dirname, 'trust-authority'), service.caFile, '--', ...command]
    : command;
  const child = spawn(program, args, { env, stdio: 'inherit' });
  const forward = (signal) => child.kill(signal);
  process.on('SIGINT', forward);
  process.on('SIGTERM', forward);
  child.on('exit', async (code, signal) => {
    await service.stop();
    process.exit(code === null ? 128 + (signal === 'SIGKILL' ? 9 : 15) : code);
  });
}

main().catch((e) => {
  process.stderr.write(`with-pack-service: ${e.message}\n`);
  process.exit(1);
});
