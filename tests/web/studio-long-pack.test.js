'use strict';
// A 500-question pack in the studio editor on the real main page in Chromium over the fake host,
// right after it was opened, while the cards past the first screen are still being built: the
// save finds and shows a refused row far down, Tab goes on into the next row, a list scrolled to
// its end gets the rest, rows added and deleted keep the list in step, leaving the editor holds
// the build; and text typed in a row reaches the draft however the typing ends.

const test = require('node:test');
const assert = require('node:assert/strict');
const { DRAFT_KEY, q, studioBrowser, statusText, recordRowScrolls } = require('./studio-page');

const COUNT = 500;
const FAR = 480;
const QUESTIONS = Array.from({ length: COUNT }, (_, i) => q(1 + Math.floor(i / 50), `Question text ${i}`, i === FAR ? { answer: '' } : {}));

function row(index) {
  return `#creatorQuestionList .creator-row-card[data-index="${index}"]`;
}

/** Opens the long pack on its Questions tab; answers how many cards the list held just then. */
function openLong(page) {
  return page.evaluate(async () => {
    creatorHasUnsavedChanges = false;
    await openCreatorEdit('long');
    switchCreatorTab('questions');
    return document.querySelectorAll('#creatorQuestionList .creator-row-card').length;
  });
}

/** Waits for every row's card; answers each card's position, title and question as shown. */
async function cards(page) {
  await page.waitForFunction(() => document.querySelectorAll('#creatorQuestionList .creator-row-card').length === creatorRows.length);
  return page.evaluate(() => [...document.querySelectorAll('#creatorQuestionList .creator-row-card')].map((card) => [
    card.dataset.index, card.querySelector('.creator-row-title').textContent, card.querySelector('[data-field="question"]').value]));
}

function expected(questions) {
  return questions.map((x, i) => [String(i), `Question ${i + 1}`, x.question]);
}

function draftQuestion(page, index) {
  return page.evaluate(([key, i]) => {
    const draft = localStorage.getItem(key);
    return draft === null ? null : JSON.parse(draft).questions[i].question;
  }, [DRAFT_KEY, index]);
}

test('a 500-question pack just opened in the studio editor', async (t) => {
  const { page, open, pageErrors } = await studioBrowser(t);
  await open({ long: { name: 'Long', author: 'Ann', questions: QUESTIONS } });

  await t.test('a save refused for row 481 builds, scrolls to and centres that row and names it', async () => {
    await recordRowScrolls(page);
    const saved = await page.evaluate(async () => {
      creatorHasUnsavedChanges = false;
      await openCreatorEdit('long');
      switchCreatorTab('questions');
      const built = document.querySelectorAll('#creatorQuestionList .creator-row-card').length;
      return { built, answer: await finalizeCreatorQuiz(false) };
    });
    assert.ok(saved.built < FAR, `only ${saved.built} cards were built when the save began`);
    assert.equal(saved.answer, false);
    assert.equal(await statusText(page), `⚠️ Question ${FAR + 1} is missing a question or answer.`);
    assert.deepEqual(await page.evaluate(() => window.__scrolls), [{ index: String(FAR), options: { behavior: 'smooth', block: 'center' } }]);
    await page.waitForFunction((sel) => {
      const box = document.querySelector(sel).getBoundingClientRect();
      return box.top >= 0 && box.bottom <= window.innerHeight;
    }, row(FAR));
    assert.deepEqual(await cards(page), expected(QUESTIONS));
  });

  await t.test('Tab from the last card built moves into the next row, not past the list', async () => {
    // The build's later slices are held, so the key surely comes while their cards are missing.
    const built = await page.evaluate(async () => {
      window.__held = [];
      window.__setTimeout = window.setTimeout;
      window.setTimeout = (run, ms, ...rest) => (run.name === 'buildSlice' ? (window.__held.push(run), -1) : window.__setTimeout(run, ms, ...rest));
      creatorHasUnsavedChanges = false;
      await openCreatorEdit('long');
      switchCreatorTab('questions');
      const cardsNow = document.querySelectorAll('#creatorQuestionList .creator-row-card');
      cardsNow[cardsNow.length - 1].querySelector('[data-field="answer"]').focus();
      return cardsNow.length;
    });
    try {
      assert.ok(built < COUNT, `${built} cards`);
      await page.keyboard.press('Tab');
      const focused = await page.evaluate(() => [document.activeElement.closest('.creator-row-card')?.dataset.index,
        document.activeElement.classList.contains('creator-preview-btn')]);
      assert.deepEqual(focused, [String(built), true]);
    } finally {
      await page.evaluate(() => { window.setTimeout = window.__setTimeout; });
    }
    assert.deepEqual(await cards(page), expected(QUESTIONS));
  });

  await t.test('a list scrolled near its last card built gets the rest at once', async () => {
    const built = await page.evaluate(async () => {
      window.__setTimeout = window.__setTimeout || window.setTimeout;
      window.setTimeout = (run, ms, ...rest) => (run.name === 'buildSlice' ? -1 : window.__setTimeout(run, ms, ...rest));
      creatorHasUnsavedChanges = false;
      await openCreatorEdit('long');
      switchCreatorTab('questions');
      return document.querySelectorAll('#creatorQuestionList .creator-row-card').length;
    });
    try {
      assert.ok(built < COUNT, `${built} cards`);
      await page.evaluate(() => { document.getElementById('mainContent').scrollTop = 1e9; });
      assert.deepEqual(await cards(page), expected(QUESTIONS));
    } finally {
      await page.evaluate(() => { window.setTimeout = window.__setTimeout; });
    }
  });

  await t.test('rows deleted and added while the cards are still coming keep the list in step', async () => {
    await openLong(page);
    await page.evaluate(() => {
      deleteCreatorRow(0);
      deleteCreatorRow(3);
      deleteCreatorRow(300);
      addCreatorRow();
    });
    const left = QUESTIONS.filter((_, i) => ![0, 4, 302].includes(i));
    assert.deepEqual(await cards(page), expected([...left, { question: '' }]));
    assert.equal(await page.evaluate(() => creatorRows.length), COUNT - 2);
  });

  await t.test('leaving the editor holds the build; coming back finishes it', async () => {
    const held = await page.evaluate(async () => {
      creatorHasUnsavedChanges = false;
      await openCreatorEdit('long');
      AppRouter.navigate('home');
      const count = () => document.querySelectorAll('#creatorQuestionList .creator-row-card').length;
      const before = count();
      // Several turns of the event loop, each long enough for a slice to have run.
      for (let i = 0; i < 10; i++) await new Promise((resolve) => setTimeout(resolve, 20));
      return [before, count(), AppRouter.activeScreen];
    });
    assert.equal(held[0], held[1]);
    assert.ok(held[0] < COUNT);
    assert.equal(held[2], 'home');
    await page.evaluate(() => AppRouter.navigate('creator'));
    assert.deepEqual(await cards(page), expected(QUESTIONS));
  });

  await t.test('text typed in a row reaches the draft however the typing ends', async () => {
    // Each way of ending runs in the same task as the keystroke, before any timer could write.
    const ENDINGS = [
      ['the field left', 'field.blur();'],
      ['the page hidden', "window.dispatchEvent(new Event('pagehide'));"],
      ['the page about to unload', "window.dispatchEvent(new Event('beforeunload', { cancelable: true }));"],
      ['the preview started', 'startPreviewMode(300);'],
      ['a save (refused for row 481)', 'finalizeCreatorQuiz(false);'],
    ];
    for (const [name, end] of ENDINGS) {
      await openLong(page);
      const draft = await page.evaluate(([key, code]) => {
        const field = document.querySelector('#creatorQuestionList .creator-row-card[data-index="3"] [data-field="question"]');
        field.focus();
        field.value = 'typed and gone';
        field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText' }));
        const typed = localStorage.getItem(key);
        new Function('field', code)(field);
        const record = localStorage.getItem(key);
        return [typed, record && JSON.parse(record).questions[3].question];
      }, [DRAFT_KEY, end]);
      assert.deepEqual(draft, [null, 'typed and gone'], name);
      assert.equal(await page.evaluate(() => CreatorUnsavedChanges.hasChanges()), true, name);
      await page.evaluate(() => { if (isPreviewMode) exitPreviewMode(); });
    }

    // With nothing else happening, the draft follows within a moment.
    await openLong(page);
    await page.locator(`${row(7)} [data-field="question"]`).pressSequentially('abc');
    const typed = await page.inputValue(`${row(7)} [data-field="question"]`);
    assert.match(typed, /abc/);
    await page.waitForFunction(([key, text]) => JSON.parse(localStorage.getItem(key) || 'null')?.questions[7].question === text, [DRAFT_KEY, typed]);

    // Typed, then the page reloaded at once: the text is in the draft the next start finds.
    await openLong(page);
    await page.locator(`${row(9)} [data-field="question"]`).pressSequentially('xyz');
    const typedLast = await page.inputValue(`${row(9)} [data-field="question"]`);
    assert.match(typedLast, /xyz/);
    page.once('dialog', (dialog) => dialog.accept());
    await page.reload();
    await page.waitForFunction(() => typeof AppRouter !== 'undefined' && AppRouter.activeScreen === 'home');
    assert.equal(await draftQuestion(page, 9), typedLast);
  });

  assert.deepEqual(pageErrors, []);
});
