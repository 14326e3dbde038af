'use strict';
// Self-test of the page test harness: the fake host behaves like the host bridge (scope, string
// rejections, bytes, faults), the vm loader shares globals like a page, and the Chromium shim
// carries the same surface into a real page.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { FakeHost } = require('./fake-host');
const { loadPageScripts, hostValue, consoleLines } = require('./load-page-scripts');
const { launchChromium, openWithScripts, ORIGIN } = require('./chromium');

const BASE = { base: 'appLocalData' };

async function rejection(promise) {
  try {
    await promise;
  } catch (err) {
    return err;
  }
  assert.fail('expected a rejection');
}

test('fake host file service', async (t) => {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  const { fs: hfs } = host.nxHost;

  await t.test('text and bytes round trip below the data folder', async () => {
    await hfs.mkdir('a/b', { ...BASE, recursive: true });
    await hfs.writeTextFile('a/b/t.txt', 'héllo', BASE);
    assert.equal(await hfs.readTextFile('a/b/t.txt', BASE), 'héllo');
    const bytes = new Uint8Array([0, 255, 1, 128]);
    await hfs.writeFile(path.join(host.dataDir, 'a/bin'), bytes);
    const back = await hfs.readFile('a/bin', BASE);
    assert.ok(back instanceof Uint8Array);
    assert.deepEqual([...back], [0, 255, 1, 128]);
    assert.equal(await hfs.exists('a/b/t.txt', BASE), true);
    assert.equal(await hfs.exists('a/none', BASE), false);
  });

  await t.test('readDir is sorted by name with isDirectory', async () => {
    await hfs.mkdir('d/z', { ...BASE, recursive: true });
    await hfs.writeTextFile('d/b.txt', '', BASE);
    await hfs.writeTextFile('d/A.txt', '', BASE);
    assert.deepEqual(await hfs.readDir('d', BASE), [
      { name: 'A.txt', isDirectory: false }, { name: 'b.txt', isDirectory: false }, { name: 'z', isDirectory: true },
    ]);
  });

  await t.test('rename and remove, recursive only when asked', async () => {
    await hfs.rename('d/b.txt', 'd/c.txt', BASE);
    assert.equal(host.fileExists('d/c.txt'), true);
    const err = await rejection(hfs.remove('d', BASE));
    assert.equal(typeof err, 'string');
    assert.match(err, /^failed to remove path: .* with error: Directory not empty/);
    await hfs.remove('d', { ...BASE, recursive: true });
    assert.equal(host.fileExists('d'), false);
  });

  await t.test('system failures are plain strings with the path', async () => {
    const err = await rejection(hfs.readTextFile('missing.json', BASE));
    assert.equal(err, `failed to read file as text at path: ${host.abs('missing.json')} with error: No such file or directory (os error 2)`);
  });

  await t.test('scope: forbidden paths and admitted ones', async () => {
    const outside = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-outside-'));
    t.after(() => fs.rmSync(outside, { recursive: true, force: true }));
    fs.writeFileSync(path.join(outside, 'pick.csv'), 'x');
    fs.writeFileSync(path.join(outside, 'other.csv'), 'y');
    const cases = [
      ['../escape.txt', BASE, `forbidden path: ${path.resolve(host.dataDir, '../escape.txt')}`],
      [path.join(outside, 'pick.csv'), undefined, `forbidden path: ${path.join(outside, 'pick.csv')}`],
      ['relative/without/base', undefined, 'forbidden path: relative/without/base'],
      ['nul\0byte', BASE, 'forbidden path: nul\0byte'],
    ];
    for (const [p, opts, text] of cases) assert.equal(await rejection(hfs.readTextFile(p, opts)), text, p);
    host.admit(path.join(outside, 'pick.csv'));
    assert.equal(await hfs.readTextFile(path.join(outside, 'pick.csv')), 'x');
    assert.match(await rejection(hfs.readTextFile(path.join(outside, 'other.csv'))), /^forbidden path: /);
    assert.equal(await hfs.exists(host.dataDir), true, 'the data folder itself is in scope');
  });
});

test('fake host faults, log, commands, dialogs, events, windows', async (t) => {
  const host = new FakeHost({ openedUrls: ['/tmp/a.nxquiz'] });
  t.after(() => host.cleanup());
  const nx = host.nxHost;

  await t.test('the nth matching call fails with the given text, once', async () => {
    await nx.fs.writeTextFile('x', '1', BASE);
    const rule = host.inject('rename', { nth: 2, error: 'disk on fire', match: (from) => from !== 'skip' });
    await nx.fs.writeTextFile('skip', '1', BASE);
    await nx.fs.rename('skip', 'skip', BASE);
    await nx.fs.rename('x', 'y', BASE);
    assert.equal(await rejection(nx.fs.rename('y', 'z', BASE)), 'disk on fire');
    await nx.fs.rename('y', 'x', BASE);
    assert.equal(rule.hits, 1);
    assert.equal(host.callsOf('fs.rename').at(-2).injected, 'disk on fire');
    assert.deepEqual(host.callsOf('fs.rename').map((c) => c.args.slice(0, 2)), [['skip', 'skip'], ['x', 'y'], ['y', 'z'], ['y', 'x']]);
  });

  await t.test('a delayed call still answers, later', async () => {
    host.inject('fs.exists', { delayMs: 40 });
    const started = Date.now();
    assert.equal(await nx.fs.exists('x', BASE), true);
    assert.ok(Date.now() - started >= 35);
  });

  await t.test('host commands and registered ones', async () => {
    assert.equal(await nx.invoke('get_app_local_data_dir'), host.dataDir);
    assert.deepEqual(await nx.invoke('get_opened_urls'), ['/tmp/a.nxquiz']);
    assert.deepEqual(await nx.invoke('get_opened_urls'), []);
    assert.deepEqual(Object.keys(await nx.invoke('get_diagnostics')), ['appLocalData', 'arch', 'platform', 'version']);
    host.registerCommand('echo', (args) => args.v);
    host.registerCommand('boom', () => { throw new Error('no luck'); });
    assert.equal(await nx.invoke('echo', { v: 7 }), 7);
    assert.equal(await rejection(nx.invoke('boom')), 'no luck');
    assert.equal(typeof await rejection(nx.invoke('nope')), 'string');
  });

  await t.test('dialogs answer scripted paths and admit them', async () => {
    const picked = path.join(os.tmpdir(), 'nx-picked-never-created.nxquiz');
    host.answerDialog('open', picked);
    assert.equal(await nx.dialog.open({ title: 't' }), picked);
    assert.equal(await nx.dialog.save({}), null);
    assert.equal(await nx.fs.exists(picked), false, 'admitted, so no forbidden path');
    await nx.dialog.message('<b>hi</b>');
    assert.deepEqual(host.messages, ['<b>hi</b>']);
  });

  await t.test('events reach listeners until unlisten', async () => {
    const seen = [];
    const unlisten = await nx.event.listen('drag-drop', (e) => seen.push(e.payload.paths));
    host.emit('drag-drop', { paths: ['/a'] });
    await unlisten();
    host.emit('drag-drop', { paths: ['/b'] });
    assert.deepEqual(seen, [['/a']]);
  });

  await t.test('windows, and a taken label as an error event', async () => {
    const errors = [];
    let told;
    const heard = new Promise((resolve) => { told = resolve; });
    await nx.event.listen('window-error', (e) => { errors.push(e.payload.label); told(); });
    await nx.window.create('print-preview', { url: 'x' });
    await nx.window.create('print-preview', { url: 'x' });
    await heard;
    assert.deepEqual(await nx.window.getAll(), [{ label: 'main' }, { label: 'print-preview' }]);
    assert.deepEqual(errors, ['print-preview']);
    assert.match(await rejection(nx.window.show('nope')), /window not found/);
  });

  assert.equal(nx.convertFileSrc('/a b/c.png'), 'nxfile://localhost/%2Fa%20b%2Fc.png');
});

test('vm loader shares one global scope across scripts', async (t) => {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-scripts-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  fs.writeFileSync(path.join(dir, 'one.js'), 'const SHARED = { n: 1 }; var exported = [1, 2];');
  fs.writeFileSync(path.join(dir, 'two.js'), `
    window.fromTwo = SHARED.n + 1;
    localStorage.setItem('k', 'v');
    console.warn('hello', 3);
    window.readBytes = () => nxHost.fs.readFile('f', { base: 'appLocalData' }).then((b) => b instanceof Uint8Array);
  `);
  host.writeText('f', 'abc');
  const ctx = loadPageScripts([path.join(dir, 'one.js'), { file: path.join(dir, 'absent.js'), optional: true }, path.join(dir, 'two.js')],
    { host, localStorage: { pre: 'x' } });
  assert.equal(ctx.fromTwo, 2);
  assert.deepEqual(hostValue(ctx.exported), [1, 2]);
  assert.equal(ctx.__run('SHARED.n'), 1);
  assert.equal(ctx.localStorage.getItem('k'), 'v');
  assert.equal(ctx.localStorage.getItem('pre'), 'x');
  assert.deepEqual(consoleLines(ctx, 'warn'), ['hello 3']);
  assert.equal(await ctx.readBytes(), true, 'readFile answers the page realm\'s Uint8Array');
  assert.throws(() => loadPageScripts([path.join(dir, 'absent.js')]), /page script not found/);
});

test('Chromium page with the fake host', async (t) => {
  const host = new FakeHost();
  t.after(() => host.cleanup());
  const chrome = await launchChromium(host);
  t.after(() => chrome.close());
  const { page } = chrome;
  await openWithScripts(page, []);

  await t.test('bytes cross both ways unchanged', async () => {
    const result = await page.evaluate(async () => {
      const bytes = new Uint8Array(70000);
      for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 7) % 256;
      await nxHost.fs.writeFile('bin', bytes, { base: 'appLocalData' });
      const back = await nxHost.fs.readFile('bin', { base: 'appLocalData' });
      return { isBytes: back instanceof Uint8Array, same: back.length === bytes.length && back.every((b, i) => b === bytes[i]) };
    });
    assert.deepEqual(result, { isBytes: true, same: true });
    const onDisk = fs.readFileSync(host.abs('bin'));
    assert.equal(onDisk.length, 70000);
    assert.equal(onDisk[9], 63);
  });

  await t.test('rejections are strings in the page', async () => {
    host.inject('fs.readTextFile', { error: 'injected failure' });
    const got = await page.evaluate(() => nxHost.fs.readTextFile('x', { base: 'appLocalData' }).catch((e) => [typeof e, e]));
    assert.deepEqual(got, ['string', 'injected failure']);
    const forbidden = await page.evaluate(() => nxHost.fs.exists('/etc/passwd').catch((e) => e));
    assert.equal(forbidden, 'forbidden path: /etc/passwd');
  });

  await t.test('file URLs load files below the data folder only', async () => {
    host.writeText('quizzes/p/media/a b.txt', 'media text');
    const result = await page.evaluate(async (inside) => {
      const url = nxHost.convertFileSrc(inside);
      const ok = await fetch(url).then((r) => r.text());
      const refused = await fetch(nxHost.convertFileSrc('/etc/hostname')).then((r) => r.status);
      return { url, ok, refused };
    }, host.abs('quizzes/p/media/a b.txt'));
    assert.ok(result.url.startsWith(`${ORIGIN}/__nxfile/`));
    assert.equal(result.ok, 'media text');
    assert.equal(result.refused, 403);
  });

  await t.test('host events reach page listeners', async () => {
    await page.evaluate(() => {
      window.__drops = [];
      return nxHost.event.listen('drag-drop', (e) => window.__drops.push(e.payload.paths)).then((u) => { window.__unlisten = u; });
    });
    host.emit('drag-drop', { paths: ['/x/a.nxquiz'] });
    await page.waitForFunction(() => window.__drops.length === 1);
    await page.evaluate(() => window.__unlisten());
    host.emit('drag-drop', { paths: ['/x/b.nxquiz'] });
    // An event still passed on would reach the page before this evaluation: one channel, in order.
    assert.deepEqual(await page.evaluate(() => window.__drops), [['/x/a.nxquiz']]);
    assert.ok(host.callsOf('event.unlisten').length >= 1);
  });

  await t.test('page scripts of web/ are served', async () => {
    const status = await page.evaluate(() => fetch('/noggintrix-trivia.html').then((r) => r.status));
    assert.equal(status, 200);
  });
});
