'use strict';
// The media block of the studio's question rows on the real main page in Chromium over the fake
// host: picking a picture or clip (the limits on real files and on a picture's pixels, the
// working path shown, a refused pick), "Test Media" with its sources, and the media test window
// (picture, clip, failures, closing, a second window, focus, text only).

const test = require('node:test');
const assert = require('node:assert/strict');
const { q, studioBrowser, toastText, rows } = require('./studio-page');
const { wavBytes, pngBytes, storeMediaFile, chooserFiles } = require('./media-fixture');
const { hugePngBytes } = require('../../tools/fixtures/pictures');
const { jpeg } = require('./picture-headers');

const PNG = pngBytes(8, 6);
const HUGE = hugePngBytes();
const WAV = wavBytes(0.5);
const MIB = 1024 * 1024;
const BUILT_IN_PICTURE = 'media/classic-pub-trivia/cover-classic-pub-trivia.png';

const PACKS = {
  stored: {
    name: 'Stored',
    questions: [
      q(1, 'picture', { type: 'image', media: 'media/abc/x.png' }),
      q(1, 'clip', { type: 'music', media: 'media/abc/tune.wav' }),
      q(1, 'missing clip', { type: 'music', media: 'media/abc/gone.wav' }),
    ],
  },
};

function row(index) {
  return `#creatorQuestionList .creator-row-card[data-index="${index}"]`;
}

/** A new pack named `name` whose rows have these types and media paths, on the Questions tab. */
async function newPack(page, name, specs) {
  await page.evaluate(async ({ packName, rowSpecs }) => {
    StudioMedia.closeMediaModal();
    creatorHasUnsavedChanges = false;
    await openCreatorNew();
    document.getElementById('creatorQuizName').value = packName;
    creatorRows = rowSpecs.map(([type, media]) => ({ ...blankRow(1), type, media }));
    renderCreatorRows();
    switchCreatorTab('questions');
    creatorHasUnsavedChanges = false;
    localStorage.removeItem(StudioEditor.DRAFT_KEY);
  }, { packName: name, rowSpecs: specs });
}

async function editStored(page) {
  await page.evaluate(async () => {
    StudioMedia.closeMediaModal();
    creatorHasUnsavedChanges = false;
    await openCreatorEdit('stored');
    switchCreatorTab('questions');
  });
}

/** Picks `file` through the row's "Browse..." and waits until the pick was handled. */
async function pick(page, index, file) {
  const before = await page.evaluate((i) => {
    document.getElementById('toast').textContent = '';
    return creatorRows[i]._tempObjectUrl || null;
  }, index);
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click(`${row(index)} .creator-browse-btn`)]);
  await chooser.setFiles(file);
  await page.waitForFunction(([i, url]) => (creatorRows[i]._tempObjectUrl || null) !== url
    || document.getElementById('toast').textContent !== '', [index, before]);
}

function held(page, index) {
  return page.evaluate((i) => {
    const card = document.querySelector(`#creatorQuestionList .creator-row-card[data-index="${i}"]`);
    return {
      media: creatorRows[i].media,
      field: card.querySelector('.creator-media-path').value,
      file: creatorRows[i]._tempFile ? creatorRows[i]._tempFile.name : null,
      url: creatorRows[i]._tempObjectUrl || null,
      chooser: card.querySelector('.creator-file-input').value,
      unsaved: creatorHasUnsavedChanges,
    };
  }, index);
}

function urlState(page, url) {
  return page.evaluate((u) => fetch(u).then(() => 'loaded', () => 'released'), url);
}

/** The test window as shown, or null. */
function modal(page) {
  return page.evaluate(() => {
    const overlay = document.getElementById('mediaPreviewModal');
    if (!overlay) return null;
    const img = overlay.querySelector('img');
    const audio = overlay.querySelector('audio');
    const line = overlay.querySelector('.media-test-line');
    return {
      count: document.querySelectorAll('#mediaPreviewModal').length,
      title: overlay.querySelector('.media-test-title').textContent,
      image: img ? { src: img.getAttribute('src'), hidden: img.hidden, loaded: img.complete && img.naturalWidth > 0 } : null,
      audio: audio ? { src: audio.getAttribute('src'), hidden: audio.hidden, paused: audio.paused } : null,
      line: line && !line.hidden ? { text: line.textContent, error: line.classList.contains('media-test-error') } : null,
      focus: document.activeElement ? document.activeElement.textContent : null,
    };
  });
}

test('studio media', async (t) => {
  const b = await studioBrowser(t);
  const { page, host } = b;
  await b.open(PACKS);
  storeMediaFile(host, 'stored', 'media/abc/x.png', PNG);
  storeMediaFile(host, 'stored', 'media/abc/tune.wav', WAV);

  await t.test('picking: the limits on real files; a refused pick leaves the row as it was', async (t2) => {
    const onDisk = chooserFiles(t2);
    const imageFormat = (ext) => `Unsupported image format '${ext}'. Allowed formats: JPG, PNG, WEBP, GIF.`;
    const cases = [
      // [row type, file name, bytes, refusal or null]
      ['image', 'shout.JPG', 100, null],
      ['image', 'anim.gif', 100, null],
      ['image', 'noext', 100, imageFormat('unknown')],
      ['image', 'edge.png', 5 * MIB, null],
      ['image', 'edge.png', 5 * MIB + 1, "Image 'edge.png' exceeds maximum 5MB size limit (file is 5.0MB)."],
      ['image', 'big.png', 6000000, "Image 'big.png' exceeds maximum 5MB size limit (file is 5.7MB)."],
      ['music', 'tune.ogg', 100, "Unsupported audio format '.ogg'. Allowed formats: MP3, WAV."],
      ['music', 'tune.wav', 100, null],
      ['music', 'cover.png', 100, "Unsupported audio format '.png'. Allowed formats: MP3, WAV."],
    ];
    for (const [type, name, size, refusal] of cases) {
      await newPack(page, 'Limits', [[type, 'media/kept/old.png']]);
      const before = await held(page, 0);
      await pick(page, 0, onDisk(name, Buffer.alloc(size, 1)));
      const after = await held(page, 0);
      const label = `${type} ${name} ${size}`;
      if (refusal) {
        assert.equal(await toastText(page), refusal, label);
        assert.deepEqual(after, before, label);
      } else {
        assert.equal(after.media, `media/kept/${name}`, label);
        assert.equal(after.file, name, label);
        assert.match(after.url, /^blob:/, label);
        assert.equal(after.unsaved, true, label);
      }
    }
  });

  await t.test('the working path: beside the first row naming a folder, else in the pack\'s folder', async () => {
    const cases = [
      // [pack name, rows before (type, media), row picked in, shown path]
      ['Pub Quiz 2024!', [['image', ''], ['image', 'plain.png']], 1, 'media/pub-quiz-2024/a.png'],
      ['', [['image', '']], 0, 'media/custom-pack/a.png'],
      ['!!!', [['image', '  ']], 0, 'media/custom-pack/a.png'],
      ['Pub', [['image', 'media/abc/x.png'], ['text', ''], ['image', '']], 2, 'media/abc/a.png'],
      ['Pub', [['image', ''], ['music', 'media/one/s.mp3'], ['image', 'media/two/b.png']], 0, 'media/one/a.png'],
    ];
    for (const [name, specs, index, expected] of cases) {
      await newPack(page, name, specs);
      await pick(page, index, { name: 'a.png', mimeType: 'image/png', buffer: PNG });
      const after = await held(page, index);
      assert.deepEqual([after.media, after.field], [expected, expected], JSON.stringify([name, specs]));
    }
    // The draft holds the shown path, never the picked file or its URL.
    const draft = await page.evaluate(() => JSON.parse(localStorage.getItem(StudioEditor.DRAFT_KEY)).questions[0]);
    assert.equal(draft.media, 'media/one/a.png');
    assert.deepEqual(['_tempFile', '_tempObjectUrl'].filter((key) => key in draft), []);

    // A second pick in the same row lets go of the first file's URL.
    const first = (await held(page, 0)).url;
    await pick(page, 0, { name: 'b.png', mimeType: 'image/png', buffer: PNG });
    const second = await held(page, 0);
    assert.equal(second.media, 'media/one/b.png');
    assert.notEqual(second.url, first);
    assert.equal(await urlState(page, first), 'released');
    assert.equal(await urlState(page, second.url), 'loaded');
  });

  await t.test('a picture too large to decode is refused by its header, in a row and as the cover', async () => {
    const tooLarge = (name) =>
      `Image '${name}' exceeds the maximum picture size of 16384 pixels on a side and 50 million pixels (it is 20000 x 20000 pixels).`;
    const cases = [
      // [file name, bytes, refusal or null]
      ['huge.png', HUGE, tooLarge('huge.png')],
      ['huge.gif', HUGE, tooLarge('huge.gif')], // by its content, whatever its name
      ['photo.jpg', jpeg(6000, 4000), null], // a 24-megapixel photo
      ['broken.png', Buffer.from('not a picture at all'), null], // no header: taken as before
    ];
    for (const [name, buffer, refusal] of cases) {
      await newPack(page, 'Sizes', [['image', 'media/kept/old.png']]);
      const before = await held(page, 0);
      await pick(page, 0, { name, mimeType: 'image/png', buffer });
      const after = await held(page, 0);
      if (refusal) {
        assert.equal(await toastText(page), refusal, name);
        assert.deepEqual(after, before, name);
      } else {
        assert.deepEqual([after.media, after.file], [`media/kept/${name}`, name], name);
      }
    }
    await page.evaluate(() => {
      switchCreatorTab('details');
      creatorHasUnsavedChanges = false;
      document.getElementById('toast').textContent = '';
    });
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#creatorChooseCoverBtn')]);
    await chooser.setFiles({ name: 'cover.png', mimeType: 'image/png', buffer: HUGE });
    await page.waitForFunction(() => document.getElementById('toast').textContent !== '');
    assert.equal(await toastText(page), tooLarge('cover.png'));
    assert.deepEqual(await page.evaluate(() => [creatorCoverFile, creatorHasUnsavedChanges]), [null, false]);
  });

  await t.test('emptying the path removes the picked file; typing another path keeps it', async () => {
    await newPack(page, 'Clear', [['image', '']]);
    await pick(page, 0, { name: 'pic.png', mimeType: 'image/png', buffer: PNG });
    const picked = await held(page, 0);
    await page.fill(`${row(0)} .creator-media-path`, 'media/elsewhere/pic.png');
    assert.equal((await held(page, 0)).url, picked.url);
    await page.fill(`${row(0)} .creator-media-path`, '  ');
    assert.deepEqual(await held(page, 0), { media: '  ', field: '  ', file: null, url: null, chooser: '', unsaved: true });
    assert.equal(await urlState(page, picked.url), 'released');
    await page.evaluate(() => { document.getElementById('toast').textContent = ''; });
    await page.click(`${row(0)} .creator-test-btn`);
    assert.equal(await toastText(page), 'Please select a file or enter a valid file path first.');
  });

  await t.test('Test Media without a path or a picked file: the toast, in every open mode', async () => {
    const modes = {
      new: () => newPack(page, 'Empty', [['image', '']]),
      edit: async () => {
        await editStored(page);
        await page.fill(`${row(0)} .creator-media-path`, '   ');
      },
      copy: async () => {
        await page.evaluate(async () => {
          creatorHasUnsavedChanges = false;
          await openCreatorCopy('stored');
          switchCreatorTab('questions');
        });
        await page.fill(`${row(0)} .creator-media-path`, '');
      },
    };
    for (const [mode, openMode] of Object.entries(modes)) {
      await openMode();
      await page.evaluate(() => { document.getElementById('toast').textContent = ''; });
      await page.click(`${row(0)} .creator-test-btn`);
      assert.equal(await toastText(page), 'Please select a file or enter a valid file path first.', mode);
      assert.equal(await modal(page), null, mode);
    }
  });

  await t.test('Test Media shows the picked file itself, the stored file, or the built-in one', async () => {
    await newPack(page, 'Fresh', [['image', '']]);
    await pick(page, 0, { name: 'pic.png', mimeType: 'image/png', buffer: PNG });
    const picked = await held(page, 0);
    await page.click(`${row(0)} .creator-test-btn`);
    await page.waitForFunction(() => document.querySelector('#mediaPreviewModal img').complete);
    assert.deepEqual(await modal(page), {
      count: 1, title: 'Testing Media: media/fresh/pic.png', image: { src: picked.url, hidden: false, loaded: true },
      audio: null, line: null, focus: 'Close Test',
    });
    await page.click('.media-test-close');
    assert.equal(await modal(page), null);
    // The focus is back on the button that opened the window.
    assert.equal(await page.evaluate(() => document.activeElement.classList.contains('creator-test-btn')), true);

    // A stored pack's typed path: its own file; a built-in path in a new pack: the page's file.
    const typed = [
      [editStored, 'media/abc/x.png', /\/__nxfile\/.*quizzes%2Fstored%2Fmedia%2Fabc%2Fx\.png$/],
      [() => newPack(page, 'Built', [['image', '']]), BUILT_IN_PICTURE, /^assets\/packs\/media\/classic-pub-trivia\//],
    ];
    for (const [openMode, path, source] of typed) {
      await openMode(page);
      await page.fill(`${row(0)} .creator-media-path`, `  ${path} `);
      await page.click(`${row(0)} .creator-test-btn`);
      await page.waitForFunction(() => document.querySelector('#mediaPreviewModal img').complete);
      const shown = await modal(page);
      assert.match(shown.image.src, source);
      assert.equal(shown.image.loaded, true, path);
      // The title is the row's path as typed.
      assert.equal(shown.title, `Testing Media:   ${path} `);
      await page.click('.media-test-close');
    }
  });

  await t.test('a picture that cannot be shown: the red line with its source', async () => {
    const cases = [
      [editStored, 'media/abc/none.png', /^❌ Unable to load image: http:\/\/noggintrix\.test\/__nxfile\/.*none\.png$/, true],
      // Outside a stored pack a path is used as typed, but another site is never asked.
      [() => newPack(page, 'Far', [['image', '']]), 'https://example.com/x.png', /^❌ Unable to load image: https:\/\/example\.com\/x\.png$/,
        false],
    ];
    for (const [openMode, path, line, asked] of cases) {
      await openMode(page);
      await page.fill(`${row(0)} .creator-media-path`, path);
      await page.click(`${row(0)} .creator-test-btn`);
      await page.waitForFunction(() => document.querySelector('#mediaPreviewModal .media-test-line:not([hidden])'));
      const shown = await modal(page);
      assert.match(shown.line.text, line);
      assert.equal(shown.line.error, true);
      assert.equal(shown.image.hidden, true);
      assert.equal(shown.image.src !== null, asked, path);
      // A click inside the box keeps the window; the backdrop closes it; no key does.
      await page.click('.media-test-title');
      await page.keyboard.press('Escape');
      assert.notEqual(await modal(page), null);
      await page.mouse.click(5, 5);
      assert.equal(await modal(page), null);
    }
  });

  await t.test('a clip plays through a blob: URL and stops with the window; a missing clip says so', async () => {
    await editStored(page);
    await page.click(`${row(1)} .creator-test-btn`);
    await page.waitForFunction(() => {
      const audio = document.querySelector('#mediaPreviewModal audio');
      return audio && !audio.paused && audio.currentTime > 0;
    });
    const playing = await modal(page);
    assert.equal(playing.title, 'Testing Media: media/abc/tune.wav');
    assert.deepEqual(playing.line, { text: '🔊 Playing audio clip...', error: false });
    assert.match(playing.audio.src, /^blob:/);
    const audio = page.locator('#mediaPreviewModal audio');
    await page.click('.media-test-close');
    assert.equal(await modal(page), null);
    assert.equal(await urlState(page, playing.audio.src), 'released');
    assert.equal(await audio.count(), 0);

    await page.click(`${row(2)} .creator-test-btn`);
    await page.waitForFunction(() => document.querySelector('#mediaPreviewModal audio').hidden);
    const missing = await modal(page);
    assert.match(missing.line.text, /^❌ Unable to play audio: http:\/\/noggintrix\.test\/__nxfile\/.*gone\.wav$/);
    assert.equal(missing.line.error, true);
    await page.click('.media-test-close');
  });

  await t.test('a second window replaces the first and lets go of its clip', async () => {
    await editStored(page);
    await page.click(`${row(1)} .creator-test-btn`);
    // Playing with its metadata in: a clip still starting is let go only once it settles.
    await page.waitForFunction(() => {
      const audio = document.querySelector('#mediaPreviewModal audio');
      return !audio.paused && audio.readyState >= audio.HAVE_METADATA;
    });
    const first = await modal(page);
    const firstAudio = await page.evaluateHandle(() => document.querySelector('#mediaPreviewModal audio'));
    await page.evaluate(() => showMediaModal('image', 'assets/packs/media/classic-pub-trivia/cover-classic-pub-trivia.png', ''));
    const second = await modal(page);
    assert.equal(second.count, 1);
    assert.equal(second.title, 'Testing Media: assets/packs/media/classic-pub-trivia/cover-classic-pub-trivia.png');
    assert.deepEqual(await firstAudio.evaluate((node) => [node.isConnected, node.paused, node.hasAttribute('src')]), [false, true, false]);
    assert.equal(await urlState(page, first.audio.src), 'released');
    await page.click('.media-test-close');
    // One close released the focus: the page's Tab is free again.
    assert.equal(await page.evaluate(() => DialogFocus.isHolding()), false);
  });

  await t.test('a path with markup shows literally; the rows keep their values', async () => {
    await newPack(page, 'Marks', [['image', '']]);
    const path = '<img src=x onerror="window.__hit=1">.png';
    await page.fill(`${row(0)} .creator-media-path`, path);
    await page.click(`${row(0)} .creator-test-btn`);
    const shown = await modal(page);
    assert.equal(shown.title, `Testing Media: ${path}`);
    await page.click('.media-test-close');
    assert.equal(await page.evaluate(() => window.__hit), undefined);
    assert.equal((await rows(page))[0].media, path);
    assert.deepEqual(b.pageErrors, []);
  });
});
