// The answer sheets in the real binary: the two print commands without and with the sheet
// window, Print Sheets pressed twice, the print dialog driven under Xvfb to GTK's "Print to
// File" (one A4 portrait page per sheet, each filled to its foot, read back with poppler), a
// close while the dialog is open, and the sheet window outliving main.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { startApp, delay, answerDialog } = require('./app-driver.js');

const DIALOG_TITLE = '^Print$';
const SHEET_LABEL = 'print-preview';

function printDialogs() {
  try {
    return execFileSync('xdotool', ['search', '--name', DIALOG_TITLE]).toString().trim().split('\n').filter(Boolean).length;
  } catch (_) {
    return 0;  // xdotool answers 1 when nothing matches
  }
}

async function waitFor(what, check, tries = 600) {
  for (let i = 0; i < tries; i++) {
    const value = await check();
    if (value) return value;
    await delay(100);
  }
  throw new Error(`never happened: ${what}`);
}

// Makes a pack active in the page as the loader would (by default rounds 1, 3 and 4; none in
// round 2) and presses Print Sheets. `rounds` maps a round number to its question count.
async function pressPrintSheets(app, name, presses = 1, rounds = { 1: 10, 3: 11, 4: 20 }) {
  // The start-up makes the remembered pack active: the pack set here must come after it.
  await app.waitForPage("performance.getEntriesByName('nx-started').length > 0");
  await app.eval(`
    // The printing's file loads when a road needs it.
    await whenLateScriptsReady();
    const q = (round) => ({ round, type: 'text', question: 'q', answer: 'a', media: '', options: {} });
    questions = Object.entries(arguments[2]).flatMap(([round, count]) => Array(count).fill(Number(round))).map(q);
    currentQuizName = arguments[0];
    for (let i = 0; i < arguments[1]; i++) printDynamicAnswerSheets();
    return true;`, name, presses, rounds);
}

// Switches the driver to the sheet window once it exists and has drawn its sheets.
async function toSheetWindow(app) {
  const main = await app.command('GET', '/window');
  const handles = await waitFor('a second window', async () => {
    const all = await app.command('GET', '/window/handles');
    return all.length === 2 ? all : null;
  });
  await app.command('POST', '/window', { handle: handles.find((h) => h !== main) });
  await app.waitForPage("document.querySelectorAll('.print-page').length > 0");
  return main;
}

test('without the sheet window: print_pdf names the fault, close_print_window has nothing to do', async () => {
  const app = await startApp();
  try {
    const answers = await app.eval(`return [
      await nxHost.invoke('print_pdf').then((v) => ['resolved', v], (e) => ['rejected', e]),
      await nxHost.invoke('close_print_window').then((v) => ['resolved', v], (e) => ['rejected', e]),
    ];`);
    assert.deepEqual(answers, [['rejected', 'Print preview window not found'], ['resolved', null]]);
  } finally {
    await app.close();
  }
});

test('Print Sheets twice opens one window; its dialog prints one A4 portrait page per sheet to a PDF', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-print-'));
  const name = 'Pub & "Night" <b>#1</b>';
  // A short round (its sheet still fills its page) and the widest round label, "Round 1000 of 1000".
  const rounds = { 1: 10, 3: 11, 4: 20, 1000: 5 };
  const counts = Array.from({ length: 1000 }, (_, i) => rounds[i + 1] || 0);
  // GTK's "Print to File" writes output.pdf into the working folder unless told otherwise.
  const app = await startApp({ cwd: dir });
  try {
    await pressPrintSheets(app, name, 2, rounds);
    const main = await toSheetWindow(app);
    const sheet = await app.eval(`return { url: location.href, titles: [...document.querySelectorAll('.print-page h1')].map((h) => h.textContent),
      windows: await nxHost.window.getAll() };`);
    assert.equal(sheet.url, `noggintrix://localhost/assets/printable_answer_sheet.html?quiz=${encodeURIComponent(name)}&rounds=${counts.join(',')}`);
    assert.deepEqual(sheet.titles, [name, name, name, name]);
    assert.deepEqual(sheet.windows, [{ label: 'main' }, { label: SHEET_LABEL }]);
    assert.equal((await app.command('GET', '/window/handles')).length, 2);

    // The answer comes back while the dialog is still to open: the page's promise resolves first.
    assert.equal(await app.eval(`document.getElementById('printSheetsButton').click();
      return await nxHost.invoke('print_pdf');`), null);
    await answerDialog(DIALOG_TITLE, [{ key: 'Down' }, { key: 'Return' }]);
    const pdf = path.join(dir, 'output.pdf');
    await waitFor('the PDF file', () => fs.existsSync(pdf) && /%%EOF\s*$/.test(fs.readFileSync(pdf, 'latin1')));
    assert.equal(printDialogs(), 0, 'the second request while the dialog was open opened no second dialog');

    const info = execFileSync('pdfinfo', ['-f', '1', '-l', '99', pdf]).toString();
    assert.match(info, /^Pages:\s+4$/m);
    const sizes = info.match(/^Page\s+\d+ size:.*$/gm);
    assert.equal(sizes.length, 4);
    for (const size of sizes) assert.match(size, /595(\.\d+)? x 841\.89|595(\.\d+)? x 842/);
    const pages = execFileSync('pdftotext', [pdf, '-']).toString().split('\f').filter((p) => p.trim());
    // Each round's label on its own page, on one line.
    assert.deepEqual(pages.map((p) => (p.match(/Round \d+ of \d+/g) || []).join()),
      ['Round 1 of 1000', 'Round 3 of 1000', 'Round 4 of 1000', 'Round 1000 of 1000']);
    // Every word lies inside 15 mm margins (42.5 pt of 595.3) left and right, give or take half a point.
    const words = [...execFileSync('pdftotext', ['-bbox', pdf, '-']).toString().matchAll(/xMin="([\d.]+)"[^>]*xMax="([\d.]+)"/g)];
    assert.ok(words.length > 100);
    assert.ok(words.every(([, min, max]) => Number(min) >= 42 && Number(max) <= 553.3),
      `${Math.min(...words.map((w) => Number(w[1])))} .. ${Math.max(...words.map((w) => Number(w[2])))}`);
    // Upper-case headers come back letter-spaced; the question numbers do not.
    const numbers = pages.map((p) => p.match(/^\d+$/gm).map(Number).sort((a, b) => a - b).join());
    assert.deepEqual(numbers, [10, 11, 20, 5].map((n) => Array.from({ length: n }, (_, i) => i + 1).join()));
    // Each sheet fills its page: the footer's note stands in the lowest tenth of every page.
    const bboxPages = execFileSync('pdftotext', ['-bbox', pdf, '-']).toString().split('</page>').filter((p) => p.includes('<word'));
    assert.equal(bboxPages.length, 4);
    for (const [i, text] of bboxPages.entries()) {
      const height = Number(text.match(/<page width="[\d.]+" height="([\d.]+)"/)[1]);
      const note = text.match(/yMin="([\d.]+)"[^>]*>Please<\/word>/);
      assert.ok(note && Number(note[1]) > height * 0.9, `page ${i + 1}: the footer's note at ${note && note[1]} of ${height}`);
    }


    await app.command('POST', '/window', { handle: main });
    assert.equal(await app.eval("return await nxHost.invoke('close_print_window');"), null);
    await waitFor('the sheet window closing', async () => (await app.eval('return await nxHost.window.getAll();')).length === 1);
  } finally {
    await app.close();
  }
});

test('closing the sheet window while its dialog is open waits for the dialog; the window outlives main', async () => {
  const app = await startApp();
  try {
    await pressPrintSheets(app, 'Late Night');
    const main = await toSheetWindow(app);
    assert.equal(await app.eval("return await nxHost.invoke('print_pdf');"), null);
    await waitFor('the print dialog', () => printDialogs() === 1);
    // Both ways of closing wait: the page's own window.close() and the command.
    await app.eval('setTimeout(() => window.close(), 0); return true;');
    await app.command('POST', '/window', { handle: main });
    assert.equal(await app.eval("return await nxHost.invoke('close_print_window');"), null);
    await delay(1000);
    assert.deepEqual(await app.eval('return await nxHost.window.getAll();'), [{ label: 'main' }, { label: SHEET_LABEL }]);
    await answerDialog(DIALOG_TITLE, [{ key: 'Escape' }]);
    await waitFor('the sheet window closing', async () => (await app.eval('return await nxHost.window.getAll();')).length === 1);

    // Open again, close main: the process lives on until the sheet page's own Close.
    await pressPrintSheets(app, 'Later Night');
    await toSheetWindow(app);
    await app.command('POST', '/window', { handle: main });
    await app.command('DELETE', '/window');
    await delay(1000);
    assert.equal(app.app.exitCode, null, 'the sheet window keeps the process alive');
    const handles = await app.command('GET', '/window/handles');
    await app.command('POST', '/window', { handle: handles[0] });
    assert.deepEqual(await app.eval('return await nxHost.window.getAll();'), [{ label: SHEET_LABEL }]);
    await app.eval("setTimeout(() => document.getElementById('closeSheetsButton').click(), 500); return true;");
    const code = await Promise.race([app.exited, delay(60000).then(() => 'still running')]);
    assert.equal(code, 0);
  } finally {
    await app.close();
  }
});
