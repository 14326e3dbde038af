// The Player List card of the setup screen: the teams (or single players) of a quiz night, kept in
// the page's key-value store and drawn as chips. The list changes only here, and only the setup
// screen shows it, so it stays fixed while a run is under way.
//
// A stored list is taken only as far as it holds names the card could have made (trimmed, 1 to
// 30 characters as a person counts them, each once): a hand-edited or damaged store never brings in an empty chip or a
// second team of the same name.
//
// Page-wide names: teams, loadTeams, saveTeams, renderTeamChips, addTeam, removeTeam,
// removeAllTeams, TeamList (bind, unbind).

/* global el, showToast, Scoring */

var teams = [];

var TeamList = (function () {
  const STORED_KEY = 'ruzidiVozez.teams';
  const CLEARED_TEXT = 'Player list cleared.';
  const TOO_LONG_TEXT = `A player or team name can be at most ${Scoring.MAX_TEAM_NAME_LENGTH} characters long.`;
  const NONE_TEXT = 'No players added — scoring will be skipped';

  function currentTeams() {
    return Array.isArray(teams) ? teams : [];
  }

  function loadTeams() {
    try {
      const raw = localStorage.getItem(STORED_KEY);
      teams = raw === null ? [] : Scoring.cleanTeamList(JSON.parse(raw));
    } catch (_) {
      teams = [];
    }
  }

  function saveTeams() {
    try {
      localStorage.setItem(STORED_KEY, JSON.stringify(currentTeams()));
    } catch (_) {
      // a full or unavailable store: the list still holds for this run
    }
  }

  function chip(name, index) {
    const item = document.createElement('div');
    item.className = 'team-chip';
    const label = document.createElement('span');
    label.className = 'team-chip-name';
    label.textContent = name;
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.className = 'team-chip-remove';
    remove.textContent = '×';
    remove.title = 'Remove';
    remove.setAttribute('aria-label', `Remove ${name}`);
    remove.addEventListener('click', (event) => {
      // The second click of a double click would land on the chip that moved into this place.
      if (event.detail > 1) return;
      removeTeam(index);
    });
    item.append(label, remove);
    return item;
  }

  function countText(count) {
    if (count === 0) return NONE_TEXT;
    return `${count} ${count === 1 ? 'player' : 'players'} registered`;
  }

  function renderTeamChips() {
    const list = currentTeams();
    if (el.teamList) el.teamList.replaceChildren(...list.map(chip));
    if (el.teamCountNote) el.teamCountNote.textContent = countText(list.length);
    if (el.removeAllTeamsBtn) el.removeAllTeamsBtn.disabled = list.length === 0;
  }

  function changed() {
    saveTeams();
    renderTeamChips();
  }

  function addTeam() {
    const field = el.teamNameInput;
    if (!field) return;
    const typed = field.value.trim();
    if (typed === '') return;
    const name = Scoring.cleanTeamName(typed);
    if (name === null) {
      showToast(TOO_LONG_TEXT);
      return;
    }
    if (currentTeams().includes(name)) {
      showToast(`"${name}" is already added`);
      return;
    }
    teams = [...currentTeams(), name];
    changed();
    field.value = '';
    field.focus();
  }

  function removeTeam(index) {
    const list = currentTeams();
    if (!Number.isInteger(index) || index < 0 || index >= list.length) return;
    teams = list.filter((_, i) => i !== index);
    changed();
  }

  function removeAllTeams() {
    if (currentTeams().length === 0) return;
    teams = [];
    changed();
    showToast(CLEARED_TEXT);
  }

  // The field holds at most the limit as a person counts characters; a length limit of the field
  // itself would count UTF-16 units, and an emoji takes two or more of those.
  function onNameInput(event) {
    if (event.isComposing) return;
    const field = el.teamNameInput;
    const caret = field.selectionEnd === null ? field.value.length : field.selectionEnd;
    const fitted = Scoring.fitTeamNameField(field.value, caret);
    if (fitted.value === field.value) return;
    field.value = fitted.value;
    field.setSelectionRange(fitted.caret, fitted.caret);
  }

  function onNameKey(event) {
    if (event.key !== 'Enter' || event.isComposing) return;
    event.preventDefault();
    addTeam();
  }

  return {
    loadTeams,
    saveTeams,
    renderTeamChips,
    addTeam,
    removeTeam,
    removeAllTeams,
    bind() {
      if (el.addTeamBtn) el.addTeamBtn.addEventListener('click', addTeam);
      if (el.removeAllTeamsBtn) el.removeAllTeamsBtn.addEventListener('click', removeAllTeams);
      if (el.teamNameInput) {
        el.teamNameInput.addEventListener('keydown', onNameKey);
        el.teamNameInput.addEventListener('input', onNameInput);
        el.teamNameInput.addEventListener('compositionend', onNameInput);
      }
    },
    unbind() {
      if (el.addTeamBtn) el.addTeamBtn.removeEventListener('click', addTeam);
      if (el.removeAllTeamsBtn) el.removeAllTeamsBtn.removeEventListener('click', removeAllTeams);
      if (el.teamNameInput) {
        el.teamNameInput.removeEventListener('keydown', onNameKey);
        el.teamNameInput.removeEventListener('input', onNameInput);
        el.teamNameInput.removeEventListener('compositionend', onNameInput);
      }
    },
  };
})();

var loadTeams = TeamList.loadTeams;
var saveTeams = TeamList.saveTeams;
var renderTeamChips = TeamList.renderTeamChips;
var addTeam = TeamList.addTeam;
var removeTeam = TeamList.removeTeam;
var removeAllTeams = TeamList.removeAllTeams;
