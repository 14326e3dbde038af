#!/usr/bin/env node
'use strict';
// A local stand-in of the pack service: the catalogue, the covers, the pack downloads and the
// release notice, over HTTPS with a certificate authority made for this run (or plain HTTP
// with --http). Listens on 127.0.0.1 only. See README.md beside this file.

const fs = require('node:fs');
const http = require('node:http');
const https = require('node:https');
const os = require('node:os');
const path = require('node:path');
const { makeStrangerCertificate, makeTestAuthority } = require('./authority');
const { buildPackages } = require('./packages');
const { FAULTS, createHandler, isKnownFault, resetFaults } = require('./routes');

const HOST = '127.0.0.1';

const USAGE = `usage: node tools/pack-service/server.js [options]
  --port N                  port of the main listener (default: any free port)
  --http                    serve plain HTTP only, with no certificate at all
  --state-dir DIR           where the run's certificates go (default: a temporary folder,
                            removed at exit)
  --fault ROUTE=NAME        start with a fault switched on (repeatable); ROUTE is download,
                            catalogue, release or cover
  --big-pack-mib N          also publish "big-pack", a package of about N MiB
  --latest-version V        the release the notice route announces (default 1.1.0)
  --web-domain D            host of the release's download page (default noggintrix.app)
  --marketplace-domain D    host of the records' etsyUrl (default etsy.com)
  --slow-ms N               delay of the "slow" catalogue fault (default 9000)
  --slow-step-ms N          pause between the 8 parts of a "slow" download (default 150)
  --exit-with-stdin         stop when standard input closes (for a test that starts it)
`;

function parseArgs(argv) {
  const options = {
    port: 0, http: false, stateDir: null, faults: {}, bigPackMiB: 0, latestVersion: '1.1.0',
    webDomain: 'noggintrix.app', marketplaceDomain: 'etsy.com', slowMs: 9000, slowStepMs: 150, exitWithStdin: false,
  };
  const value = (i) => {
    if (i >= argv.length) throw new Error(`${argv[i - 1]} needs a value`);
    return argv[i];
  };
  const number = (text, name) => {
    const n = Number(text);
    if (!Number.isFinite(n) || n < 0) throw new Error(`${name} needs a number, not ${text}`);
    return n;
  };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    switch (arg) {
      case '--port': options.port = number(value(++i), arg); break;
      case '--http': options.http = true; break;
      case '--state-dir': options.stateDir = path.resolve(value(++i)); break;
      case '--fault': {
        const [route, name] = value(++i).split('=');
        if (!isKnownFault(route, name)) throw new Error(`unknown fault ${argv[i]}`);
        options.faults[route] = name;
        break;
      }
      case '--big-pack-mib': options.bigPackMiB = number(value(++i), arg); break;
      case '--latest-version': options.latestVersion = value(++i); break;
      case '--web-domain': options.webDomain = value(++i); break;
      case '--marketplace-domain': options.marketplaceDomain = value(++i); break;
      case '--slow-ms': options.slowMs = number(value(++i), arg); break;
      case '--slow-step-ms': options.slowStepMs = number(value(++i), arg); break;
      case '--exit-with-stdin': options.exitWithStdin = true; break;
      case '--help': case '-h': process.stdout.write(USAGE); process.exit(0); break;
      default: throw new Error(`unknown option ${arg}`);
    }
  }
  return options;
}

function listen(server, port) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, HOST, () => resolve(server.address().port));
  });
}

async function main() {
  let options;
  try {
    options = parseArgs(process.argv.slice(2));
  } catch (e) {
    process.stderr.write(`${e.message}\n${USAGE}`);
    process.exit(2);
  }
  const ownStateDir = !options.stateDir;
  const stateDir = options.stateDir || fs.mkdtempSync(path.join(os.tmpdir(), 'nx-pack-service-'));
  fs.mkdirSync(stateDir, { recursive: true });

  const state = {
    options,
    packages: buildPackages({ bigPackMiB: options.bigPackMiB }),
    faults: {},
    log: [],
    stalled: new Set(),
    openCovers: new Set(),
    hugeCover: null,
    timers: new Set(),
    origin: '',
    plainOrigin: '',
    untrustedOrigin: null,
  };
  resetFaults(state);
  Object.assign(state.faults, options.faults);

  const servers = [];
  let caFile = null;
  if (options.http) {
    const main = http.createServer(createHandler(state, 'plain'));
    servers.push(main);
    state.origin = `http://${HOST}:${await listen(main, options.port)}`;
    state.plainOrigin = state.origin;
  } else {
    const authority = makeTestAuthority(stateDir);
    caFile = authority.caFile;
    const main = https.createServer({
      cert: fs.readFileSync(authority.certFile), key: fs.readFileSync(authority.keyFile),
    }, createHandler(state, 'tls'));
    // A second, plain listener: the target of the downgrade redirect, which a client must refuse.
    const plain = http.createServer(createHandler(state, 'plain'));
    // A third, with a certificate nobody vouches for: a client that accepts it does not verify.
    const stranger = makeStrangerCertificate(stateDir);
    const untrusted = https.createServer({
      cert: fs.readFileSync(stranger.certFile), key: fs.readFileSync(stranger.keyFile),
    }, createHandler(state, 'untrusted'));
    servers.push(main, plain, untrusted);
    state.origin = `https://${HOST}:${await listen(main, options.port)}`;
    state.plainOrigin = `http://${HOST}:${await listen(plain, 0)}`;
    state.untrustedOrigin = `https://${HOST}:${await listen(untrusted, 0)}`;
  }

  const shutdown = () => {
    for (const t of state.timers) clearTimeout(t);
    for (const s of servers) {
      s.close();
      s.closeAllConnections();
    }
    if (ownStateDir) fs.rmSync(stateDir, { recursive: true, force: true });
    process.exit(0);
  };
  process.on('SIGTERM', shutdown);
  process.on('SIGINT', shutdown);
  // A test that starts the stand-in keeps its stdin open; when the test dies, so does this.
  if (options.exitWithStdin) {
    process.stdin.resume();
    process.stdin.on('end', shutdown);
  }

  const ready = {
    url: state.origin,
    plainUrl: state.plainOrigin,
    untrustedUrl: state.untrustedOrigin,
    controlUrl: `${state.origin}/control`,
    caFile,
    stateDir,
    pid: process.pid,
    packs: [...state.packages.values()].map((p) => p.pack.packId),
    faults: FAULTS,
  };
  process.stdout.write(`${JSON.stringify(ready)}\n`);
}

main().catch((e) => {
  process.stderr.write(`pack service stand-in: ${e.stack || e.message}\n`);
  process.exit(1);
});
