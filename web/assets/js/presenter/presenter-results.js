// The final screen's two panels, built anew each time the screen is shown: with teams, the
// leaderboard (a podium of ranks 2, 1, 3, the teams from rank 4 on in a grid that scrolls itself
// when it overflows, round badges, the tiebreak banner); without teams, the scoring guide that
// maps a number of correct answers to a title. The celebration over the screen is the router's.
//
// Page-wide names: buildLeaderboard, buildFallbackScoringGuide, PresenterResults (bind, unbind,
// stopGridScroll).

/* global el, Scoring, teams, roundScores, roundQuestions, totalRounds */

var PresenterResults = (function () {
  const MEDALS = { 1: '🥇', 2: '🥈', 3: '🥉' };
  const PLACEHOLDER_CLASS = 'is-placeholder';
  const SHARED_CLASS = 'is-shared';
  const POINTS = 'pts';
  // Longer names take the podium's smaller size, so that up to 30 characters read whole in two lines.
  const LONG_NAME_LENGTH = 16;
  const LONG_CLASS = 'is-long';
  const GRID_SCROLL_DELAY_MS = 3000;
  const GRID_SCROLL_STEP_MS = 30;
  const GRID_SCROLL_STEP_PX = 0.5;

  let gridDelay = null;
  let gridTicker = null;

  function currentTeams() {
    return typeof teams !== 'undefined' && Array.isArray(teams) ? teams : [];
  }

  function currentScores() {
    return typeof roundScores !== 'undefined' && roundScores instanceof Map ? roundScores : new Map();
  }

  function node(tag, className, content) {
    const element = document.createElement(tag);
    element.className = className;
    if (content !== undefined) element.textContent = content;
    return element;
  }

  function badgesOf(entry) {
    const row = node('div', 'round-badges');
    row.append(...Scoring.roundBadges(entry.scores).map((badge) => node('span', 'round-badge', badge)));
    return row;
  }

  function totalOf(total, className) {
    const element = node('div', className, String(total));
    element.append(' ', node('small', 'points-unit', POINTS));
    return element;
  }

  // ---- Podium --------------------------------------------------------------------------------

  function isLong(name) {
    return name.length > LONG_NAME_LENGTH;
  }

  function nameOf(name) {
    const element = node('div', 'podium-name', name);
    element.classList.toggle(LONG_CLASS, isLong(name));
    return element;
  }

  /** One name, or for a shared rank every name in a window that scrolls through them (twice, so the loop joins). */
  function namesOf(group) {
    const names = group.entries.map((entry) => entry.name);
    if (names.length === 1) return nameOf(names[0]);
    const frame = node('div', `podium-names ${SHARED_CLASS}`);
    // The window is as tall as two lines when any of its names needs them.
    frame.classList.toggle(LONG_CLASS, names.some(isLong));
    frame.setAttribute('aria-label', names.join(', '));
    const track = node('div', 'podium-names-track');
    track.setAttribute('aria-hidden', 'true');
    for (const name of [...names, ...names]) track.append(nameOf(name));
    frame.append(track);
    return frame;
  }

  function fillSlot(slot, group, rank) {
    if (!slot) return;
    slot.replaceChildren();
    slot.dataset.rank = String(rank);
    slot.classList.toggle(PLACEHOLDER_CLASS, !group);
    slot.classList.toggle(SHARED_CLASS, !!group && group.entries.length > 1);
    if (!group) {
      slot.setAttribute('aria-hidden', 'true');
      return;
    }
    slot.removeAttribute('aria-hidden');
    slot.append(node('div', 'podium-medal', MEDALS[rank]), namesOf(group), badgesOf(group.entries[0]),
      totalOf(group.total, 'podium-total'));
  }

  // ---- Grid ----------------------------------------------------------------------------------

  function gridRow(entry) {
    const row = node('div', 'leaderboard-row');
    row.append(node('span', 'leaderboard-rank', `#${entry.rank}`), node('span', 'leaderboard-name', entry.name),
      badgesOf(entry), totalOf(entry.total, 'leaderboard-total'));
    return row;
  }

  function displayed(element) {
    return !!element && element.isConnected && element.getClientRects().length > 0;
  }

  function stopGridScroll() {
    clearTimeout(gridDelay);
    clearInterval(gridTicker);
    gridDelay = null;
    gridTicker = null;
  }

  /** Down half a pixel at a time, back to the top once the bottom shows, while the grid is displayed. */
  function startGridScroll() {
    stopGridScroll();
    const grid = el.leaderboardGrid;
    if (!grid) return;
    grid.scrollTop = 0;
    gridDelay = setTimeout(() => {
      gridDelay = null;
      if (!displayed(grid) || grid.scrollHeight <= grid.clientHeight) return;
      // Kept here: the grid may round a fractional scrollTop away and never move.
      let position = 0;
      gridTicker = setInterval(() => {
        if (!displayed(grid)) {
          stopGridScroll();
          return;
        }
        const bottom = grid.scrollHeight - grid.clientHeight;
        position = position >= bottom ? 0 : Math.min(bottom, position + GRID_SCROLL_STEP_PX);
        grid.scrollTop = position;
      }, GRID_SCROLL_STEP_MS);
    }, GRID_SCROLL_DELAY_MS);
  }

  // ---- Panels --------------------------------------------------------------------------------

  function buildLeaderboard() {
    const entries = Scoring.rankTeams(currentTeams(), currentScores());
    const groups = Scoring.groupByRank(entries);
    const groupOf = (rank) => groups.find((group) => group.rank === rank) || null;
    fillSlot(el.podiumSecond, groupOf(2), 2);
    fillSlot(el.podiumFirst, groupOf(1), 1);
    fillSlot(el.podiumThird, groupOf(3), 3);
    if (el.leaderboardGrid) el.leaderboardGrid.replaceChildren(...entries.filter((entry) => entry.rank > 3).map(gridRow));
    if (el.tiebreakBanner) el.tiebreakBanner.hidden = !Scoring.topIsTied(entries);
    startGridScroll();
  }

  /** The questions a run can present: those on a round position. */
  function playableQuestionCount() {
    let count = 0;
    for (let r = 0; r < totalRounds(); r++) count += roundQuestions(r).length;
    return count;
  }

  function bandOf({ lower, upper, label }) {
    const band = node('div', 'scoring-band');
    band.append(node('strong', 'scoring-band-range', `${lower}–${upper}`), node('span', 'scoring-band-label', label));
    return band;
  }

  function buildFallbackScoringGuide() {
    stopGridScroll();
    const count = playableQuestionCount();
    if (el.scoringGuideIntro) el.scoringGuideIntro.textContent = `Scoring guide for ${count} ${count === 1 ? 'question' : 'questions'}:`;
    if (el.scoringBands) el.scoringBands.replaceChildren(...Scoring.scoringBands(count).filter((band) => band.shown).map(bandOf));
  }

  return {
    buildLeaderboard,
    buildFallbackScoringGuide,
    stopGridScroll,
    bind() {},
    unbind() {
      stopGridScroll();
    },
  };
})();

var buildLeaderboard = PresenterResults.buildLeaderboard;
var buildFallbackScoringGuide = PresenterResults.buildFallbackScoringGuide;
