// The studio library screen: every stored pack (the built-in ones are application files and not
// listed) as a card with Play, Copy, Edit and Delete, plus Create New Pack and Import Pack.
// It keeps no state of its own: each render lists the packs again and replaces the whole grid in
// one step. The card is made of the shared card pieces of home.js.

/* global quizStorage, confirmDelete, showToast, failureText, triggerImportFlow, openCreatorNew, openCreatorEdit,
   openCreatorCopy, StudioEditor, LibraryService, HomeService, listPacks, afterStorageStart, gridMessage,
   posterSource, posterText, posterElement, posterIconButton, buildPosterCover, buildPosterBody,
   buildPosterMetaBar, openPackFromCard */

const STUDIO_GRID_ID = 'studioLibraryGridArea';
const STUDIO_EMPTY_TEXT = 'No editable quiz packs yet. Create a new pack or import one to get started.';
const STUDIO_ERROR_TEXT = 'Error loading Studio library content.';
const STUDIO_DELETE_FAILED = 'The quiz pack could not be deleted.';

/** One studio card for the summary `quiz`; each callback receives that summary. */
function createStudioQuizPosterCard(quiz, onCopy, onEdit, onDelete) {
  const source = posterSource(quiz.source);
  const id = posterText(quiz.id);
  const card = posterElement('div', 'poster-card studio-poster-card');
  card.dataset.id = id;
  card.appendChild(buildPosterCover(quiz));
  card.appendChild(buildPosterBody(quiz, source.logo));
  card.appendChild(buildPosterMetaBar(quiz, source.label));

  const actions = posterElement('div', 'poster-action-bar');
  const play = posterIconButton('poster-play-btn play-btn-action', 'Play', 'Play Quiz');
  const group = posterElement('div', 'studio-card-actions');
  const copy = posterIconButton('studio-card-btn copy-btn', '📋 Copy', 'Copy / Duplicate Pack', id);
  const edit = posterIconButton('studio-card-btn edit-btn', '✏️ Edit', 'Edit Pack', id);
  const del = posterIconButton('poster-delete-btn delete-btn', '🗑️', source.deleteTitle || 'Delete Pack', id);
  group.append(copy, edit, del);
  actions.append(play, group);
  card.appendChild(actions);

  const on = (button, handler) => button.addEventListener('click', (event) => {
    event.stopPropagation();
    handler(quiz);
  });
  on(play, () => openPackFromCard(id));
  on(copy, onCopy);
  on(edit, onEdit);
  on(del, onDelete);
  card.addEventListener('click', (event) => {
    if (event.target instanceof Element && event.target.closest('button')) return;
    onEdit(quiz);
  });
  return card;
}

var StudioLibraryService = (function () {
  // Renders overlap (the first drawing, a navigation, a deletion): only the newest may fill the
  // grid, so a listing taken before a deletion never puts the deleted pack back.
  let renderGeneration = 0;

  async function deletePack(quiz) {
    if (!(await confirmDelete(posterText(quiz.name)))) return;
    const id = posterText(quiz.id);
    try {
      await quizStorage.deleteQuiz(id);
    } catch (err) {
      console.error('Failed to delete quiz pack:', err);
      showToast(failureText(err, STUDIO_DELETE_FAILED));
      return;
    }
    StudioEditor.forgetDeletedPack(id);
    await service.renderStudioLibrary();
    await LibraryService.renderLibrary();
    await HomeService.renderHomeLibrary();
  }

  function cardFor(quiz) {
    const id = posterText(quiz.id);
    return createStudioQuizPosterCard(quiz, () => openCreatorCopy(id), () => openCreatorEdit(id), deletePack);
  }

  const service = {
    init() {
      const create = document.getElementById('studioCreatePackBtn');
      if (create) create.addEventListener('click', () => openCreatorNew());
      const importButton = document.getElementById('studioImportPackBtn');
      if (importButton) {
        importButton.addEventListener('click', () => {
          if (typeof triggerImportFlow === 'function') triggerImportFlow();
        });
      }
      return afterStorageStart(() => service.renderStudioLibrary());
    },

    async renderStudioLibrary() {
      const grid = document.getElementById(STUDIO_GRID_ID);
      if (!grid) return;
      const generation = ++renderGeneration;
      try {
        const packs = (await listPacks()).filter((pack) => pack && pack.source !== 'bundled');
        if (generation !== renderGeneration) return;
        if (packs.length === 0) {
          grid.replaceChildren(gridMessage(STUDIO_EMPTY_TEXT, false));
          return;
        }
        grid.replaceChildren(...packs.map(cardFor));
      } catch (err) {
        console.error('Failed to render studio library:', err);
        if (generation === renderGeneration) grid.replaceChildren(gridMessage(STUDIO_ERROR_TEXT, true));
      }
    },
  };
  return service;
})();
