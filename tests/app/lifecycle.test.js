// Start-up files given as a relative path or a file URL are readable by the page, and closing
// the last window while a task still runs ends the process cleanly.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { startApp, delay } = require('./app-driver.js');

test('a relative start-up path is listed absolute and a file URL is readable by its local path', async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-startup-'));
  fs.mkdirSync(path.join(work, 'sub dir'));
  fs.writeFileSync(path.join(work, 'sub dir/relative.csv'), 'relative');
  fs.writeFileSync(path.join(work, 'sub dir/by url.csv'), 'by url');
  fs.writeFileSync(path.join(work, 'sub dir/neighbour.csv'), 'secret');
  const url = pathToFileURL(path.join(work, 'sub dir/by url.csv')).href;  // file:///…/sub%20dir/by%20url.csv
  const remote = 'file://elsewhere' + path.join(work, 'sub dir/neighbour.csv');
  const app = await startApp({ args: ['sub dir/relative.csv', url, remote], cwd: work });
  try {
    const seen = await app.eval(`
      const [dir] = arguments;
      const read = (p) => nxHost.fs.readTextFile(p).catch((e) => e);
      return { urls: await PackImportRoads.startupFiles(),
               relative: await read(dir + '/sub dir/relative.csv'),
               byUrl: await read(dir + '/sub dir/by url.csv'),
               neighbour: await read(dir + '/sub dir/neighbour.csv') };`, work);
    assert.deepEqual(seen, {
      urls: [path.join(work, 'sub dir/relative.csv'), url, remote],
      relative: 'relative',
      byUrl: 'by url',
      neighbour: `forbidden path: ${work}/sub dir/neighbour.csv`,
    });
  } finally {
    await app.close();
  }
});

test('closing the last window while file work is still running exits with 0', async () => {
  const app = await startApp();
  try {
    await app.eval(`
      const big = new Uint8Array(64 * 1024 * 1024);
      await nxHost.fs.writeFile('big.bin', big, { base: 'appLocalData' });
      for (let i = 0; i < 4; i++) nxHost.fs.readFile('big.bin', { base: 'appLocalData' });
      return true;`);
    await app.command('DELETE', '/window').catch(() => {});
    const code = await Promise.race([app.exited, delay(60000).then(() => 'still running')]);
    assert.equal(code, 0);
  } finally {
    await app.close();
  }
});
