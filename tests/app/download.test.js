// The verified pack download in the real app: the page's invoke reaches the host command, which
// fetches from the pack service stand-in over HTTPS (the app alone trusts the stand-in's test
// authority, through trust-authority) and answers the path of a package the page can install.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { startApp } = require('./app-driver.js');
const { startPackService } = require('../../tools/pack-service/start.js');

const TRUST = path.join(__dirname, '../../tools/pack-service/trust-authority');

test('download_owned_pack through the page: a verified package, the fixed failure texts, a page that stays live', async (t) => {
  const service = await startPackService();
  t.after(() => service.stop());
  const packs = new Map((await service.control('packages')).map((p) => [p.packId, p]));
  const app = await startApp({ env: { NX_SERVER_URL: `${service.url}/` }, launcher: [TRUST, service.caFile, '--'] });
  t.after(() => app.close());

  const capitals = packs.get('world-capitals');
  const answered = await app.eval(`
    const file = await nxHost.invoke('download_owned_pack', { packId: 'world-capitals' });
    await whenStorageReady();
    // The package scripts are among the files the page loads when a road needs them.
    await whenLateScriptsReady();
    const read = await PackageReader.readFile(file);
    const id = await quizStorage.saveNXQuizFromFiles(null, read.files, null, {});
    const pack = await quizStorage.getQuiz(id);
    return { file, id, questions: pack.questions.length };`);
  const folder = path.join(app.dataHome, 'com.noggintrix.trivia', 'pack-downloads');
  assert.equal(answered.file, path.join(folder, `world-capitals-${capitals.packVersion}.nxquiz`));
  assert.equal(crypto.createHash('sha256').update(fs.readFileSync(answered.file)).digest('hex'), capitals.sha256);
  assert.deepEqual([answered.id, answered.questions], ['world-capitals', 15]);

  // A failure rejects with the host's sentence itself, a string.
  await service.control('faults', { body: { download: 'bad-digest' } });
  const refused = await app.run(`return await nxHost.invoke('download_owned_pack', { packId: 'science-starter' });`);
  assert.deepEqual(refused, { ok: false, v: 'The downloaded quiz pack failed its integrity check.', isString: true });

  // A stalled transfer holds neither the page nor the host's other calls.
  await service.control('faults', { body: { download: 'stall' } });
  await app.eval(`window.__stalled = nxHost.invoke('download_owned_pack', { packId: 'movie-night-2' })
    .then((v) => 'answered ' + v, (e) => e);`);
  for (let i = 0; i < 50 && (await service.control('requests')).length < 3; i++) await new Promise((r) => setTimeout(r, 100));
  const live = await app.eval(`
    const info = await nxHost.invoke('get_diagnostics');
    const listed = await nxHost.fs.readDir('pack-downloads', { base: 'appLocalData' });
    return { version: info.version, listed: listed.map((e) => e.name).sort() };`);
  assert.ok(live.version);
  assert.equal(live.listed.length, 2);  // the verified file and the stalled call's staging file
  assert.match(live.listed[0], /^movie-night-2-[0-9a-f]{64}\.part$/);
  await service.control('release-stalled', { body: {} });
  assert.equal(await app.eval('return await window.__stalled;'), 'The quiz pack download was interrupted.');
  assert.deepEqual(fs.readdirSync(folder), [path.basename(answered.file)]);
});
