'use strict';
// The studio's one-question preview on the real main page in Chromium over the fake host: a row
// shown on the presenter's question screen as round 1, question 1 of 1, and the way back (the
// exit button, the top bar's logo) with the editor, the scroll position and the active pack as
// they were; a second start or exit; a drop, a pack made active and late timers during the
// preview; and in the timed mode, a preview that runs out and one whose clip is playing.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { q, studioBrowser, confirmation, answerConfirmation, screen, rows } = require('./studio-page');
const { recordNavigations } = require('./main-page');
const { wavBytes, chooserFiles } = require('./media-fixture');

const TOP_BAR_BUTTONS = ['aboutButton', 'helpButton', 'returnToStartButton', 'fullscreenButton'];

const PACKS = {
  live: { name: 'Live', questions: [q(1, 'live one'), q(2, 'live two')] },
  other: { name: 'Other', questions: [q(1, 'other one')] },
  big: {
    name: 'Big',
    questions: [
      ...Array.from({ length: 12 }, (_, i) => q(1 + (i % 2), `filler ${i}`)),
      q(3, 'third round text', { answer: 'Paris' }),
      q(2, 'letters', { type: 'mc', answer: 'C', options: { A: 'w', B: 'x', C: 'y', D: 'z' } }),
      q(1, 'no letter', { type: 'mc', answer: 'Paris', options: { A: 'a', B: 'b', C: 'c', D: 'd' } }),
    ],
  },
};

function row(index) {
  return `#creatorQuestionList .creator-row-card[data-index="${index}"]`;
}

/** The active pack is "live"; the editor holds "big" on its Questions tab, nothing unsaved. */
async function editBig(page) {
  await page.evaluate(async () => {
    if (isPreviewMode) exitPreviewMode();
    await loadQuizPackById('live');
    window.__liveList = questions;
    creatorHasUnsavedChanges = false;
    await openCreatorEdit('big');
    switchCreatorTab('questions');
  });
}

/** What the preview changes on the page, for before-and-after comparisons. */
function pageState(page) {
  return page.evaluate(() => ({
    screen: AppRouter.activeScreen,
    preview: isPreviewMode,
    liveList: questions === window.__liveList,
    unsaved: creatorHasUnsavedChanges,
    draft: localStorage.getItem(StudioEditor.DRAFT_KEY),
    // Where row 12 stands in the view, rounded to whole pixels by `sameView`. (Rows out of view
    // may be laid out at an estimated height, so the scroll offset can differ while the view is the same.)
    rowTop: document.querySelector('#creatorQuestionList .creator-row-card[data-index="12"]').getBoundingClientRect().top,
    exitShown: !!document.getElementById('exitPreviewBtn') && !document.getElementById('exitPreviewBtn').hidden,
    buttonsHidden: ['aboutButton', 'helpButton', 'returnToStartButton', 'fullscreenButton']
      .map((id) => document.getElementById(id).hidden),
  }));
}

/** The state with row 12's place replaced by whether it is within a pixel of where it was before. */
function sameView(state, before) {
  const { rowTop, ...rest } = state;
  return { ...rest, rowInPlace: Math.abs(rowTop - before.rowTop) < 1 };
}

/** After the exit's last correction of the scroll position (it looks again at the next two frames). */
function settled(page) {
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(resolve)))));
}

function questionScreen(page) {
  return page.evaluate(() => ({
    screen: AppRouter.activeScreen,
    round: el.questionRoundNumber.textContent,
    counter: el.questionCounter.textContent,
    text: el.questionText.textContent,
    list: questions.map((x) => [x.round, x.question, x.answer]),
    position: [currentRound, currentIndex],
    bottomBar: !document.getElementById('navigation').hidden,
    exit: document.getElementById('exitPreviewBtn').textContent,
  }));
}

async function preview(page, index) {
  await page.click(`${row(index)} .creator-preview-btn`);
  await page.waitForFunction(() => AppRouter.activeScreen === 'question');
}

test('the one-question preview', async (t) => {
  const b = await studioBrowser(t);
  const { page, host } = b;
  await b.open(PACKS);

  await t.test('round 3 shows as round 1, question 1 of 1; the exit brings back the editor as it was', async () => {
    await editBig(page);
    await page.fill(`${row(1)} .creator-field[data-field="question"]`, 'edited, not saved');
    // Left, so its draft is written now rather than by the preview button's click.
    await page.locator(`${row(1)} .creator-field[data-field="question"]`).blur();
    await page.evaluate(() => document.querySelector('#creatorQuestionList .creator-row-card[data-index="12"]').scrollIntoView());
    // Where the list stands when the click arrives (the click may first scroll the button into view).
    await page.evaluate(() => {
      const content = document.getElementById('mainContent');
      const card = document.querySelector('#creatorQuestionList .creator-row-card[data-index="12"]');
      document.getElementById('creatorQuestionList').addEventListener('click', () => {
        window.__atClick = { scroll: content.scrollTop, rowTop: card.getBoundingClientRect().top };
      }, { capture: true, once: true });
    });
    const before = await pageState(page);
    const rowsBefore = await rows(page);
    assert.equal(before.unsaved, true);
    await recordNavigations(page);

    await preview(page, 12);
    const atClick = await page.evaluate(() => window.__atClick);
    assert.ok(atClick.scroll > 1000, 'the list is scrolled');
    before.rowTop = atClick.rowTop;
    assert.deepEqual(await questionScreen(page), {
      screen: 'question', round: '1', counter: 'Question 1 of 1', text: 'third round text', list: [[1, 'third round text', 'Paris']],
      position: [0, 0], bottomBar: false, exit: '❌ Exit Preview',
    });
    const during = await pageState(page);
    assert.deepEqual([during.preview, during.liveList, during.exitShown, during.buttonsHidden], [true, false, true, [true, true, true, true]]);
    // Nothing of the editor changed, and nothing was asked.
    assert.deepEqual([during.unsaved, during.draft], [before.unsaved, before.draft]);
    assert.deepEqual(await rows(page), rowsBefore);
    assert.equal(await confirmation(page), null);

    // A second start while it runs changes nothing.
    assert.equal(await page.evaluate(() => startPreviewMode(0)), false);
    assert.equal((await questionScreen(page)).text, 'third round text');

    await page.click('#exitPreviewBtn');
    await settled(page);
    assert.deepEqual(sameView(await pageState(page), before), { ...sameView(before, before), screen: 'creator' });
    assert.deepEqual(await rows(page), rowsBefore);
    assert.equal(await confirmation(page), null);
    assert.deepEqual(await page.evaluate(() => window.__navigated), ['question', 'creator']);

    // A second exit (a double click) does nothing.
    assert.equal(await page.evaluate(() => exitPreviewMode()), false);
    assert.deepEqual(sameView(await pageState(page), before), { ...sameView(before, before), screen: 'creator' });

    // The unsaved edits are still guarded.
    await page.click('#creatorBackToStudioBtn');
    await page.waitForFunction(() => !document.getElementById('confirmationModalOverlay').hidden);
    assert.equal((await confirmation(page)).title, 'Unsaved quiz changes');
    await answerConfirmation(page, false);
    assert.equal(await screen(page), 'creator');
  });

  await t.test('the row is read from its controls; a word answer and the letters stay as they were', async () => {
    await editBig(page);
    // Typed without an input event reaching the list: the preview still reads it.
    await page.evaluate(() => {
      document.querySelector('#creatorQuestionList .creator-row-card[data-index="12"] .creator-field[data-field="question"]').value = 'typed';
    });
    const cases = [
      // [row, the previewed question's answer and options, the row's answer afterwards]
      [12, ['Paris', { A: '', B: '', C: '', D: '' }, 'typed'], 'Paris'],
      [13, ['C', { A: 'w', B: 'x', C: 'y', D: 'z' }, 'letters'], 'C'],
      // A letter choice that shows no letter leaves the stored answer alone.
      [14, ['Paris', { A: 'a', B: 'b', C: 'c', D: 'd' }, 'no letter'], 'Paris'],
    ];
    for (const [index, shown, kept] of cases) {
      await preview(page, index);
      const copy = await page.evaluate(() => [questions[0].answer, questions[0].options, questions[0].question]);
      assert.deepEqual(copy, shown, `row ${index}`);
      await page.click('#exitPreviewBtn');
      assert.equal((await rows(page))[index].answer, kept, `row ${index}`);
    }
    assert.equal((await rows(page))[13].round, 2);
  });

  await t.test('the logo ends the preview on Home without asking; the edits stay held; the active pack keeps its questions', async () => {
    await editBig(page);
    await page.evaluate(() => saveCreatorDraft());
    const rowsBefore = await rows(page);
    await preview(page, 13);
    await page.click('#topbarBrand');
    await page.waitForFunction(() => AppRouter.activeScreen === 'home');
    const after = await pageState(page);
    assert.deepEqual([after.preview, after.liveList, after.exitShown, after.buttonsHidden], [false, true, false, [false, false, false, false]]);
    assert.equal(await confirmation(page), null);
    assert.equal(await page.evaluate(() => CreatorUnsavedChanges.hasChanges()), true);
    // The editor still holds its rows when it is shown again.
    await page.evaluate(() => AppRouter.navigate('creator'));
    assert.deepEqual(await rows(page), rowsBefore);
  });

  await t.test('a pack dropped during the preview is not imported; after the exit a drop imports', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-preview-'));
    t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
    host.admit(dir);
    const csv = path.join(dir, 'Dropped-Pack.csv');
    fs.writeFileSync(csv, 'round,type,question,answer,media\n1,text,Dropped?,Yes,\n');
    await editBig(page);
    const packsBefore = Object.keys(host.readJson('library.json')).sort();
    await preview(page, 12);
    host.emit('drag-drop', { paths: [csv] });
    await page.waitForFunction(() => document.getElementById('toast').textContent === 'Exit the preview before importing a pack.');
    assert.equal((await questionScreen(page)).text, 'third round text');
    await page.click('#exitPreviewBtn');
    assert.equal((await pageState(page)).liveList, true);
    assert.deepEqual(Object.keys(host.readJson('library.json')).sort(), packsBefore);

    host.emit('drag-drop', { paths: [csv] });
    await page.waitForFunction(() => currentQuizName === 'Dropped Pack');
  });

  await t.test('a pack made active during the preview stays active after it', async () => {
    await editBig(page);
    await preview(page, 12);
    await page.evaluate(() => loadQuizPackById('other'));
    await page.click('#exitPreviewBtn');
    assert.deepEqual(await page.evaluate(() => [currentQuizName, questions.map((x) => x.question)]), ['Other', ['other one']]);
    assert.deepEqual(b.pageErrors, []);
  });
});

test('the preview in the timed mode', async (t) => {
  const b = await studioBrowser(t);
  const { page } = b;
  await page.clock.install();
  await b.open(PACKS);
  await page.clock.pauseAt(Date.now() + 60000);
  await page.evaluate(() => {
    window.playTone = () => {};
    document.querySelector('input[name="progressionMode"][value="timer"]').checked = true;
    el.timerSecondsInput.value = '5';
  });

  await t.test('a preview that runs out reaches round 1\'s break with the exit button; the exit returns', async () => {
    await editBig(page);
    await preview(page, 12);
    assert.equal(await page.evaluate(() => PresenterTimer.state().timer), true);
    await page.clock.runFor(5000);
    await page.waitForFunction(() => AppRouter.activeScreen === 'break');
    assert.deepEqual(await page.evaluate(() => [el.breakTitle.textContent, isPreviewMode]), ['Round 1 complete', true]);
    assert.equal((await pageState(page)).exitShown, true);
    await page.click('#exitPreviewBtn');
    const after = await pageState(page);
    assert.deepEqual([after.screen, after.preview, after.liveList], ['creator', false, true]);
  });

  await t.test('a clip playing in the preview stops at the exit; nothing of it reaches the editor later', async (t2) => {
    await editBig(page);
    await page.selectOption(`${row(12)} .creator-type-select`, 'music');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click(`${row(12)} .creator-browse-btn`)]);
    await chooser.setFiles(chooserFiles(t2)('tune.wav', wavBytes(20)));
    await page.waitForFunction(() => !!creatorRows[12]._tempObjectUrl);
    const rowsBefore = await rows(page);
    const url = await page.evaluate(() => creatorRows[12]._tempObjectUrl);

    await preview(page, 12);
    assert.equal(await page.evaluate(() => PresenterTimer.state().waiting), true, 'the audio wait runs');
    await page.clock.runFor(3000);
    await page.waitForFunction(() => !el.audioPlayer.paused);
    assert.equal(await page.evaluate(() => el.audioPlayer.getAttribute('src')), url);

    await recordNavigations(page);
    await page.click('#exitPreviewBtn');
    assert.deepEqual(await page.evaluate(() => ({ ...PresenterTimer.state(), paused: el.audioPlayer.paused, src: el.audioPlayer.getAttribute('src') })),
      { timer: false, wait: false, waiting: false, paused: true, src: null });
    // Long after the clip's end and any timer it could have started: still the editor, unchanged.
    await page.clock.runFor(60000);
    assert.deepEqual(await page.evaluate(() => window.__navigated), ['creator']);
    assert.deepEqual(await rows(page), rowsBefore);
    // The row's picked file is the editor's and still usable.
    assert.equal(await page.evaluate((u) => fetch(u).then(() => 'loaded', () => 'released'), url), 'loaded');
    assert.deepEqual(b.pageErrors, []);
  });
});
