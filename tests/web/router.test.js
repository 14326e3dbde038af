'use strict';
// The navigation shell in Chromium on the real main page: the two guards and the preview
// bypass, what every target shows and hides, the awaitable outcome, the sidebar, the help body
// on the Help screen, the celebration and the scroll.

const test = require('node:test');
const assert = require('node:assert/strict');
const { startBrowser, openMainPage, recordNavigations } = require('./main-page');

const SCREENS = ['home', 'library', 'studioLibrary', 'discover', 'settings', 'help', 'setup', 'welcome',
  'splash', 'question', 'break', 'answers', 'final', 'scoreEntry', 'creator'];
const PRESENTATION = ['setup', 'welcome', 'splash', 'question', 'break', 'answers', 'final', 'scoreEntry'];
const SIDEBAR_ROUTES = ['home', 'library', 'discover', 'studioLibrary', 'help', 'settings'];

const UNSAVED = 'Unsaved quiz changes';
const RUNNING = 'Please confirm';
const RUNNING_MESSAGE = 'You have an active quiz running. Are you sure you want to exit to the main menu?';

// Stand-ins for the editor's unsaved state, the preview flag and the celebration, whether or not
// the modules that own them are on the page yet.
async function installStandIns(page) {
  await page.evaluate(() => {
    window.__editor = { dirty: false, discards: 0 };
    const editor = {
      hasChanges: () => window.__editor.dirty,
      discard: () => { window.__editor.dirty = false; window.__editor.discards += 1; },
    };
    if (typeof CreatorUnsavedChanges === 'undefined') window.CreatorUnsavedChanges = editor;
    else Object.assign(CreatorUnsavedChanges, editor);
    window.__fireworks = [];
    const fireworks = { start: () => window.__fireworks.push('start'), stop: () => window.__fireworks.push('stop') };
    if (typeof Fireworks === 'undefined') window.Fireworks = fireworks;
    else Object.assign(Fireworks, fireworks);
    // eslint-disable-next-line no-global-assign
    isPreviewMode = false;
  });
}

/** Puts the shell on `from` with no question pending, then sets the editor and preview state. */
async function arrange(page, { from, dirty, preview }) {
  await page.evaluate(({ from: screen, dirty: isDirty, preview: inPreview }) => {
    // With nothing unsaved and the preview flag up, no question can stop these two steps.
    window.__editor.dirty = false;
    // eslint-disable-next-line no-global-assign
    isPreviewMode = true;
    AppRouter.navigate('home');
    AppRouter.navigate(screen);
    window.__editor.dirty = isDirty;
    // eslint-disable-next-line no-global-assign
    isPreviewMode = inPreview;
    window.__editor.discards = 0;
  }, { from, dirty, preview });
  await recordNavigations(page);
}

async function dialogState(page) {
  return page.evaluate(() => {
    const overlay = document.getElementById('confirmationModalOverlay');
    if (overlay.hidden) return null;
    return {
      title: document.getElementById('confirmationModalTitle').textContent,
      message: document.getElementById('confirmationModalMessage').textContent,
      confirm: document.getElementById('confirmationModalConfirmBtn').textContent,
      cancel: document.getElementById('confirmationModalCancelBtn').textContent,
    };
  });
}

test('navigation shell', async (t) => {
  const env = await startBrowser();
  t.after(() => env.close());
  const { page } = env;
  await openMainPage(page);
  await installStandIns(page);

  await t.test('guards: who asks, what declining and accepting leave, how many app-navigated', async (t2) => {
    // asks: null (no question) or the dialog's title; after: screens after decline / accept.
    const cases = [
      { from: 'creator', to: 'library', dirty: true, preview: false, asks: UNSAVED, declined: 'creator', accepted: 'library' },
      { from: 'creator', to: 'home', dirty: true, preview: false, asks: UNSAVED, declined: 'creator', accepted: 'home' },
      { from: 'creator', to: 'library', dirty: false, preview: false, asks: null, accepted: 'library' },
      { from: 'creator', to: 'creator', dirty: true, preview: false, asks: null, accepted: 'creator' },
      { from: 'creator', to: 'question', dirty: true, preview: true, asks: null, accepted: 'question' },
      { from: 'question', to: 'home', dirty: false, preview: false, asks: RUNNING, declined: 'question', accepted: 'home' },
      { from: 'welcome', to: 'library', dirty: false, preview: false, asks: RUNNING, declined: 'welcome', accepted: 'library' },
      { from: 'final', to: 'home', dirty: true, preview: false, asks: RUNNING, declined: 'final', accepted: 'home' },
      { from: 'final', to: 'setup', dirty: false, preview: false, asks: null, accepted: 'setup' },
      { from: 'question', to: 'break', dirty: false, preview: false, asks: null, accepted: 'break' },
      { from: 'question', to: 'creator', dirty: true, preview: false, asks: null, accepted: 'creator' },
      { from: 'setup', to: 'home', dirty: false, preview: false, asks: null, accepted: 'home' },
      { from: 'home', to: 'home', dirty: false, preview: false, asks: null, accepted: 'home' },
      // During the one-question preview nothing is asked: the edits stay held in memory.
      { from: 'question', to: 'home', dirty: false, preview: true, asks: null, accepted: 'home' },
      { from: 'break', to: 'creator', dirty: true, preview: true, asks: null, accepted: 'creator' },
      { from: 'question', to: 'home', dirty: true, preview: true, asks: null, accepted: 'home' },
    ];
    for (const c of cases) {
      const label = `${c.from} → ${c.to}${c.dirty ? ', unsaved edits' : ''}${c.preview ? ', preview' : ''}`;
      await t2.test(label, async () => {
        const answers = c.asks ? ['decline', 'accept'] : ['none'];
        for (const answer of answers) {
          await arrange(page, c);
          const returned = await page.evaluate((to) => {
            const value = AppRouter.navigate(to);
            return value === undefined ? 'undefined' : value;
          }, c.to);
          const dialog = await dialogState(page);
          if (!c.asks) {
            assert.equal(returned, 'undefined');
            assert.equal(dialog, null);
          } else {
            assert.equal(returned, false, 'answers false at once when it asks');
            assert.equal(dialog && dialog.title, c.asks);
            assert.equal(await page.evaluate(() => AppRouter.activeScreen), c.from, 'nothing changes while it asks');
            assert.deepEqual(await page.evaluate(() => window.__navigated), []);
            await page.click(answer === 'accept' ? '#confirmationModalConfirmBtn' : '#confirmationModalCancelBtn');
          }
          await page.waitForFunction(() => document.getElementById('confirmationModalOverlay').hidden);
          const after = await page.evaluate(() => ({ screen: AppRouter.activeScreen, navigated: window.__navigated,
            discards: window.__editor.discards }));
          if (answer === 'decline') {
            assert.deepEqual(after, { screen: c.declined, navigated: [], discards: 0 });
          } else {
            assert.equal(after.screen, c.accepted);
            assert.deepEqual(after.navigated, [c.accepted]);
            assert.equal(after.discards, c.asks === UNSAVED ? 1 : 0);
          }
        }
      });
    }
  });

  await t.test('the two questions have their own texts', async () => {
    await arrange(page, { from: 'creator', dirty: true, preview: false });
    await page.evaluate(() => AppRouter.navigate('library'));
    assert.deepEqual(await dialogState(page), {
      title: UNSAVED,
      message: 'You have unsaved quiz changes. If you leave now, those changes will be lost.',
      confirm: 'Leave without saving',
      cancel: 'Stay and save',
    });
    await page.click('#confirmationModalCancelBtn');
    await arrange(page, { from: 'question', dirty: false, preview: false });
    await page.evaluate(() => AppRouter.navigate('home'));
    assert.deepEqual(await dialogState(page), { title: RUNNING, message: RUNNING_MESSAGE, confirm: 'Continue', cancel: 'Cancel' });
    await page.click('#confirmationModalCancelBtn');
  });

  await t.test('navigateAndWait answers whether the navigation happened', async () => {
    await arrange(page, { from: 'question', dirty: false, preview: false });
    const declined = page.evaluate(() => AppRouter.navigateAndWait('home'));
    await page.waitForSelector('#confirmationModalOverlay:not([hidden])');
    await page.click('#confirmationModalCancelBtn');
    assert.equal(await declined, false);

    const accepted = page.evaluate(() => AppRouter.navigateAndWait('home'));
    await page.waitForSelector('#confirmationModalOverlay:not([hidden])');
    await page.click('#confirmationModalConfirmBtn');
    assert.equal(await accepted, true);

    // Accepting the unsaved-edits question first, then going on, counts as done.
    await arrange(page, { from: 'creator', dirty: true, preview: false });
    const afterEdits = page.evaluate(() => AppRouter.navigateAndWait('library'));
    await page.waitForSelector('#confirmationModalOverlay:not([hidden])');
    await page.click('#confirmationModalConfirmBtn');
    assert.equal(await afterEdits, true);
    assert.equal(await page.evaluate(() => AppRouter.navigateAndWait('settings')), true);
    assert.equal(await page.evaluate(() => AppRouter.navigateAndWait('nowhere')), false);
  });

  await t.test('leaving a running quiz stops the celebration and pauses the clip', async () => {
    await arrange(page, { from: 'question', dirty: false, preview: false });
    await page.evaluate(() => {
      const player = document.getElementById('audioPlayer');
      window.__paused = 0;
      Object.defineProperty(player, 'paused', { configurable: true, get: () => false });
      player.pause = () => { window.__paused += 1; };
    });
    await page.evaluate(() => AppRouter.navigate('final'));
    await page.evaluate(() => { window.__fireworks = []; AppRouter.navigate('home'); });
    await page.click('#confirmationModalConfirmBtn');
    await page.waitForFunction(() => AppRouter.activeScreen === 'home');
    assert.equal(await page.evaluate(() => window.__paused), 1);
    assert.deepEqual(await page.evaluate(() => window.__fireworks), ['stop', 'stop']);
    await page.evaluate(() => { delete document.getElementById('audioPlayer').paused; });
  });

  await t.test('visibility over all fifteen targets', async (t2) => {
    for (const target of SCREENS) {
      await t2.test(target, async () => {
        await arrange(page, { from: 'home', dirty: false, preview: false });
        await page.evaluate(() => { window.__fireworks = []; });
        await page.evaluate((to) => AppRouter.navigate(to), target);
        const seen = await page.evaluate((screens) => ({
          shown: screens.filter((name) => !document.getElementById(`${name}Screen`).hidden),
          active: screens.filter((name) => document.getElementById(`${name}Screen`).classList.contains('active')),
          bodyScreen: document.body.getAttribute('data-active-screen'),
          sidebarHidden: document.querySelector('aside.sidebar').hidden,
          sidebarDisplay: getComputedStyle(document.querySelector('aside.sidebar')).display,
          topbarHidden: document.querySelector('header.topbar').hidden,
          consoleTitleHidden: document.getElementById('topbarHostConsoleTitle').hidden,
          currentQuizHidden: document.getElementById('topbarCurrentQuizContainer').hidden,
          footerHidden: document.getElementById('navigation').hidden,
          activeItems: Array.from(document.querySelectorAll('.nav-item.active')).map((n) => n.getAttribute('data-route')),
          navigated: window.__navigated,
          fireworks: window.__fireworks,
        }), SCREENS);
        const presentation = PRESENTATION.includes(target);
        assert.deepEqual(seen, {
          shown: [target],
          active: [target],
          bodyScreen: target,
          sidebarHidden: presentation,
          sidebarDisplay: presentation ? 'none' : 'flex',
          topbarHidden: !presentation,
          consoleTitleHidden: target !== 'setup',
          currentQuizHidden: target === 'setup',
          footerHidden: target !== 'question',
          activeItems: SIDEBAR_ROUTES.includes(target) ? [target] : [],
          navigated: [target],
          fireworks: [target === 'final' ? 'start' : 'stop'],
        });
      });
    }
  });

  await t.test('the question footer stays hidden during the preview', async () => {
    await arrange(page, { from: 'creator', dirty: false, preview: true });
    await page.evaluate(() => AppRouter.navigate('question'));
    assert.equal(await page.evaluate(() => document.getElementById('navigation').hidden), true);
  });

  await t.test('every change of screen resolves the theme; one question to the next once it is painted', async (t2) => {
    // [from, to, resolutions started with the navigation, resolutions left for after the paint]
    const cases = [['setup', 'setup', 1, 0], ['splash', 'question', 1, 0], ['question', 'question', 0, 1],
      ['question', 'break', 1, 0], ['break', 'question', 1, 0]];
    for (const [from, to, atOnce, afterPaint] of cases) {
      await t2.test(`${from} to ${to}`, async () => {
        await arrange(page, { from, dirty: false, preview: false });
        const seen = await page.evaluate(async (target) => {
          const realTheme = window.updateTheme;
          const realPaint = window.NextPaint;
          const painted = [];
          let count = 0;
          window.updateTheme = () => { count += 1; };
          window.NextPaint = { after: (work) => painted.push(work) };
          try {
            AppRouter.navigate(target);
            await new Promise((resolve) => setTimeout(resolve, 0));
            const atOnce = count;
            for (const work of painted.splice(0)) work();
            await new Promise((resolve) => setTimeout(resolve, 0));
            return { atOnce, afterPaint: count - atOnce };
          } finally {
            window.updateTheme = realTheme;
            window.NextPaint = realPaint;
          }
        }, to);
        assert.deepEqual(seen, { atOnce, afterPaint });
      });
    }
  });

  await t.test('sidebar items navigate and showScreen is navigate', async () => {
    await arrange(page, { from: 'home', dirty: false, preview: false });
    for (const route of SIDEBAR_ROUTES) {
      await page.click(`.nav-item[data-route="${route}"]`);
      assert.equal(await page.evaluate(() => AppRouter.activeScreen), route);
    }
    assert.equal(await page.evaluate(() => window.location.hash), '', 'the link default is suppressed');
    assert.equal(await page.evaluate(() => window.showScreen === AppRouter.navigate), true);
    assert.deepEqual(await page.evaluate(() => AppRouter.screens), SCREENS);
  });

  await t.test('the Help screen takes the help body and the modal takes it back with the same tab', async () => {
    await arrange(page, { from: 'help', dirty: false, preview: false });
    assert.equal(await page.evaluate(() => document.querySelector('.help-modal-body').parentElement.id), 'helpScreenContainer');
    await page.click('#helpScreenContainer [data-help-tab="media"]');
    await page.evaluate(() => { AppRouter.navigate('setup'); });
    await page.click('#helpButton');
    await page.waitForFunction(() => isHelpModalOpen());
    const seen = await page.evaluate(() => ({
      parent: document.querySelector('.help-modal-body').parentElement.id,
      activeTab: document.querySelector('.help-tab-btn.active').getAttribute('data-help-tab'),
      activePanels: Array.from(document.querySelectorAll('.help-panel.active')).map((p) => p.id),
      shownPanels: Array.from(document.querySelectorAll('.help-panel')).filter((p) => getComputedStyle(p).display !== 'none').map((p) => p.id),
    }));
    assert.deepEqual(seen, { parent: 'helpModalBox', activeTab: 'media', activePanels: ['helpTab-media'], shownPanels: ['helpTab-media'] });
    await page.click('#closeHelpModal');
    await page.waitForFunction(() => document.getElementById('helpOverlay').hidden);
  });

  await t.test('skipScroll keeps the content area where it is; otherwise it goes to the top', async () => {
    await arrange(page, { from: 'library', dirty: false, preview: false });
    await page.evaluate(() => {
      const filler = document.createElement('div');
      filler.id = 'filler';
      filler.style.height = '5000px';
      document.getElementById('libraryScreen').appendChild(filler);
      document.querySelector('.main-content').scrollTop = 1200;
      AppRouter.navigate('library', true);
    });
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => document.querySelector('.main-content').scrollTop), 1200);
    await page.evaluate(() => AppRouter.navigate('library'));
    await page.waitForFunction(() => document.querySelector('.main-content').scrollTop === 0);
    await page.evaluate(() => document.getElementById('filler').remove());
  });

  await t.test('after a navigation the focus is on the new screen\'s heading, without scrolling', async (t2) => {
    // Management screens by heading text; Home's only h1 is part of its hero button, so the
    // screen itself takes the focus. The presentation screens take their first h1, or the
    // screen when they have none.
    const HEADINGS = { home: null, library: 'My Library', studioLibrary: 'Studio Library',
      discover: 'Explore Quiz Packs', settings: 'Settings', help: 'Trivia Host Help Guide', creator: 'My Quiz Pack' };
    for (const target of SCREENS) {
      await t2.test(target, async () => {
        await arrange(page, { from: target === 'home' ? 'library' : 'home', dirty: false, preview: false });
        // The smooth scroll to the top that arranging started must be over first: at the top and
        // still. (Run by the compositor, a scroll can look still for a few frames on a busy machine.)
        await page.evaluate(async () => {
          const content = document.querySelector('.main-content');
          const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
          for (let still = 0; still < 3;) {
            await frame();
            still = content.scrollTop === 0 ? still + 1 : 0;
          }
        });
        await page.evaluate(() => {
          const filler = document.createElement('div');
          filler.id = 'filler';
          filler.style.height = '5000px';
          // The presentation screens lay the content out as a column that would squash it.
          filler.style.flexShrink = '0';
          const content = document.getElementById('mainContent');
          content.appendChild(filler);
          // Only the focus may move the content here, not the anchoring of a changed layout.
          content.style.overflowAnchor = 'none';
          document.querySelector('.main-content').scrollTop = 900;
          const sideItem = document.querySelector('.nav-item[data-route="help"]');
          sideItem.focus();
        });
        const seen = await page.evaluate((to) => {
          AppRouter.navigate(to, true);
          const node = document.activeElement;
          const section = document.getElementById(`${to}Screen`);
          // Shown only: the final screen's headings sit in panels its presenter shows one of.
          const firstHeading = Array.from(section.querySelectorAll('h1'))
            .find((h) => !h.closest('[role="button"]') && h.checkVisibility()) || null;
          return {
            isSection: node === section,
            isFirstHeading: node === firstHeading,
            text: node.textContent,
            tabIndex: node.tabIndex,
            scrollTop: document.querySelector('.main-content').scrollTop,
          };
        }, target);
        await page.evaluate(() => {
          document.getElementById('filler').remove();
          document.getElementById('mainContent').style.overflowAnchor = '';
        });
        if (target in HEADINGS) {
          if (HEADINGS[target] === null) assert.equal(seen.isSection, true);
          else assert.deepEqual([seen.isFirstHeading, seen.text], [true, HEADINGS[target]]);
        } else {
          assert.equal(seen.isSection || seen.isFirstHeading, true, 'the first h1, else the screen');
        }
        assert.equal(seen.tabIndex, -1, 'reachable by script, not by Tab');
        assert.equal(seen.scrollTop, 900, 'the focus does not scroll');
      });
    }
  });

  await t.test('the focus stays where it is on a redraw of the same screen, under a dialog, and where a listener put it', async () => {
    await arrange(page, { from: 'library', dirty: false, preview: false });
    await page.focus('#libraryImportPackBtn');
    await page.evaluate(() => AppRouter.navigate('library'));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'libraryImportPackBtn');

    await arrange(page, { from: 'setup', dirty: false, preview: false });
    await page.click('#helpButton');
    await page.waitForFunction(() => isHelpModalOpen());
    await page.evaluate(() => AppRouter.navigate('welcome'));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'closeHelpModal');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.getElementById('helpOverlay').hidden);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'helpButton');

    await arrange(page, { from: 'home', dirty: false, preview: false });
    await page.evaluate(() => {
      const onFinal = (event) => {
        if (event.detail !== 'final') return;
        window.removeEventListener('app-navigated', onFinal);
        const panel = document.getElementById('leaderboardPanel');
        const title = document.createElement('h1');
        title.id = 'builtTitle';
        // Ahead of the panel the presenter shows, whose own heading would come first otherwise.
        panel.before(title);
      };
      window.addEventListener('app-navigated', onFinal);
      AppRouter.navigate('final');
    });
    assert.equal(await page.evaluate(() => document.activeElement.id), 'builtTitle', 'a heading built on app-navigated takes it');
    await page.evaluate(() => document.getElementById('builtTitle').remove());
  });

  await t.test('the final screen focuses the heading of the panel its presenter shows', async (t2) => {
    const cases = [
      { name: 'with teams', teams: [{ name: 'Owls' }], heading: 'Final Results', panel: 'leaderboardPanel' },
      { name: 'without teams', teams: null, heading: 'Final scores', panel: 'scoringGuidePanel' },
    ];
    for (const c of cases) {
      await t2.test(c.name, async () => {
        await arrange(page, { from: 'home', dirty: false, preview: false });
        const seen = await page.evaluate((teamList) => {
          // The panels start hidden; only the presenter's app-navigated listener shows one.
          document.getElementById('leaderboardPanel').hidden = true;
          document.getElementById('scoringGuidePanel').hidden = true;
          const hadTeams = 'teams' in window;
          const oldTeams = window.teams;
          window.teams = teamList || [];
          try {
            AppRouter.navigate('final');
          } finally {
            if (hadTeams) window.teams = oldTeams;
            else delete window.teams;
          }
          const node = document.activeElement;
          return { text: node.textContent, panel: node.parentElement.id, tag: node.tagName };
        }, c.teams);
        assert.deepEqual(seen, { text: c.heading, panel: c.panel, tag: 'H1' });
      });
    }
  });

  await t.test('a declined question leaves the focus on the control that asked', async () => {
    await arrange(page, { from: 'question', dirty: false, preview: false });
    await page.focus('#returnToStartButton');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#confirmationModalOverlay:not([hidden])');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'confirmationModalCancelBtn');
    await page.keyboard.press('Enter');
    assert.deepEqual(await page.evaluate(() => [AppRouter.activeScreen, document.activeElement.id]), ['question', 'returnToStartButton']);
    await page.focus('#returnToStartButton');
    await page.keyboard.press('Enter');
    await page.click('#confirmationModalConfirmBtn');
    await page.waitForFunction(() => AppRouter.activeScreen === 'home');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'homeScreen');
  });

  await t.test('the top-bar logo goes home with Enter and with Space, once per press', async (t2) => {
    for (const key of ['Enter', ' ']) {
      await t2.test(key === ' ' ? 'Space' : key, async () => {
        await arrange(page, { from: 'setup', dirty: false, preview: false });
        await page.evaluate(() => {
          window.__documentKeys = [];
          window.__recordKey = (event) => {
            if (event.target.id === 'topbarBrand') window.__documentKeys.push(event.key);
          };
          document.addEventListener('keydown', window.__recordKey);
        });
        await page.focus('#topbarBrand');
        await page.keyboard.down(key);
        await page.keyboard.down(key); // held: auto-repeat
        await page.keyboard.up(key);
        const seen = await page.evaluate(() => {
          document.removeEventListener('keydown', window.__recordKey);
          return { navigated: window.__navigated, documentKeys: window.__documentKeys };
        });
        // The key stops at the logo, so the presenter's keys never take it as well.
        assert.deepEqual(seen, { navigated: ['home'], documentKeys: [] });
      });
    }

    await t2.test('a held key while the way home is still busy', async () => {
      await arrange(page, { from: 'setup', dirty: false, preview: false });
      await page.evaluate(() => {
        window.__homeCalls = 0;
        // A declared global: it cannot be deleted, only put back.
        window.__realReturnToStart = window.returnToStart;
        window.returnToStart = () => { window.__homeCalls += 1; return new Promise(() => {}); };
      });
      await page.focus('#topbarBrand');
      await page.keyboard.down('Enter');
      await page.keyboard.down('Enter');
      await page.keyboard.down('Enter');
      await page.keyboard.up('Enter');
      assert.equal(await page.evaluate(() => {
        window.returnToStart = window.__realReturnToStart;
        delete window.__realReturnToStart;
        return window.__homeCalls;
      }), 1);
    });
  });

  await t.test('top-bar Home and the logo each go home once per click', async () => {
    for (const selector of ['#topbarLogoImg', '#returnToStartButton']) {
      await arrange(page, { from: 'setup', dirty: false, preview: false });
      await page.evaluate(() => {
        window.__homeRuns = [];
        window.__realReturnToStart = window.returnToStart;
        // Counts the way home and keeps its promise, so the test can wait for it to finish.
        window.returnToStart = () => {
          const run = window.__realReturnToStart();
          window.__homeRuns.push(run);
          return run;
        };
      });
      await page.click(selector);
      const seen = await page.evaluate(async () => {
        const runs = window.__homeRuns.slice();
        const answers = await Promise.all(runs);
        window.returnToStart = window.__realReturnToStart;
        delete window.__realReturnToStart;
        return { answers, navigated: window.__navigated, screen: AppRouter.activeScreen };
      });
      assert.deepEqual(seen, { answers: [true], navigated: ['home'], screen: 'home' }, selector);
    }
  });

  assert.deepEqual(env.pageErrors, []);
});
