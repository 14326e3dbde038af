'use strict';
// The real main page in Chromium with stored packs, for the studio library and editor tests.
// Not a test file.

const fs = require('node:fs');
const path = require('node:path');
const { startBrowser, openMainPage } = require('./main-page');
const { writePack } = require('./presenter-page');

const DRAFT_KEY = 'ruzidiVozez.creatorDraft';
const MIGRATED = { 'ruzidiVozez.nativeMigrated': 'v1' };

function q(round, text, fields = {}) {
  return { round, type: 'text', category: 'General', question: text, answer: `answer ${text}`, media: '',
    options: { A: '', B: '', C: '', D: '' }, ...fields };
}

/** One browser for a test file; `open(packs)` loads the main page over exactly those stored packs. */
async function studioBrowser(t) {
  const env = await startBrowser();
  t.after(() => env.close());
  const { host, page } = env;

  async function open(packs = {}, { storage = {} } = {}) {
    fs.rmSync(path.join(host.dataDir, 'quizzes'), { recursive: true, force: true });
    fs.rmSync(path.join(host.dataDir, 'library.json'), { force: true });
    host.clearInjections();
    const registry = {};
    for (const [id, fields] of Object.entries(packs)) {
      const { source = 'local', ...quiz } = fields;
      const entry = writePack(host, id, quiz);
      registry[id] = { ...entry, source, roundCount: new Set((quiz.questions || []).map((x) => x.round)).size || 1 };
    }
    if (Object.keys(registry).length > 0) host.writeText('library.json', JSON.stringify(registry));
    await openMainPage(page, { storage: { ...MIGRATED, ...storage } });
    await page.evaluate(() => {
      window.__imports = 0;
      window.triggerImportFlow = () => { window.__imports += 1; };
    });
  }

  return { host, page, pageErrors: env.pageErrors, open };
}

/** Shows the studio library and waits until its grid has been drawn. */
async function showStudioLibrary(page) {
  await page.evaluate(async () => {
    AppRouter.navigate('studioLibrary');
    await StudioLibraryService.renderStudioLibrary();
  });
}

function card(page, id) {
  return page.locator(`#studioLibraryGridArea .poster-card[data-id="${id}"]`);
}

/** The general confirmation dialog as shown, or null. */
function confirmation(page) {
  return page.evaluate(() => {
    const overlay = document.getElementById('confirmationModalOverlay');
    if (overlay.hidden) return null;
    return {
      title: document.getElementById('confirmationModalTitle').textContent,
      confirm: document.getElementById('confirmationModalConfirmBtn').textContent,
      cancel: document.getElementById('confirmationModalCancelBtn').textContent,
    };
  });
}

async function answerConfirmation(page, yes) {
  await page.click(yes ? '#confirmationModalConfirmBtn' : '#confirmationModalCancelBtn');
}

function screen(page) {
  return page.evaluate(() => AppRouter.activeScreen);
}

function toastText(page) {
  return page.evaluate(() => document.getElementById('toast').textContent);
}

function statusText(page) {
  return page.evaluate(() => document.getElementById('creatorDraftStatusText').textContent);
}

/** The editor's rows as the page holds them, without run-time fields. */
function rows(page) {
  return page.evaluate(() => creatorRows.map((row) => ({
    round: row.round, type: row.type, category: row.category, question: row.question, answer: row.answer,
    media: row.media, options: { ...row.options },
  })));
}

/** Records every row scrolled into view (its index and options) in `window.__scrolls`. */
function recordRowScrolls(page) {
  return page.evaluate(() => {
    window.__scrolls = [];
    const original = Element.prototype.scrollIntoView;
    Element.prototype.scrollIntoView = function (options) {
      window.__scrolls.push({ index: this.dataset.index, options });
      return original.call(this, options);
    };
  });
}

module.exports = {
  DRAFT_KEY, q, studioBrowser, showStudioLibrary, card, confirmation, answerConfirmation, screen, toastText, statusText, rows, recordRowScrolls,
};
