// The studio editor's save, save-and-play and export: the checks of the editor's state (rows,
// rounds, release version, Pack ID), the pack record handed to the store, the move of a pack
// whose Pack ID was changed (written under the new id first, the old one deleted after), and the
// package export. Every refusal comes before any write, and the editor's ids and unsaved-changes
// flag change only after the store succeeded.

/* global creatorRows, creatorEditingId, creatorSourceQuizId, creatorCoverFile, creatorCoverUrl, creatorCoverPath,
   quizStorage, StorageFiles, PackageFormat, NoggintrixPackRelease, StudioEditor, StudioDetails, AppRouter, DEFAULT_THEME_ID,
   failureText, showToast, showNoggintrixConfirm, loadQuizPackById, markCreatorSaved, saveCreatorDraft,
   clearCreatorTempUrls, setCreatorStatus, flushCreatorDraft, StudioQuestions */

var StudioSave = (function () {
  const LETTERS = Object.freeze(['A', 'B', 'C', 'D']);
  const DEFAULT_NAME = Object.freeze({ save: 'My Custom Quiz', export: 'My Quiz' });
  const DEFAULT_DIFFICULTY = 'Easy';
  const DEFAULT_AUDIENCE = 'All Ages';
  const SAVE_FAILED_FALLBACK = 'The quiz could not be saved.';
  const EXPORT_FAILED_FALLBACK = 'The quiz pack could not be exported.';
  const OPEN_FAILED_FALLBACK = 'The quiz pack could not be opened.';
  const TEXT = Object.freeze({
    noRowsSave: '⚠️ Add at least one question before saving.',
    noRowsExport: '⚠️ Nothing to export — add some questions first.',
    mcIncomplete: (n) => `⚠️ Question ${n} is missing one or more MC option texts.`,
    incomplete: (n) => `⚠️ Question ${n} is missing a question or answer.`,
    badRound: (n) => `⚠️ Question ${n} needs a round that is a whole number of at least 1.`,
    badVersion: '⚠️ Release Version must use semantic versioning, for example 1.0.0 or 1.1.0-beta.1.',
    badPackId: '⚠️ Pack ID must be a single folder name: "/", "\\" and ".." are not allowed, and it must not end with ".".',
    builtInPackId: (id) => `⚠️ ${StorageFiles.builtInIdError(id).message}`,
    notPackable: (where, name) => `⚠️ ${where} "${name}" cannot go into a pack file, which holds only JPG, PNG, WEBP, MP3 and WAV files.`,
    saved: '✓ All changes saved',
    saveFailed: (message) => `❌ Save failed: ${message}`,
    saveFailedToast: (message) => `Save failed: ${message}`,
    savedToast: (name) => `"${name}" saved successfully!`,
    savedToPlayToast: (name) => `"${name}" saved — ready to play!`,
    exporting: '⏳ Saving and packaging...',
    exportCancelled: 'Export cancelled — quiz changes were saved.',
    exported: '✅ Pack exported successfully!',
    exportFailed: (message) => `❌ Export failed: ${message}`,
  });

  function byId(id) {
    return document.getElementById(id);
  }

  function fieldValue(id) {
    const node = byId(id);
    return node ? String(node.value) : '';
  }

  function trimmed(value) {
    return typeof value === 'string' ? value.trim() : '';
  }

  function isFilled(value) {
    return typeof value === 'string' ? value !== '' : value !== undefined && value !== null && String(value) !== '';
  }

  function isBlank(value) {
    if (value === undefined || value === null) return true;
    return String(value).trim() === '';
  }

  // ---- Checks ---------------------------------------------------------------------------------

  function isIncomplete(row) {
    if (!row || typeof row !== 'object') return true;
    if (isBlank(row.question)) return true;
    if (row.type === 'mc') {
      const options = row.options && typeof row.options === 'object' ? row.options : {};
      // An option of blanks counts as filled: only a missing or empty text is refused.
      return LETTERS.some((letter) => !isFilled(options[letter])) || !LETTERS.includes(row.answer);
    }
    return isBlank(row.answer);
  }

  /** The presenter groups rows by round; a round it cannot read would drop the row from the quiz. */
  function hasWholeRound(row) {
    const round = row.round;
    if (typeof round === 'number') return Number.isInteger(round) && round >= 1;
    if (typeof round !== 'string' || !/^\s*\d+\s*$/.test(round)) return false;
    return Number(round) >= 1;
  }

  /** Shows a row's card, centred, when the Questions tab is the one shown. */
  function revealRow(index) {
    const panel = byId('creatorTabQuestions');
    if (panel && panel.hidden) return;
    StudioQuestions.scrollToRow(index);
  }

  function refuseRow(index, message) {
    setCreatorStatus(message);
    revealRow(index);
    return false;
  }

  function rowsPass() {
    const incomplete = creatorRows.findIndex(isIncomplete);
    if (incomplete !== -1) {
      const row = creatorRows[incomplete];
      const mc = row && row.type === 'mc';
      return refuseRow(incomplete, mc ? TEXT.mcIncomplete(incomplete + 1) : TEXT.incomplete(incomplete + 1));
    }
    const badRound = creatorRows.findIndex((row) => !hasWholeRound(row));
    if (badRound !== -1) return refuseRow(badRound, TEXT.badRound(badRound + 1));
    return true;
  }

  function versionPasses() {
    if (NoggintrixPackRelease.isValidPackVersion(fieldValue('creatorPackVersion'))) return true;
    setCreatorStatus(TEXT.badVersion);
    const field = byId('creatorPackVersion');
    if (field) field.focus();
    return false;
  }

  function packIdPasses() {
    const typed = fieldValue('creatorPackId').trim();
    if (typed !== '' && !StorageFiles.isValidPackId(typed)) {
      setCreatorStatus(TEXT.badPackId);
      return false;
    }
    return true;
  }

  /** A built-in pack's id, in any letter case, is never a stored pack's folder. */
  function targetPasses(target) {
    if (!StorageFiles.isBuiltInId(target)) return true;
    setCreatorStatus(TEXT.builtInPackId(target));
    return false;
  }

  function extensionOf(name) {
    const base = String(name).split(/[/\\]/).pop();
    const dot = base.lastIndexOf('.');
    return dot === -1 ? '' : base.slice(dot + 1).toLowerCase();
  }

  function packable(name) {
    return PackageFormat.MEDIA_EXTENSIONS.has(extensionOf(name));
  }

  /** The name of a row's picked or stored media file, or '' for none. */
  function rowMediaName(row) {
    if (row && row._tempFile && typeof row._tempFile.name === 'string') return row._tempFile.name;
    return row && typeof row.media === 'string' ? row.media.trim() : '';
  }

  /**
   * The install takes only the package's media formats; a file of another kind (a GIF picture,
   * which the studio accepts for playing here) would make a package nobody can install.
   */
  function mediaPackable() {
    const cover = creatorCoverFile && typeof creatorCoverFile.name === 'string' ? creatorCoverFile.name : creatorCoverPath || '';
    if (cover && !packable(cover)) {
      setCreatorStatus(TEXT.notPackable('The cover picture', cover.split('/').pop()));
      return false;
    }
    for (let i = 0; i < creatorRows.length; i++) {
      const name = rowMediaName(creatorRows[i]);
      if (name && !packable(name)) return refuseRow(i, TEXT.notPackable(`Question ${i + 1}'s file`, name.split('/').pop()));
    }
    return true;
  }

  // ---- Record and ids -------------------------------------------------------------------------

  function targetId() {
    return fieldValue('creatorPackId').trim() || creatorEditingId || `custom-${Date.now()}`;
  }

  function tagsOf(text) {
    return text.split(',').map((part) => part.trim()).filter((part) => part !== '');
  }

  /**
   * The record for `saveQuiz`. The rows are copies for both forms: the editor stays live while the
   * store writes, and a row deleted or picked meanwhile must not receive another row's result.
   * The export applies the store's clean-up to the rows afterwards (`takeStoredMedia`).
   */
  function packRecord(form, target, previous) {
    return {
      packVersion: fieldValue('creatorPackVersion').trim(),
      name: StudioDetails.textOf('creatorQuizName').trim() || DEFAULT_NAME[form],
      description: StudioDetails.textOf('creatorDescription').trim(),
      author: StudioDetails.textOf('creatorAuthor').trim(),
      category: StudioDetails.textOf('creatorCategory').trim(),
      difficulty: fieldValue('creatorDifficulty') || DEFAULT_DIFFICULTY,
      audience: fieldValue('creatorAudience') || DEFAULT_AUDIENCE,
      tags: tagsOf(StudioDetails.textOf('creatorTags')),
      theme: fieldValue('creatorThemeSelect') || DEFAULT_THEME_ID,
      questions: creatorRows.map((row) => ({ ...row })),
      _copyMediaFromQuizId: previous && previous !== target ? previous : creatorSourceQuizId,
      _tempCoverFile: creatorCoverFile,
      coverImage: creatorCoverPath || creatorCoverUrl,
    };
  }

  /**
   * A target id that names another stored pack would replace that pack and prune its media:
   * the user says so first. Answers whether the save may go on.
   */
  async function mayReplaceOtherPack(target, previous) {
    if (target === previous || isUnfinishedMove(target, previous)) return true;
    const listed = await quizStorage.listQuizzes();
    if (!listed || !Object.prototype.hasOwnProperty.call(listed, target)) return true;
    const name = listed[target] && typeof listed[target].name === 'string' && listed[target].name !== '' ? listed[target].name : target;
    return showNoggintrixConfirm({
      title: 'Replace quiz pack?',
      message: `The Pack ID "${target}" already belongs to the stored pack "${name}". Saving will replace that pack `
        + 'and its media. Replace it?',
      confirmText: 'Replace Pack',
      cancelText: 'Cancel',
    });
  }

  // A move whose new pack was written but whose old pack could not be deleted: the editor still
  // edits the old id, and repeating the move writes into the pack it wrote itself, unasked.
  let unfinishedMove = null;

  function isUnfinishedMove(target, previous) {
    return unfinishedMove !== null && unfinishedMove.from === previous && unfinishedMove.to === target
      && unfinishedMove.generation === StudioEditor.openGeneration();
  }

  /** The save step shared by save and export: write under the target, then delete a moved pack. */
  async function store(target, previous, record) {
    await quizStorage.saveQuiz(target, record);
    if (!previous || previous === target) return;
    unfinishedMove = { from: previous, to: target, generation: StudioEditor.openGeneration() };
    await quizStorage.deleteQuiz(previous);
    unfinishedMove = null;
  }

  /**
   * After a save: the editor edits the saved id, its media copied. Edits typed while the store
   * was writing are not in the saved pack, so they stay unsaved (and in the draft); answers
   * whether everything the editor holds was saved.
   */
  function takeSaved(target, changesAtRecord) {
    creatorEditingId = target;
    creatorSourceQuizId = null;
    const field = byId('creatorPackId');
    if (field) field.value = target;
    if (StudioEditor.changeCount() !== changesAtRecord) {
      saveCreatorDraft();
      return false;
    }
    markCreatorSaved();
    return true;
  }

  // ---- Actions --------------------------------------------------------------------------------

  // Save, Play and Export share one guard: while one runs, another request is ignored, so a
  // double click never writes a pack twice or opens two save dialogs.
  let busy = false;

  async function guarded(refused, action) {
    if (busy) return refused;
    busy = true;
    try {
      return await action();
    } finally {
      busy = false;
    }
  }

  /**
   * Checks shared by save and export, after the row checks; answers the target id or null.
   * `extraCheck` runs after the Pack ID tests; a failing listing goes to `reportFailure`.
   */
  async function targetAfterChecks(previous, reportFailure, extraCheck = () => true) {
    if (!versionPasses() || !packIdPasses()) return null;
    const target = targetId();
    if (!targetPasses(target) || !extraCheck()) return null;
    try {
      if (!(await mayReplaceOtherPack(target, previous))) return null;
    } catch (err) {
      reportFailure(err);
      return null;
    }
    return target;
  }

  /**
   * After an export's save, when the editor took no edit meanwhile: each row holds its stored
   * path and no picked file, as the store left its copy; the picked file's preview URL is freed.
   */
  function takeStoredMedia(stored) {
    creatorRows.forEach((row, i) => {
      const copy = stored[i];
      if (!row || typeof row !== 'object' || !copy || typeof copy !== 'object') return;
      StudioEditor.releaseObjectUrl(row._tempObjectUrl);
      row.media = copy.media;
      delete row._tempFile;
      delete row._tempObjectUrl;
      delete row.resolvedMedia;
    });
  }

  /** A host rejection is bare text, not a page error with a message: it gets the fixed sentence. */
  function saveFailureText(err) {
    return typeof err === 'string' ? SAVE_FAILED_FALLBACK : failureText(err, SAVE_FAILED_FALLBACK);
  }

  async function finalizeCreatorQuiz(redirectToSetup = false) {
    // What was just typed is in the draft before anything is written, whatever the save's outcome.
    flushCreatorDraft();
    return guarded(false, async () => {
      if (!rowsPass()) return false;
      if (creatorRows.length === 0) {
        setCreatorStatus(TEXT.noRowsSave);
        return false;
      }
      const previous = creatorEditingId;
      const generation = StudioEditor.openGeneration();
      const reportFailure = (err) => {
        console.error('Saving the studio pack failed:', err);
        const message = saveFailureText(err);
        setCreatorStatus(TEXT.saveFailed(message));
        showToast(TEXT.saveFailedToast(message));
      };
      const target = await targetAfterChecks(previous, reportFailure);
      if (target === null) return false;
      const changes = StudioEditor.changeCount();
      const record = packRecord('save', target, previous);
      try {
        await store(target, previous, record);
      } catch (err) {
        reportFailure(err);
        return false;
      }
      // Another pack opened in the editor meanwhile: the saved one is not what it holds now.
      if (StudioEditor.openGeneration() !== generation) {
        showToast(TEXT.savedToast(record.name));
        return true;
      }
      const complete = takeSaved(target, changes);
      if (complete) setCreatorStatus(TEXT.saved);
      // Later edits keep the user in the editor rather than behind the unsaved-changes question.
      if (!redirectToSetup || !complete) {
        showToast(TEXT.savedToast(record.name));
        return true;
      }
      clearCreatorTempUrls();
      AppRouter.navigate('setup');
      try {
        await loadQuizPackById(target);
      } catch (err) {
        console.error('Opening the saved pack failed:', err);
        showToast(failureText(err, OPEN_FAILED_FALLBACK));
        return true;
      }
      showToast(TEXT.savedToPlayToast(record.name));
      return true;
    });
  }

  async function exportCreatorPack() {
    flushCreatorDraft();
    return guarded(undefined, async () => {
      if (creatorRows.length === 0) {
        setCreatorStatus(TEXT.noRowsExport);
        return undefined;
      }
      if (!rowsPass()) return undefined;
      const previous = creatorEditingId;
      const generation = StudioEditor.openGeneration();
      const reportFailure = (err) => {
        console.error('Exporting the studio pack failed:', err);
        setCreatorStatus(TEXT.exportFailed(failureText(err, EXPORT_FAILED_FALLBACK)));
      };
      const target = await targetAfterChecks(previous, reportFailure, mediaPackable);
      if (target === null) return undefined;
      const changes = StudioEditor.changeCount();
      const record = packRecord('export', target, previous);
      setCreatorStatus(TEXT.exporting);
      try {
        await store(target, previous, record);
        if (StudioEditor.openGeneration() === generation && takeSaved(target, changes)) takeStoredMedia(record.questions);
        const written = await quizStorage.exportNXQuiz(target);
        setCreatorStatus(written ? TEXT.exported : TEXT.exportCancelled);
        return written === true;
      } catch (err) {
        reportFailure(err);
        return undefined;
      }
    });
  }

  return Object.freeze({ finalizeCreatorQuiz, exportCreatorPack, isBusy: () => busy });
})();

var finalizeCreatorQuiz = StudioSave.finalizeCreatorQuiz;
var exportCreatorPack = StudioSave.exportCreatorPack;
