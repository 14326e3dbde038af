// A built-in package installed and exported by the real page in the real app: bytes through the
// bridge, the ZIP library in WebKit, the staged install, the save dialog, and the exported file
// checked by an independent ZIP reader.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { startApp, answerDialog } = require('./app-driver.js');

const PACKAGE = path.join(__dirname, '../../packs/packages/family-fun.nxquiz');
test('install a package from its path, then export it through the save dialog', async () => {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-export-'));
  const app = await startApp({ args: [PACKAGE] });
  try {
    const installed = await app.eval(`
      await whenStorageReady();
      // The package scripts are among the files the page loads when a road needs them.
      await whenLateScriptsReady();
      const read = await PackageReader.readFile(arguments[0]);
      const id = await quizStorage.saveNXQuizFromFiles(null, read.files, null, {});
      const pack = await quizStorage.getQuiz(id);
      window.__exported = quizStorage.exportNXQuiz(id).then((v) => v, (e) => 'failed: ' + (e && e.message || e));
      return { id, name: pack.name, questions: pack.questions.length, source: pack.source };`, PACKAGE);
    assert.match(installed.id, /^abc-imported-\d+$/);  // the built-in id is taken
    assert.equal(installed.questions, 50);
    assert.equal(installed.source, 'local');
    await answerDialog('Export Noggintrix Pack', [{ key: 'ctrl+a' }, { type: path.join(out, 'family') }, { key: 'Return' }]);
    assert.equal(await app.eval('return await window.__exported;'), true);

    const exported = path.join(out, 'family.nxquiz');
    const listing = execFileSync('python3', ['-c', `
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
print(json.dumps([[i.filename, i.compress_type, i.flag_bits & 0x800] for i in z.infolist()]))`, exported]).toString();
    const entries = JSON.parse(listing);
    assert.deepEqual(entries.slice(0, 2).map((e) => e[0]), ['manifest.json', 'quiz.json']);
    assert.ok(entries.every(([name, method, utf8]) => method === 8 && !name.endsWith('/') && utf8 === 0));
    const originalMedia = execFileSync('python3', ['-c',
      'import sys,zipfile; print("\\n".join(sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if n.startswith("media/"))))',
      PACKAGE]).toString().trim();
    assert.equal(entries.map((e) => e[0]).filter((n) => n.startsWith('media/')).sort().join('\n'), originalMedia);
  } finally {
    await app.close();
  }
});
