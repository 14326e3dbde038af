'use strict';
// Pictures too large to decode, in the real application: a PNG of 20,000 x 20,000 pixels (about
// 50 KB, 1.6 GB once decoded) is refused by the package install with a sentence naming it and
// nothing written, by the studio's picker with a toast, and by the local-file protocol when it is
// stored; as a Discover cover from the pack service stand-in it ends as an unavailable cover and
// the web process does not grow, and a cover body that never ends, or runs past 5 MiB, is
// aborted and shown as unavailable.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startApp, makeDataHome, waitFor } = require('./app-driver.js');
const { buildZip } = require('../web/package-fixture.js');
const { pngBytes, hugePngBytes } = require('../../tools/fixtures/pictures.js');
const { startPackService } = require('../../tools/pack-service/start.js');

const APP_ID = 'com.noggintrix.trivia';
const TRUST = path.join(__dirname, '../../tools/pack-service/trust-authority');
const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';
const HUGE = hugePngBytes();
const tooLarge = (name) =>
  `Image '${name}' exceeds the maximum picture size of 16384 pixels on a side and 50 million pixels (it is 20000 x 20000 pixels).`;

function writePackage(file) {
  const quiz = { name: 'Huge Night', questions: [{ round: 1, type: 'image', question: 'Q', answer: 'A', media: 'media/huge.png' }] };
  fs.writeFileSync(file, buildZip([
    { name: 'manifest.json', data: JSON.stringify({ formatVersion: 1, id: 'huge-night', name: 'Huge Night', type: 'nxquiz' }) },
    { name: 'quiz.json', data: JSON.stringify(quiz) },
    { name: 'media/huge.png', data: HUGE },
  ]));
}

/**
 * What the pack storage holds in the data folder, file by file, with each file's bytes: the files
 * at its top, everything below quizzes/ and any staging or set-aside folder (the web engine's own
 * folders beside them change on their own).
 */
function packStorage(dir) {
  const out = {};
  const walk = (at) => {
    for (const entry of fs.readdirSync(at, { withFileTypes: true })) {
      const full = path.join(at, entry.name);
      out[path.relative(dir, full)] = entry.isDirectory() ? 'folder' : fs.readFileSync(full, 'latin1');
      if (entry.isDirectory()) walk(full);
    }
  };
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (!entry.isDirectory()) out[entry.name] = fs.readFileSync(full, 'latin1');
    else if (entry.name === 'quizzes' || /^tmp_(import|replaced)_/.test(entry.name)) {
      out[entry.name] = 'folder';
      walk(full);
    }
  }
  return out;
}

test('install, studio pick and stored file: a picture too large to decode is refused', async () => {
  const dataHome = makeDataHome();
  const appData = path.join(dataHome, APP_ID);
  const outside = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-huge-'));
  const picture = path.join(outside, 'huge.png');
  fs.writeFileSync(picture, HUGE);
  // The package lies in the data folder, where the page may read it without a dialog.
  const pack = path.join(appData, 'huge night.nxquiz');
  const app = await startApp({ dataHome });
  try {
    await app.waitForPage("typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home' && typeof whenStorageReady === 'function'");
    // The package scripts are among the files the page loads when a road needs them.
    await app.eval('await whenStorageReady(); await whenLateScriptsReady(); await quizStorage.listQuizzes(); return true;');
    writePackage(pack);
    const before = packStorage(appData);

    // The package install: its sentence; and through the import road, nothing written.
    const refused = await app.run(`
      const read = await PackageReader.readFile(arguments[0]);
      return quizStorage.saveNXQuizFromFiles(null, read.files, null, {});`, pack);
    assert.deepEqual(refused, { ok: false, v: tooLarge('media/huge.png'), isString: false });
    assert.equal(await app.eval("await importAndSelectPack(arguments[0]); return currentQuizName === 'Huge Night';", pack), false);
    assert.deepEqual(packStorage(appData), before);
    assert.deepEqual(fs.readdirSync(path.join(appData, 'quizzes')), []);

    // The studio's picker: a toast, and the row keeps its media.
    await app.eval("await AppRouter.navigateAndWait('studioLibrary'); return true;");
    await app.eval("document.getElementById('studioCreatePackBtn').click(); return true;");
    await app.waitForPage("AppRouter.activeScreen === 'creator'", 30000);
    await app.eval(`
      switchCreatorTab('questions');
      const type = document.querySelector('#creatorQuestionList .creator-type-select');
      type.value = 'image';
      type.dispatchEvent(new Event('change', { bubbles: true }));
      document.getElementById('toast').textContent = '';
      return true;`);
    const chooser = await app.command('POST', '/element', { using: 'css selector', value: '#creatorQuestionList .creator-file-input' });
    await app.command('POST', `/element/${chooser[ELEMENT_KEY]}/value`, { text: picture });
    await app.waitForPage("document.getElementById('toast').textContent !== ''", 30000);
    assert.deepEqual(await app.eval("return [document.getElementById('toast').textContent, creatorRows[0].media, !!creatorRows[0]._tempFile];"),
      [tooLarge('huge.png'), '', false]);

    // Stored below the data folder: the local-file protocol serves the small picture, not the huge one.
    const shown = await app.eval(`
      const load = (url) => new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve(img.naturalWidth);
        img.onerror = () => resolve('unavailable');
        img.src = url;
      });
      await nxHost.fs.mkdir('quizzes/pics/media', { base: 'appLocalData', recursive: true });
      await nxHost.fs.writeFile('quizzes/pics/media/huge.png', new Uint8Array(arguments[0]), { base: 'appLocalData' });
      await nxHost.fs.writeFile('quizzes/pics/media/small.png', new Uint8Array(arguments[1]), { base: 'appLocalData' });
      return [await load(packFileUrl('pics', 'media/huge.png')), await load(packFileUrl('pics', 'media/small.png'))];`,
    [...HUGE], [...pngBytes(40, 30)]);
    assert.deepEqual(shown, ['unavailable', 40]);
  } finally {
    await app.close();
    fs.rmSync(outside, { recursive: true, force: true });
  }
});

/** The web processes below the app's process. */
function webProcesses(root) {
  const byParent = new Map();
  for (const name of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      byParent.set(ppid, [...(byParent.get(ppid) || []), Number(name)]);
    } catch (_) { /* gone meanwhile */ }
  }
  const found = [];
  const visit = (pid) => {
    for (const child of byParent.get(pid) || []) {
      try {
        if (fs.readFileSync(`/proc/${child}/comm`, 'utf8').startsWith('WebKitWebProces')) found.push(child);
      } catch (_) { /* gone meanwhile */ }
      visit(child);
    }
  };
  visit(root);
  return found;
}

function statusKiB(pid, field) {
  const line = fs.readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith(`${field}:`));
  return Number(line.split(/\s+/)[1]);
}

function coverState(app) {
  return app.eval(`
    const cards = [...document.querySelectorAll('#catalogueGridArea .catalogue-card')];
    return cards.map((card) => {
      const img = card.querySelector('.poster-cover-img');
      return [card.dataset.packId, card.querySelector('.poster-cover-container').classList.contains('cover-unavailable')
        ? 'unavailable' : img.complete && img.naturalWidth > 0 ? 'shown' : 'waiting'];
    }).sort();`);
}

test('Discover covers: a huge one never grows the web process; endless and overlong ones are aborted', async (t) => {
  const service = await startPackService();
  t.after(() => service.stop());
  const app = await startApp({ env: { NX_SERVER_URL: service.url }, launcher: [TRUST, service.caFile, '--'] });
  t.after(() => app.close());
  // Discover's files are late page files: asked for as a road to it would.
  await app.waitForPage("typeof whenLateScriptsReady === 'function' && typeof whenStorageReady === 'function'");
  await app.eval('await whenLateScriptsReady(); return true;');
  await app.eval('await whenStorageReady(); window.NX_SERVER_URL = arguments[0]; return true;', service.url);
  await service.control('faults', { body: { cover: 'huge' } });

  const web = webProcesses(app.app.pid);
  assert.ok(web.length > 0, 'the web process is found');
  // The kernel's peak mark starts again from now (clear_refs 5), so it shows what Discover adds.
  const base = new Map(web.map((pid) => {
    fs.writeFileSync(`/proc/${pid}/clear_refs`, '5');
    return [pid, statusKiB(pid, 'VmRSS')];
  }));
  await app.eval("AppRouter.navigate('discover'); return true;");
  const expected = (first) => [['movie-night-2', 'shown'], ['science-starter', 'shown'], ['world-capitals', first]];
  await waitFor('the huge cover to be unavailable and the others shown', async () =>
    JSON.stringify(await coverState(app)) === JSON.stringify(expected('unavailable')), 60000);
  for (const pid of web) {
    const grown = (statusKiB(pid, 'VmHWM') - base.get(pid)) / 1024;
    assert.ok(grown < 200, `the web process ${pid} grew by ${grown.toFixed(0)} MB at its peak`);
  }

  for (const fault of ['endless', 'oversize']) {
    await service.control('faults', { body: { cover: fault } });
    await app.eval("document.getElementById('catalogueRetry').click(); return true;");
    await waitFor(`the ${fault} cover to be unavailable`, async () =>
      JSON.stringify(await coverState(app)) === JSON.stringify(expected('unavailable')), 60000);
    // Not only given up: the transfer itself has ended.
    await waitFor(`the ${fault} cover's transfer to be aborted`, async () => (await service.control('covers')).open === 0, 60000);
  }
});
