'use strict';
// Starts the stand-in as a child process for a test or a script and answers its ready line
// with `control(route, body)` and `stop()`. The child stops with the caller (stdin pipe).

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const https = require('node:https');
const path = require('node:path');

const SERVER = path.join(__dirname, 'server.js');

function startPackService(args = [], { timeoutMs = 120000 } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [SERVER, '--exit-with-stdin', ...args], { stdio: ['pipe', 'pipe', 'inherit'] });
    let out = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error('the pack service stand-in did not start in time'));
    }, timeoutMs);
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the pack service stand-in exited with code ${code}`));
    });
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (d) => {
      out += d;
      const end = out.indexOf('\n');
      if (end < 0) return;
      clearTimeout(timer);
      child.removeAllListeners('exit');
      const ready = JSON.parse(out.slice(0, end));
      resolve({ ...ready, child, control: (route, options) => control(ready, route, options), stop: () => stop(child) });
    });
  });
}

/** A control request; `method` defaults to POST with a JSON body, GET without one. */
async function control(ready, route, { method, body, ca } = {}) {
  const url = new URL(`${ready.controlUrl}/${route}`);
  const text = body === undefined ? undefined : JSON.stringify(body);
  const lib = url.protocol === 'https:' ? https : http;
  return new Promise((resolve, reject) => {
    const req = lib.request(url, {
      method: method || (text === undefined ? 'GET' : 'POST'),
      headers: text === undefined ? {} : { 'Content-Type': 'application/json' },
      ca: ready.caFile ? fs.readFileSync(ca || ready.caFile) : undefined,
    }, (res) => {
      let answer = '';
      res.setEncoding('utf8');
      res.on('data', (d) => { answer += d; });
      res.on('end', () => {
        if (res.statusCode !== 200) return reject(new Error(`control ${route}: ${res.statusCode} ${answer}`));
        resolve(JSON.parse(answer));
      });
    });
    req.on('error', reject);
    req.end(text);
  });
}

function stop(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    child.once('exit', () => resolve());
    child.kill('SIGTERM');
  });
}

module.exports = { startPackService };
