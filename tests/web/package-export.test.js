'use strict';
// Package export: the save dialog, the file name it suggests, what the package holds, the
// archive's form as an independent reader sees it, and the round trip back through the install.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { hostValue } = require('./load-page-scripts');
const { makePackageStorage } = require('./package-fixture');
const { pickedFile, question, writeStoredPack } = require('./storage-fixture');

// Lists every member as the Python standard library reads it: name, method, flag bits, size.
const PY_LIST = `
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(json.dumps([[i.filename, i.compress_type, i.flag_bits, i.file_size, i.is_dir()] for i in z.infolist()]))
`;

async function started(t) {
  const s = makePackageStorage();
  const outDir = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-export-'));
  t.after(() => {
    s.host.cleanup();
    fs.rmSync(outDir, { recursive: true, force: true });
  });
  await s.storage.init();
  return { ...s, outDir };
}

async function exportTo(s, id, name = 'out.nxquiz') {
  const target = path.join(s.outDir, name);
  s.host.answerDialog('save', target);
  assert.equal(await s.storage.exportNXQuiz(id), true);
  return target;
}

test('export, checked by independent readers, then installed again', async (t) => {
  const s = await started(t);
  const { host, storage, ctx } = s;
  // Files a package brought: a subfolder and a non-ASCII name.
  host.writeText('quizzes/night/media/sub/deep.png', 'DEEP');
  host.writeText('quizzes/night/media/résumé.png', 'CV');
  await storage.saveQuiz('night', {
    name: 'Café Night', packVersion: '1.2.0', author: 'Ann', tags: ['fun'], _tempCoverFile: pickedFile('cover.png', 'COVER'),
    questions: [
      question(1, '', { _tempFile: pickedFile('clip.mp3', 'MP3'), type: 'music' }),
      question(2, 'media/sub/deep.png'),
      question(2, 'media/résumé.png', { custom: 'kept' }),
    ],
  });

  const file = await exportTo(s, 'night');
  const members = JSON.parse(execFileSync('python3', ['-c', PY_LIST, file], { encoding: 'utf8' }));
  assert.deepEqual(members.map((m) => m[0]),
    ['manifest.json', 'quiz.json', 'media/clip.mp3', 'media/cover_cover.png', 'media/résumé.png', 'media/sub/deep.png']);
  for (const [name, method, flags, , isDir] of members) {
    assert.equal(method, 8, `${name} is DEFLATE-compressed`);
    assert.equal(isDir, false);
    assert.equal(Boolean(flags & 0x800), /[^\x00-\x7f]/.test(name), `${name}: UTF-8 flag only beyond ASCII`);
  }
  assert.match(execFileSync('unzip', ['-t', file], { encoding: 'utf8' }), /No errors detected/);

  const read = ctx.PackageReader.readBytes(new Uint8Array(fs.readFileSync(file)));
  const manifestText = new TextDecoder().decode(read.files.get('manifest.json'));
  assert.equal(manifestText, JSON.stringify(JSON.parse(manifestText), null, 2));
  assert.deepEqual(JSON.parse(manifestText), {
    formatVersion: 1, id: 'night', packVersion: '1.2.0', name: 'Café Night', type: 'nxquiz', description: '', author: 'Ann',
    category: '', difficulty: 'Easy', audience: 'All Ages', tags: ['fun'], coverImage: 'media/cover_cover.png',
    theme: 'noggintrix-classic', questionCount: 3, roundCount: 2,
  });
  const installed = await storage.saveNXQuizFromFiles('copy', read.files, null);
  assert.equal(installed, 'copy');
  assert.deepEqual(host.readJson('quizzes/copy/quiz.json'), host.readJson('quizzes/night/quiz.json'));
  assert.deepEqual(host.snapshot('quizzes/copy/media'), Object.fromEntries(Object.entries(host.snapshot('quizzes/night/media'))
    .map(([p, h]) => [p.replace('quizzes/night/', 'quizzes/copy/'), h])));
  assert.equal(hostValue(await storage.getQuiz('copy')).name, 'Café Night');
});

test('the save dialog and the name it suggests; cancelling writes nothing', async (t) => {
  const s = await started(t);
  const { host, storage } = s;
  const names = [
    ["Rock 'n' Roll Quiz!", 'rock-n-roll-quiz.nxquiz'],
    ['Café Quiz', 'caf-quiz.nxquiz'],
    ['?!*', '.nxquiz'],
    ['  Two   Spaces\tand-dash ', '-two-spaces-and-dash-.nxquiz'],
  ];
  for (const [i, [name, suggested]] of names.entries()) {
    writeStoredPack(host, `p${i}`, { name, questions: [] });
    host.answerDialog('save', null);
    assert.equal(await storage.exportNXQuiz(`p${i}`), false);
    assert.deepEqual(hostValue(host.callsOf('dialog.save').at(-1).args[0]),
      { title: 'Export Noggintrix Pack', defaultPath: suggested, filters: [{ name: 'Noggintrix Pack', extensions: ['nxquiz'] }] });
  }
  writeStoredPack(host, 'no-name', { questions: [] });
  host.answerDialog('save', null);
  await storage.exportNXQuiz('no-name');
  assert.equal(host.callsOf('dialog.save').at(-1).args[0].defaultPath, 'no-name.nxquiz');
  assert.deepEqual(fs.readdirSync(s.outDir), []);
  assert.deepEqual(host.callsOf('fs.writeFile'), []);
});

test('packs that cannot be exported', async (t) => {
  const s = await started(t);
  for (const id of ['default', 'missing', '../x']) {
    await assert.rejects(s.storage.exportNXQuiz(id), { message: 'Quiz not found' }, id);
  }
  assert.deepEqual(s.host.callsOf('dialog.save'), []);
});

test('the package carries quiz.json normalised, with fallbacks from the registry in the manifest', async (t) => {
  const s = await started(t);
  const { host, storage, ctx } = s;
  writeStoredPack(host, 'legacy', {
    name: 'Legacy', coverImage: 'asset://localhost/x/media/old%20cover.png?v=2', resolvedCoverImage: 'u', _tempCoverFile: {},
    difficulty: '', questions: [{ round: 3, type: 'image', media: 'pic.gif', resolvedMedia: 'u', _tempFile: {}, _tempObjectUrl: 'b', x: 1 }],
  }, { 'pic.gif': 'GIF' });
  host.writeText('library.json', JSON.stringify({ legacy: { id: 'legacy', name: 'Listed name', difficulty: 'Hard', author: 'Reg' } }));
  const file = await exportTo(s, 'legacy');
  const read = ctx.PackageReader.readBytes(new Uint8Array(fs.readFileSync(file)));
  const json = (name) => JSON.parse(new TextDecoder().decode(read.files.get(name)));
  assert.deepEqual(json('quiz.json'), {
    name: 'Legacy', coverImage: 'media/old cover.png', difficulty: '',
    questions: [{ round: 3, type: 'image', media: 'media/pic.gif', x: 1 }],
  });
  const manifest = json('manifest.json');
  assert.deepEqual([manifest.name, manifest.difficulty, manifest.author, manifest.coverImage, manifest.questionCount, manifest.roundCount],
    ['Legacy', 'Hard', 'Reg', 'media/old cover.png', 1, 1]);
  // The export tests nothing; the install refuses what it would not take.
  await assert.rejects(storage.saveNXQuizFromFiles(null, read.files, null), { message: 'Security Error: Unsupported media format - media/pic.gif' });
});
