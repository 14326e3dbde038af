// Element ids of the setup screen and the presenter screens, one list per screen. The page's
// element table `el` (assets/script.js) is built from these, and the presenter modules and their
// tests use only these ids. Elements drawn per question or per team carry classes and data
// attributes instead of ids: progress dots `.progress-dot` (`.done`, `.active`), choice tiles
// `.mc-tile[data-choice="A".."D"]`, round preview cells `.round-preview-cell`, review chooser
// buttons `.review-round-btn[data-round]` (`.selected`, aria-pressed).
// Player List: chips `.team-chip` holding `.team-chip-name` and `.team-chip-remove`.
// Answers: rows `.answer-row[data-index]` (`.just-revealed`) holding `.answer-number`, `.answer-body`
// with `.answer-question` and `.answer-value-line` (`.answer-value`, `.is-hidden` until revealed,
// then `.answer-reveal-hint`). Score entry: `.score-row` holding `.score-team-name`,
// `input.score-input` (`.is-invalid`) and `.score-max`. Final screen: `.final-trophy`; podium slots
// carry `data-rank` and `.is-placeholder` (no team holds that rank) or `.is-shared`, and hold
// `.podium-medal`, `.podium-name` or `.podium-names > .podium-names-track > .podium-name` (shared
// rank, the names twice), `.round-badges > .round-badge`, `.podium-total` with `small.points-unit`;
// grid rows `.leaderboard-row` hold `.leaderboard-rank`, `.leaderboard-name`, `.round-badges`,
// `.leaderboard-total`; scoring bands `.scoring-band` hold `.scoring-band-range` and `.scoring-band-label`.

var PRESENTER_IDS = Object.freeze({
  setup: Object.freeze([
    'setupScreen', 'setupCover', 'setupCoverImage', 'setupCoverPlaceholder', 'setupQuizTitle',
    'setupQuizDescription', 'setupCategoryBadge', 'setupDifficultyBadge', 'setupAudienceBadge',
    'setupQuestionCountBadge', 'setupRoundPreview', 'launchQuizBtn', 'printSheetsBtn', 'setupSourceLine',
    // game settings (the progression radios are found by their name, progressionMode)
    'timerSettings', 'timerSecondsInput', 'splashSecondsInput', 'themeSelect',
    // player list
    'removeAllTeamsBtn', 'teamNameInput', 'addTeamBtn', 'teamList', 'teamCountNote',
  ]),
  welcome: Object.freeze([
    'welcomeScreen', 'welcomeTitle', 'welcomeDescription', 'welcomeRoundPreview', 'backToSetupBtn', 'startQuizBtn',
  ]),
  splash: Object.freeze([
    'splashScreen', 'splashRoundLabel', 'splashQuestionTitle', 'splashCount',
  ]),
  question: Object.freeze([
    'questionScreen', 'questionCard', 'questionHeader', 'questionRoundLabel', 'questionRoundNumber',
    'questionCounter', 'waitMessage',
    // timer cluster
    'timerCluster', 'timerRing', 'timerRingProgress', 'timerText', 'timerPauseBtn', 'timerAddBtn',
    'progressDots', 'questionCategory', 'questionCategoryIcon', 'questionCategoryText', 'questionText',
    // media: picture area and audio block
    'questionMedia', 'questionImageArea', 'audioBlock', 'audioPlayerRow', 'audioPlayBtn', 'audioCurrentTime',
    'audioWaveform', 'audioDuration', 'audioMuteBtn', 'audioHint', 'audioPlayer',
    'mcGrid',
    // footer
    'navigation', 'prevQuestionBtn', 'keyHints', 'nextQuestionBtn',
  ]),
  break: Object.freeze([
    'breakScreen', 'breakTitle', 'breakMessage', 'showAnswersBtn',
  ]),
  answers: Object.freeze([
    'answersScreen', 'answersRoundLabel', 'answersList', 'reviewRoundChooser',
    'revealNextTopBtn', 'continueTopBtn', 'revealAllTopBtn',
    'revealNextBtn', 'continueBtn', 'revealAllBtn',
  ]),
  scoreEntry: Object.freeze([
    'scoreEntryScreen', 'scoreEntryRoundLabel', 'scoreEntrySubtitle', 'scoreEntryList', 'saveScoresBtn',
    'skipScoringBtn',
  ]),
  final: Object.freeze([
    'finalScreen', 'leaderboardPanel', 'tiebreakBanner', 'podium', 'podiumSecond', 'podiumFirst', 'podiumThird',
    'leaderboardGrid', 'reviewAnswersBtn', 'playAgainBtn', 'finalHomeBtn',
    'scoringGuidePanel', 'scoringGuideIntro', 'scoringBands', 'scoringGuideReviewBtn', 'restartQuizBtn',
  ]),
});

/** Every id above, once, in screen order. */
var PRESENTER_ELEMENT_IDS = Object.freeze(Array.from(new Set(Object.values(PRESENTER_IDS).flat())));
