// The native open and save dialogs, driven by typing into them with xdotool: the picked path is
// answered and admitted to the file service; a cancelled dialog answers null; the save dialog
// completes a typed name with the filter's extension.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startApp, delay, answerDialog } = require('./app-driver.js');

// Generous: under a loaded machine the dialog can take seconds to hand its answer back.
async function waitForAnswer(app) {
  for (let i = 0; i < 200; i++) {
    const done = await app.eval("return 'answer' in window.__dialog ? window.__dialog : null;");
    if (done) return done.answer;
    await delay(100);
  }
  throw new Error('the dialog never answered');
}

test('open: the picked file is answered and readable, its neighbour is not; Escape answers null', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-dialog-'));
  fs.writeFileSync(path.join(dir, 'picked.csv'), 'round,type\n');
  fs.writeFileSync(path.join(dir, 'other.csv'), 'secret');
  const app = await startApp();
  try {
    const open = `window.__dialog = {};
      nxHost.dialog.open({ title: 'Import Quiz Pack', filters: [{ name: 'Quiz files', extensions: ['nxquiz', 'csv'] }] })
        .then((p) => { window.__dialog.answer = p; }, (e) => { window.__dialog.answer = 'rejected: ' + e; });
      return true;`;
    await app.eval(open);
    await answerDialog('Import Quiz Pack', [{ key: 'ctrl+l' }, { type: path.join(dir, 'picked.csv') }, { key: 'Return' }]);
    assert.equal(await waitForAnswer(app), path.join(dir, 'picked.csv'));
    const reads = await app.eval(`return [await nxHost.fs.readTextFile(arguments[0] + '/picked.csv'),
      await nxHost.fs.readTextFile(arguments[0] + '/other.csv').catch((e) => e)];`, dir);
    assert.deepEqual(reads, ['round,type\n', `forbidden path: ${dir}/other.csv`]);

    await app.eval(open);
    await answerDialog('Import Quiz Pack', [{ key: 'Escape' }]);
    assert.equal(await waitForAnswer(app), null);
  } finally {
    await app.close();
  }
});

test('save: a typed name without extension gets the filter extension and may be written', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-dialog-'));
  const app = await startApp();
  try {
    await app.eval(`window.__dialog = {};
      nxHost.dialog.save({ title: 'Export Noggintrix Pack', defaultPath: 'My Pack.nxquiz',
        filters: [{ name: 'Noggintrix Pack', extensions: ['nxquiz'] }] })
        .then((p) => { window.__dialog.answer = p; }, (e) => { window.__dialog.answer = 'rejected: ' + e; });
      return true;`);
    // The name field holds the default name, selected: typing a path replaces it.
    await answerDialog('Export Noggintrix Pack', [{ key: 'ctrl+a' }, { type: path.join(dir, 'quiz-night') }, { key: 'Return' }]);
    const saved = await waitForAnswer(app);
    assert.equal(saved, path.join(dir, 'quiz-night.nxquiz'));
    await app.eval('await nxHost.fs.writeFile(arguments[0], new Uint8Array([80, 75, 5, 6])); return true;', saved);
    assert.deepEqual([...fs.readFileSync(saved)], [80, 75, 5, 6]);
  } finally {
    await app.close();
  }
});
