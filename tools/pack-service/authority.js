'use strict';
// A certificate authority made for one run of the stand-in, and the server certificate it signs
// for 127.0.0.1 and localhost. Made with the `openssl` command, so nothing here is ever a fixed
// key: every run has its own, and nothing outside the run's folder trusts it unless told to.

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const DAYS = '2';

function openssl(args, cwd) {
  execFileSync('openssl', args, { cwd, stdio: ['ignore', 'ignore', 'pipe'] });
}

/** Writes ca.pem, server.pem and server.key into `dir`; answers their paths. */
function makeTestAuthority(dir) {
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes'];
  openssl(['req', '-x509', ...ec, '-keyout', 'ca.key', '-out', 'ca.pem', '-days', DAYS,
    '-subj', '/CN=Noggintrix pack service test authority',
    '-addext', 'basicConstraints=critical,CA:TRUE',
    '-addext', 'keyUsage=critical,keyCertSign,cRLSign'], dir);
  openssl(['req', ...ec, '-keyout', 'server.key', '-out', 'server.csr', '-subj', '/CN=127.0.0.1'], dir);
  fs.writeFileSync(path.join(dir, 'server.ext'), [
    'basicConstraints=critical,CA:FALSE',
    'keyUsage=critical,digitalSignature',
    'extendedKeyUsage=serverAuth',
    'subjectAltName=IP:127.0.0.1,DNS:localhost',
  ].join('\n') + '\n');
  openssl(['x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial',
    '-out', 'server.pem', '-days', DAYS, '-extfile', 'server.ext'], dir);
  // The authority's key is only needed to sign; nothing may sign with it later.
  fs.rmSync(path.join(dir, 'ca.key'));
  return {
    caFile: path.join(dir, 'ca.pem'),
    certFile: path.join(dir, 'server.pem'),
    keyFile: path.join(dir, 'server.key'),
  };
}

/** A certificate for 127.0.0.1 that signs itself, which no client may accept. */
function makeStrangerCertificate(dir) {
  openssl(['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes',
    '-keyout', 'stranger.key', '-out', 'stranger.pem', '-days', DAYS, '-subj', '/CN=127.0.0.1',
    '-addext', 'subjectAltName=IP:127.0.0.1,DNS:localhost'], dir);
  return { certFile: path.join(dir, 'stranger.pem'), keyFile: path.join(dir, 'stranger.key') };
}

module.exports = { makeTestAuthority, makeStrangerCertificate };
