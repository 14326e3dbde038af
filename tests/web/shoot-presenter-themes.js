'use strict';
// On demand, not a test: renders every presenter screen in each of the six themes into PNG files
// for a person to look at
//   node tests/web/shoot-presenter-themes.js [--width=N] [--height=N] [out-dir] [theme…]
// with one contact sheet per theme (sheet-<theme>.png).
//
// The real main page runs over the fake host with a small stored pack. Screens the flow reaches
// by itself (setup, welcome, question, break) are reached through it; the Get Ready number, the
// timer ring, the category badge and the answers, score and final screens are filled with a
// fixture DOM where their own modules are absent or draw differently, so every look shows. The
// crowded screens (the longest question with the longest choices, with a picture and with a clip,
// twelve teams with 30-character names and a long pack name) show how each theme fits them.

const fs = require('node:fs');
const path = require('node:path');
const { openPresenter, openPack, question } = require('./presenter-page');
const { pngBytes, wavBytes, storeMediaFile } = require('./media-fixture');
const { LONG_QUESTION, longOption, LONG_TEAM_NAMES, LONG_PACK_NAME } = require('./presenter-fit-fixture');

const THEMES = ['noggintrix-classic', 'classroom', 'kids-party', 'neon-stage', 'disco', 'corporate'];
let VIEWPORT = { width: 1280, height: 800 };

const PACK = {
  name: 'Friday Night Brain Teasers',
  description: 'Five rounds of general knowledge, music and science for the whole pub.',
  category: 'General Knowledge',
  questions: [
    question(1, 'Which planet has the shortest day in the Solar System?', {
      type: 'mc', answer: 'B', category: 'Space & Astronomy',
      options: { A: 'Mercury', B: 'Jupiter', C: 'Saturn', D: 'Neptune' },
    }),
    question(1, 'What is the chemical symbol for gold?', { answer: 'Au' }),
    question(1, 'Who painted the ceiling of the Sistine Chapel?', { answer: 'Michelangelo' }),
    question(1, 'In which year did the Berlin Wall fall?', { answer: '1989' }),
    question(1, 'What is the longest river in Africa?', { answer: 'The Nile' }),
    question(2, 'How many strings does a standard violin have?', { answer: 'Four' }),
    question(3, 'What gas do plants take in from the air?', { answer: 'Carbon dioxide' }),
    question(4, LONG_QUESTION, {
      type: 'mc', answer: 'A', category: 'Ancient History',
      options: { A: longOption('A'), B: longOption('B'), C: longOption('C'), D: longOption('D') },
    }),
    question(4, LONG_QUESTION, { type: 'image', category: 'World Geography', media: 'media/picture.png' }),
    question(4, LONG_QUESTION, { type: 'music', category: 'Music', media: 'media/clip.wav' }),
  ],
};

/** Shows the question at (round position 3, `index`), waiting for its picture when it has one. */
async function showCrowdedQuestion(page, index) {
  await page.evaluate((i) => {
    currentRound = 3;
    currentIndex = i;
    renderQuestionContent();
  }, index);
  await page.waitForFunction(() => [...el.questionImageArea.querySelectorAll('img')].every((img) => img.complete));
}

/** Sets the theme as the host would on the setup screen (a manual choice lasts the run). */
function chooseTheme(page, theme) {
  return page.evaluate((id) => {
    el.themeSelect.value = id;
    el.themeSelect.dispatchEvent(new Event('change', { bubbles: true }));
  }, theme);
}

async function settle(page) {
  await page.evaluate(() => updateTheme());
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

/**
 * Runs in the page: shows the final screen with a leaderboard as the results module draws it
 * (a shared first place, no second, a third, four teams in the grid, the tiebreak banner).
 * Also used by the whole-app shots (tests/app/shoot-final-themes.js).
 */
function finalScreenFixture() {
  AppRouter.navigate('final');
  el.scoringGuidePanel.hidden = true;
  el.leaderboardPanel.hidden = false;
  const make = (tag, className, text) => {
    const n = document.createElement(tag);
    n.className = className;
    if (text !== undefined) n.textContent = text;
    return n;
  };
  if (!el.leaderboardPanel.querySelector('.final-trophy')) {
    el.leaderboardPanel.querySelector('.slide-label').after(make('div', 'final-trophy', '🏆'));
  }
  const badges = (scores) => {
    const box = make('div', 'round-badges');
    scores.forEach((s, i) => box.append(make('span', 'round-badge', `R${i + 1}: ${s === null ? '–' : s}`)));
    return box;
  };
  const total = (value, className) => {
    const n = make('div', className, String(value));
    n.append(' ', make('small', 'points-unit', 'pts'));
    return n;
  };
  const fill = (slot, medal, names, scores, sum) => {
    slot.replaceChildren();
    slot.classList.toggle('is-placeholder', names.length === 0);
    slot.classList.toggle('is-shared', names.length > 1);
    if (names.length === 0) return;
    let nameNode = make('div', 'podium-name', names[0]);
    if (names.length > 1) {
      nameNode = make('div', 'podium-names is-shared');
      const track = make('div', 'podium-names-track');
      for (const n of [...names, ...names]) track.append(make('span', 'podium-name', n));
      nameNode.append(track);
    }
    slot.append(make('div', 'podium-medal', medal), nameNode, badges(scores), total(sum, 'podium-total'));
  };
  fill(el.podiumSecond, '🥈', [], [], 0);
  fill(el.podiumFirst, '🥇', ['Quiz Whizzes', 'Pub Legends'], [9, 8, 10], 27);
  fill(el.podiumThird, '🥉', ['The <Brainy> Bunch'], [7, null, 9], 16);
  el.leaderboardGrid.replaceChildren(...[[4, 'Trivia Newtons', [5, 6, 4], 15], [5, 'Les Quizerables', [4, 5, 5], 14],
    [6, 'Agatha Quiztie', [3, 4], 7], [7, 'Quizteama Aguilera', [2], 2], [8, 'Sherlock Homies', [1], 1]]
    .map(([rank, name, scores, sum]) => {
      const row = make('div', 'leaderboard-row');
      row.append(make('span', 'leaderboard-rank', `#${rank}`), make('span', 'leaderboard-name', name), badges(scores),
        total(sum, 'leaderboard-total'));
      return row;
    }));
  el.tiebreakBanner.hidden = false;
}

// Each screen: how to reach it in the page, then a settle and a shot.
const SCREENS = {
  async setup(page) {
    await page.evaluate(() => AppRouter.navigate('setup'));
    await page.evaluate(() => {
      teams = ['Quiz Whizzes', 'The <Brainy> Bunch', 'Pub Legends'];
      renderTeamChips();
      document.querySelector('input[name="progressionMode"][value="timer"]').click();
    });
  },
  async welcome(page) {
    await page.evaluate(() => el.launchQuizBtn.click());
  },
  async splash(page) {
    await page.evaluate(() => {
      el.splashRoundLabel.textContent = 'Round 1';
      el.splashQuestionTitle.textContent = 'Question 1';
      el.splashCount.textContent = '3';
      AppRouter.navigate('splash');
    });
  },
  async question(page) {
    await page.evaluate(() => {
      currentRound = 0;
      currentIndex = 0;
      renderQuestionContent();
      // What the timer and media modules draw on a timed mc question.
      el.questionCategory.hidden = false;
      el.questionCategoryIcon.textContent = '🚀';
      el.questionCategoryText.textContent = 'Space & Astronomy';
      el.timerCluster.hidden = false;
      el.timerText.textContent = '24';
      el.timerRingProgress.style.strokeDashoffset = String(282.74 * (1 - 24 / 30));
      el.progressDots.replaceChildren(...[0, 1, 2, 3, 4].map((i) => {
        const dot = document.createElement('span');
        dot.className = `progress-dot${i < 2 ? ' done' : ''}${i === 2 ? ' active' : ''}`;
        return dot;
      }));
    });
  },
  async help(page) {
    await page.evaluate(() => openHelpModal());
    await page.waitForTimeout(300);
  },
  async questionText(page) {
    await page.evaluate(() => closeHelpModal());
    await page.evaluate(() => {
      currentIndex = 3;
      renderQuestionContent();
    });
  },
  async break(page) {
    await page.evaluate(() => {
      currentIndex = roundQuestions(currentRound).length - 1;
      nextQuestion(false);
    });
  },
  async answers(page) {
    await page.evaluate(() => {
      showAnswers();
      const rows = roundQuestions(0).map((q, i) => {
        const make = (tag, className, text) => {
          const n = document.createElement(tag);
          n.className = className;
          if (text !== undefined) n.textContent = text;
          return n;
        };
        const row = make('div', 'answer-row');
        const body = make('div', 'answer-body');
        const line = make('p', 'answer-value-line');
        const value = make('span', 'answer-value', q.type === 'mc' ? `${q.answer} — ${q.options[q.answer]}` : q.answer);
        const hint = make('span', 'answer-reveal-hint', 'Reveal');
        if (i >= 3) value.classList.add('is-hidden'); else hint.hidden = true;
        if (i === 2) row.classList.add('just-revealed');
        line.append(value, hint);
        body.append(make('p', 'answer-question', q.question), line);
        row.append(make('span', 'answer-number', String(i + 1).padStart(2, '0')), body);
        return row;
      });
      el.answersList.replaceChildren(...rows);
      el.revealNextBtn.hidden = false;
      el.revealAllBtn.hidden = false;
      el.continueBtn.hidden = true;
      el.revealNextTopBtn.hidden = false;
      el.revealAllTopBtn.hidden = false;
      el.continueTopBtn.hidden = true;
    });
  },
  async review(page) {
    await page.evaluate(() => {
      el.reviewRoundChooser.hidden = false;
      for (const b of el.reviewRoundChooser.querySelectorAll('.review-round-btn')) {
        const selected = b.dataset.round === '0';
        b.classList.toggle('selected', selected);
        b.setAttribute('aria-pressed', String(selected));
      }
      for (const v of el.answersList.querySelectorAll('.answer-value')) v.classList.remove('is-hidden');
      for (const h of el.answersList.querySelectorAll('.answer-reveal-hint')) h.hidden = true;
      for (const r of el.answersList.querySelectorAll('.just-revealed')) r.classList.remove('just-revealed');
      el.revealNextBtn.hidden = true;
      el.revealNextTopBtn.hidden = true;
      el.continueBtn.hidden = false;
      el.continueBtn.textContent = 'Return to scores';
      el.continueTopBtn.hidden = false;
      el.continueTopBtn.textContent = 'Return to scores';
    });
  },
  async scoreEntry(page) {
    await page.evaluate(() => {
      teams = ['Quiz Whizzes', 'The <Brainy> Bunch', 'Pub Legends'];
      PresenterScores.showScoreEntry(0);
      const inputs = el.scoreEntryList.querySelectorAll('.score-input');
      inputs[0].value = '4';
      inputs[1].value = '99';
      inputs[1].classList.add('is-invalid');
    });
  },
  async final(page) {
    await page.evaluate(finalScreenFixture);
    // Let the celebration climb and burst before the shot.
    await page.waitForTimeout(1600);
  },
  async finalGuide(page) {
    await page.evaluate(() => {
      AppRouter.navigate('final');
      el.leaderboardPanel.hidden = true;
      el.scoringGuidePanel.hidden = false;
      el.scoringGuideIntro.textContent = 'Scoring guide for 50 questions:';
      const bands = [['45–50', 'Trivia royalty'], ['38–44', 'Noggintrix heroes'], ['28–37', 'Strong showing'],
        ['18–27', 'Respectable effort'], ['0–17', 'Excellent team name']];
      el.scoringBands.replaceChildren(...bands.map(([range, label]) => {
        const band = document.createElement('div');
        band.className = 'scoring-band';
        const strong = document.createElement('strong');
        strong.className = 'scoring-band-range';
        strong.textContent = range;
        const span = document.createElement('span');
        span.className = 'scoring-band-label';
        span.textContent = label;
        band.append(strong, span);
        return band;
      }));
    });
    await page.evaluate(() => Fireworks.stop());
  },
  async longChoices(page) {
    await showCrowdedQuestion(page, 0);
  },
  async longPicture(page) {
    await showCrowdedQuestion(page, 1);
  },
  async longAudio(page) {
    await showCrowdedQuestion(page, 2);
  },
  async crowdedFinal(page) {
    await page.evaluate(([names, packName]) => {
      teams = names;
      // Distinct totals for the podium, then a shared rank in the grid.
      roundScores = new Map(names.map((name, i) => [name, [12 - i, i === 5 ? 6 : 5]]));
      document.getElementById('currentQuizName').textContent = packName;
      AppRouter.navigate('final');
      el.tiebreakBanner.hidden = false;
      Fireworks.stop();
    }, [LONG_TEAM_NAMES, LONG_PACK_NAME]);
  },
  async crowdedSetup(page) {
    await page.evaluate(() => {
      AppRouter.navigate('setup');
      renderTeamChips();
      el.teamList.scrollIntoView({ block: 'center' });
    });
  },
};

/** One sheet per theme with every shot at half size, for looking at them side by side. */
async function contactSheets(page, outDir, themes) {
  const names = Object.keys(SCREENS);
  await page.setViewportSize({ width: 1280, height: 400 });
  for (const theme of themes) {
    const cells = names.map((name) => {
      const data = fs.readFileSync(path.join(outDir, `${theme}-${name}.png`)).toString('base64');
      return `<figure><img src="data:image/png;base64,${data}"><figcaption>${name}</figcaption></figure>`;
    }).join('');
    await page.setContent(`<style>body{margin:0;display:grid;grid-template-columns:repeat(2,640px);background:#888;font:12px sans-serif}
      figure{margin:0;position:relative}img{width:640px;height:auto;display:block}
      figcaption{position:absolute;left:4px;top:4px;background:#000;color:#fff;padding:1px 4px}</style>${cells}`);
    const file = path.join(outDir, `sheet-${theme}.png`);
    await page.screenshot({ path: file, fullPage: true });
    process.stdout.write(`${file}\n`);
  }
}

async function shoot(outDir, themes) {
  fs.mkdirSync(outDir, { recursive: true });
  const t = { after: (fn) => cleanups.push(fn) };
  const cleanups = [];
  try {
    const { host, page, pageErrors } = await openPresenter(t, { packs: { friday: PACK } });
    storeMediaFile(host, 'friday', 'media/picture.png', pngBytes(800, 600));
    storeMediaFile(host, 'friday', 'media/clip.wav', wavBytes(1));
    await page.setViewportSize(VIEWPORT);
    await page.addStyleTag({ content: 'body, body * { transition: none !important; }' });
    await openPack(page, 'friday');
    for (const theme of themes) {
      await page.evaluate(() => AppRouter.navigate('setup'));
      await chooseTheme(page, theme);
      for (const [name, reach] of Object.entries(SCREENS)) {
        await reach(page);
        await settle(page);
        const file = path.join(outDir, `${theme}-${name}.png`);
        await page.screenshot({ path: file });
        process.stdout.write(`${file}\n`);
      }
      await page.evaluate(() => {
        Fireworks.stop();
        teams = [];
        renderTeamChips();
        document.getElementById('currentQuizName').textContent = currentQuizName;
        AppRouter.navigate('setup');
      });
    }
    if (pageErrors.length) process.stderr.write(`page errors:\n${pageErrors.join('\n')}\n`);
    await contactSheets(page, outDir, themes);
  } finally {
    for (const fn of cleanups.reverse()) await fn();
  }
}

if (require.main === module) {
  const args = process.argv.slice(2);
  const size = (name) => {
    const arg = args.find((a) => a.startsWith(`--${name}=`));
    return arg ? Number(arg.slice(name.length + 3)) : VIEWPORT[name];
  };
  VIEWPORT = { width: size('width'), height: size('height') };
  const [outDir = '/tmp/presenter-shots', ...picked] = args.filter((a) => !a.startsWith('--'));
  shoot(outDir, picked.length ? picked : THEMES).catch((error) => {
    process.stderr.write(`${error.stack || error}\n`);
    process.exitCode = 1;
  });
}

module.exports = { shoot, THEMES, finalScreenFixture };
