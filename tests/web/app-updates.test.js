'use strict';
// The update check's rules in a vm context: the target names, the release request, the daily
// limit, what a failure leaves behind and the per-version dismissal. The page's elements are
// small stand-ins; the banner and Settings in the real page are in app-updates-page.test.js.

const test = require('node:test');
const assert = require('node:assert/strict');
const { FakeHost } = require('./fake-host');
const { loadPageScripts, hostValue } = require('./load-page-scripts');

const SERVER = 'https://packs.example.test';
const HOUR = 60 * 60 * 1000;
const NOW = Date.UTC(2026, 0, 15, 12, 0, 0);
const LAST_CHECK = 'nx.appUpdate.lastCheckAt';
const DISMISSED = 'nx.appUpdate.dismissedVersion';
const FAILED = 'Unable to check right now. Please try again later.';
const UPDATE = { updateAvailable: true, latestVersion: '1.2.0', required: false, title: 'Faster start', downloadPageUrl: 'https://noggintrix.app/download' };
const NO_UPDATE = { updateAvailable: false, latestVersion: '1.0.4', required: false, title: '', downloadPageUrl: '' };
const ELEMENT_IDS = ['appUpdateBanner', 'appUpdateBannerTitle', 'appUpdateBannerText', 'appUpdateDownloadBtn',
  'appUpdateDismissBtn', 'settingsAppVersion', 'checkForUpdatesBtn', 'updateCheckStatus'];

function fakeDocument() {
  const elements = {};
  for (const id of ELEMENT_IDS) {
    elements[id] = {
      textContent: '', hidden: false, listeners: {},
      addEventListener(type, fn) { (this.listeners[type] = this.listeners[type] || []).push(fn); },
      click() { for (const fn of this.listeners.click || []) fn({}); },
    };
  }
  elements.appUpdateBanner.hidden = true;
  elements.appUpdateBannerTitle.textContent = 'A Noggintrix update is available';
  elements.settingsAppVersion.textContent = 'Loading…';
  return { elements, getElementById: (id) => elements[id] || null, addEventListener() {} };
}

/**
 * The module over a fake host, a fake fetch and a fixed clock. `reply` answers each request:
 * an object is a 200 JSON body, {status, body} a full answer, an Error a network failure.
 */
function load({ storage = {}, reply = UPDATE, diagnostics, serverUrl = SERVER } = {}) {
  const host = new FakeHost();
  if (diagnostics) host.registerCommand('get_diagnostics', diagnostics);
  const requests = [];
  const fetch = async (url, ...rest) => {
    requests.push({ url, rest });
    const answer = typeof reply === 'function' ? reply(url) : reply;
    if (answer instanceof Error) throw new TypeError('Failed to fetch');
    const { status = 200, body = answer } = answer && answer.status !== undefined ? answer : { body: answer };
    return {
      ok: status >= 200 && status <= 299,
      status,
      json: async () => (typeof body === 'string' ? JSON.parse(body) : body),
    };
  };
  const document = fakeDocument();
  const ctx = loadPageScripts(['assets/js/shell/app-updates.js'], {
    host, localStorage: storage, globals: { fetch, document, NX_SERVER_URL: serverUrl },
  });
  ctx.__run(`Date.now = () => ${NOW};`);
  return { host, ctx, requests, el: document.elements, stored: (key) => ctx.__storage.getItem(key) };
}

test('target names of the release service', () => {
  const { host, ctx } = load();
  try {
    const cases = [
      // [platform, arch] -> [mapped platform, mapped arch, supported]
      [['win32', 'x64'], ['windows', 'x86_64', true]],
      [['windows', 'x86_64'], ['windows', 'x86_64', true]],
      [['darwin', 'arm64'], ['macos', 'aarch64', true]],
      [['darwin', 'x64'], ['macos', 'x86_64', true]],
      [['macos', 'aarch64'], ['macos', 'aarch64', true]],
      [['linux', 'x86_64'], ['linux', 'x86_64', true]],
      [['linux', 'x64'], ['linux', 'x86_64', true]],
      [['linux', 'aarch64'], ['linux', 'aarch64', false]],
      [['linux', 'arm64'], ['linux', 'aarch64', false]],
      [['win32', 'arm64'], ['windows', 'aarch64', false]],
      [['Linux', 'x86_64'], ['Linux', 'x86_64', false]],
      [['freebsd', 'x86_64'], ['freebsd', 'x86_64', false]],
      [['constructor', 'toString'], ['constructor', 'toString', false]],
      [[undefined, undefined], ['', '', false]],
    ];
    for (const [[platform, arch], [p, a, supported]] of cases) {
      const target = ctx.AppUpdateService.normalizeTarget({ platform, arch, version: '1.0.4', appLocalData: '/d' });
      assert.deepEqual(hostValue(target), { platform: p, arch: a }, `${platform}/${arch}`);
      assert.equal(ctx.AppUpdateService.isSupported(target), supported, `${platform}/${arch}`);
    }
  } finally {
    host.cleanup();
  }
});

test('the release request: address, query order and encoding, nothing of the page\'s own', async (t) => {
  const cases = [
    { label: 'this platform', version: '1.0.4', server: SERVER,
      url: `${SERVER}/api/v1/app-releases/latest?platform=linux&arch=x86_64&edition=all&currentVersion=1.0.4` },
    { label: 'mapped names', version: '2.0.0', platform: 'darwin', arch: 'arm64', server: SERVER,
      url: `${SERVER}/api/v1/app-releases/latest?platform=macos&arch=aarch64&edition=all&currentVersion=2.0.0` },
    { label: 'every value URI-component encoded', version: '1.0.4-rc 1&x=y/#?+é', server: SERVER,
      url: `${SERVER}/api/v1/app-releases/latest?platform=linux&arch=x86_64&edition=all&currentVersion=1.0.4-rc%201%26x%3Dy%2F%23%3F%2B%C3%A9` },
    { label: 'the setting is used unchanged, trailing slash included', version: '1.0.4', server: 'http://127.0.0.1:8123/base/',
      url: 'http://127.0.0.1:8123/base//api/v1/app-releases/latest?platform=linux&arch=x86_64&edition=all&currentVersion=1.0.4' },
  ];
  for (const c of cases) {
    await t.test(c.label, async () => {
      const { host, ctx, requests } = load({
        serverUrl: c.server,
        diagnostics: () => ({ version: c.version, platform: c.platform || 'linux', arch: c.arch || 'x86_64', appLocalData: '/d' }),
      });
      try {
        await ctx.AppUpdateService.check({ manual: true });
        assert.equal(requests.length, 1);
        assert.equal(requests[0].url, c.url);
        assert.deepEqual(requests[0].rest, [], 'no options: GET, no headers, no time limit');
      } finally {
        host.cleanup();
      }
    });
  }
});

test('the daily limit: which checks send a request, and when the time is written', async (t) => {
  // stored: the last-check text (undefined = absent). auto: whether an automatic check asks.
  const cases = [
    { label: 'absent', stored: undefined, auto: true },
    { label: 'empty text', stored: '', auto: true },
    { label: 'not a number', stored: 'abc', auto: true },
    { label: '1 h old', stored: String(NOW - HOUR), auto: false },
    { label: 'just under 24 h old', stored: String(NOW - 24 * HOUR + 1), auto: false },
    { label: 'exactly 24 h old', stored: String(NOW - 24 * HOUR), auto: true },
    { label: '25 h old', stored: String(NOW - 25 * HOUR), auto: true },
    { label: '1 h in the future', stored: String(NOW + HOUR), auto: false },
    { label: '30 days in the future', stored: String(NOW + 30 * 24 * HOUR), auto: false },
  ];
  for (const c of cases) {
    for (const manual of [false, true]) {
      await t.test(`${c.label}, ${manual ? 'manual' : 'automatic'}`, async () => {
        const storage = c.stored === undefined ? {} : { [LAST_CHECK]: c.stored };
        const { host, ctx, requests, stored } = load({ storage });
        try {
          const answer = await ctx.AppUpdateService.check({ manual });
          const asked = manual || c.auto;
          assert.equal(requests.length, asked ? 1 : 0);
          assert.equal(stored(LAST_CHECK), asked ? String(NOW) : (c.stored === undefined ? null : c.stored));
          assert.deepEqual(hostValue(answer), asked ? UPDATE : null);
        } finally {
          host.cleanup();
        }
      });
    }
  }
  await t.test('check() without options is automatic', async () => {
    const { host, ctx, requests } = load({ storage: { [LAST_CHECK]: String(NOW - HOUR) } });
    try {
      assert.equal(await ctx.AppUpdateService.check(), null);
      assert.equal(requests.length, 0);
    } finally {
      host.cleanup();
    }
  });
});

test('a failed check leaves the time, the banner and the version as they were', async (t) => {
  const old = String(NOW - 25 * HOUR);
  const cases = [
    { label: 'the service answers 500', reply: { status: 500, body: UPDATE } },
    { label: 'the service answers 304', reply: { status: 304, body: UPDATE } },
    { label: 'the body is not JSON', reply: { status: 200, body: '<html>oops</html>' } },
    { label: 'the body is JSON null', reply: { status: 200, body: 'null' } },
    { label: 'the body is a JSON number', reply: { status: 200, body: '42' } },
    { label: 'the network fails', reply: new Error('offline') },
    { label: 'get_diagnostics fails', diagnostics: () => { throw 'host gone'; }, requests: 0, version: 'Loading…' },
    { label: 'get_diagnostics answers nothing', diagnostics: () => null, requests: 0, version: 'Loading…' },
  ];
  for (const c of cases) {
    for (const manual of [false, true]) {
      await t.test(`${c.label}, ${manual ? 'manual' : 'automatic'}`, async () => {
        const { host, ctx, requests, el, stored } = load({ storage: { [LAST_CHECK]: old }, reply: c.reply, diagnostics: c.diagnostics });
        try {
          assert.equal(await ctx.AppUpdateService.check({ manual }), null);
          assert.equal(requests.length, c.requests ?? 1);
          assert.equal(stored(LAST_CHECK), old);
          assert.equal(el.updateCheckStatus.textContent, manual ? FAILED : '');
          assert.equal(el.appUpdateBanner.hidden, true);
          assert.equal(el.settingsAppVersion.textContent, c.version || '1.0.4');
        } finally {
          host.cleanup();
        }
      });
    }
  }
});

test('status line and banner after an answer', async (t) => {
  const cases = [
    { label: 'no update, automatic', reply: NO_UPDATE, manual: false, status: '', banner: null },
    { label: 'no update, manual', reply: NO_UPDATE, manual: true, status: 'You have the latest version.', banner: null },
    { label: 'updateAvailable must be true itself', reply: { ...UPDATE, updateAvailable: 'true' }, manual: true, status: 'You have the latest version.', banner: null },
    { label: 'update, automatic', reply: UPDATE, manual: false, status: 'Version 1.2.0 is available.',
      banner: ['A Noggintrix update is available', 'Version 1.2.0: Faster start'] },
    { label: 'required update', reply: { ...UPDATE, required: true }, manual: true, status: 'Version 1.2.0 is available.',
      banner: ['A required Noggintrix update is available', 'Version 1.2.0: Faster start'] },
    { label: 'required must be true itself', reply: { ...UPDATE, required: 1 }, manual: true, status: 'Version 1.2.0 is available.',
      banner: ['A Noggintrix update is available', 'Version 1.2.0: Faster start'] },
    { label: 'markup stays text', reply: { ...UPDATE, latestVersion: '<b>2</b>', title: '<img src=x onerror=alert(1)>' }, manual: false,
      status: 'Version <b>2</b> is available.', banner: ['A Noggintrix update is available', 'Version <b>2</b>: <img src=x onerror=alert(1)>'] },
    { label: 'missing title', reply: { updateAvailable: true, latestVersion: '3.0.0' }, manual: false,
      status: 'Version 3.0.0 is available.', banner: ['A Noggintrix update is available', 'Version 3.0.0: '] },
    { label: 'dismissed version', storage: { [DISMISSED]: '1.2.0' }, reply: UPDATE, manual: true, status: 'Version 1.2.0 is available.', banner: null },
    { label: 'another version than the dismissed one', storage: { [DISMISSED]: '1.1.0' }, reply: UPDATE, manual: false,
      status: 'Version 1.2.0 is available.', banner: ['A Noggintrix update is available', 'Version 1.2.0: Faster start'] },
  ];
  for (const c of cases) {
    await t.test(c.label, async () => {
      const { host, ctx, el } = load({ storage: c.storage, reply: c.reply });
      try {
        await ctx.AppUpdateService.check({ manual: c.manual });
        assert.equal(el.updateCheckStatus.textContent, c.status);
        assert.equal(el.settingsAppVersion.textContent, '1.0.4');
        assert.equal(el.appUpdateBanner.hidden, c.banner === null);
        if (c.banner) assert.deepEqual([el.appUpdateBannerTitle.textContent, el.appUpdateBannerText.textContent], c.banner);
      } finally {
        host.cleanup();
      }
    });
  }
});

test('dismissing holds for that one version', async () => {
  let reply = UPDATE;
  const { host, ctx, el, stored } = load({ reply: () => reply });
  try {
    ctx.AppUpdateService.init();
    await ctx.AppUpdateService.check({ manual: true });
    assert.equal(el.appUpdateBanner.hidden, false);
    el.appUpdateDismissBtn.click();
    assert.equal(el.appUpdateBanner.hidden, true);
    assert.equal(stored(DISMISSED), '1.2.0');

    await ctx.AppUpdateService.check({ manual: true });
    assert.equal(el.appUpdateBanner.hidden, true, 'the same version stays dismissed');
    assert.equal(el.updateCheckStatus.textContent, 'Version 1.2.0 is available.');

    reply = NO_UPDATE;
    await ctx.AppUpdateService.check({ manual: true });
    assert.equal(stored(DISMISSED), '1.2.0', 'an answer without an update keeps the dismissal');

    reply = { ...UPDATE, latestVersion: '1.3.0' };
    await ctx.AppUpdateService.check({ manual: true });
    assert.equal(el.appUpdateBanner.hidden, false, 'a newer version shows again');
    assert.equal(el.appUpdateBannerText.textContent, 'Version 1.3.0: Faster start');

    reply = NO_UPDATE;
    await ctx.AppUpdateService.check({ manual: true });
    assert.equal(el.appUpdateBanner.hidden, false, 'a later answer without an update does not hide the banner');
  } finally {
    host.cleanup();
  }
});

test('dismissing before any update only hides the banner', () => {
  const { host, ctx, el, stored } = load();
  try {
    ctx.AppUpdateService.init();
    el.appUpdateBanner.hidden = false;
    el.appUpdateDismissBtn.click();
    assert.equal(el.appUpdateBanner.hidden, true);
    assert.equal(stored(DISMISSED), null);
  } finally {
    host.cleanup();
  }
});

test('a double click on "Check for updates" sends one request', async () => {
  const { host, ctx, el, requests } = load();
  try {
    ctx.AppUpdateService.init();
    el.checkForUpdatesBtn.click();
    el.checkForUpdatesBtn.click();
    const [a, b] = [ctx.AppUpdateService.check({ manual: true }), ctx.AppUpdateService.check({ manual: true })];
    assert.equal(a, b);
    await a;
    assert.equal(requests.length, 1);
    await ctx.AppUpdateService.check({ manual: true });
    assert.equal(requests.length, 2, 'a later click checks again');
  } finally {
    host.cleanup();
  }
});

test('the download page: only an announced link, handed to the host once per click burst', async (t) => {
  const invoked = (host) => host.callsOf('invoke').filter((c) => c.args[0] === 'open_noggintrix_url').length;
  for (const [label, reply] of [['nothing announced', NO_UPDATE], ['empty link', { ...UPDATE, downloadPageUrl: '' }],
    ['no link', { ...UPDATE, downloadPageUrl: undefined }]]) {
    await t.test(`${label}: nothing invoked`, async () => {
      const { host, ctx } = load({ reply });
      try {
        await ctx.AppUpdateService.openDownload();
        await ctx.AppUpdateService.check({ manual: true });
        await ctx.AppUpdateService.openDownload();
        assert.equal(invoked(host), 0);
      } finally {
        host.cleanup();
      }
    });
  }
  await t.test('the link as the service sent it; a refusal is not shown; a double click opens once', async () => {
    const { host, ctx, el } = load();
    const opened = [];
    host.registerCommand('open_noggintrix_url', (args) => {
      opened.push(args.url);
      throw 'Only secure Noggintrix links can be opened.';
    });
    host.inject('invoke', { match: 'open_noggintrix_url', delayMs: 50, times: Infinity });
    try {
      ctx.AppUpdateService.init();
      await ctx.AppUpdateService.check({ manual: true });
      const status = el.updateCheckStatus.textContent;
      el.appUpdateDownloadBtn.click();
      el.appUpdateDownloadBtn.click();
      await ctx.AppUpdateService.openDownload();
      assert.deepEqual(opened, [UPDATE.downloadPageUrl]);
      assert.equal(el.updateCheckStatus.textContent, status);
      await ctx.AppUpdateService.openDownload();
      assert.equal(opened.length, 2, 'a later click opens again');
    } finally {
      host.cleanup();
    }
  });
});
