'use strict';
// The download-page link in the real application: open_noggintrix_url hands the desktop's URL
// handler (a recorder registered through XDG_CONFIG_HOME and XDG_DATA_HOME) the link as parsed
// and serialised, refuses other links without opening anything, and the banner's "View update"
// takes the same road, with the release answer from a fetch replaced inside the page and from
// the pack service stand-in's release route over HTTPS.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startApp, makeDataHome, recordingDesktop, waitFor, delay } = require('./app-driver.js');
const { startPackService } = require('../../tools/pack-service/start.js');

const TRUST = path.join(__dirname, '../../tools/pack-service/trust-authority');

// The build's web domain (the default unless the build set another).
function webDomain() {
  const cache = path.join(process.env.NX_BUILD_DIR || path.join(__dirname, '../../build'), 'CMakeCache.txt');
  const found = fs.existsSync(cache) && /^NX_WEB_DOMAIN:STRING=(.*)$/m.exec(fs.readFileSync(cache, 'utf8'));
  return found ? found[1] : 'noggintrix.app';
}

test('download-page links reach the desktop only as serialised links of the web domain', async () => {
  const domain = webDomain();
  const dataHome = makeDataHome();
  const desktop = recordingDesktop(dataHome);
  const app = await startApp({ dataHome, env: desktop.env });
  const open = (url) => app.run("return nxHost.invoke('open_noggintrix_url', { url: arguments[0] });", url);
  try {
    await app.waitForPage("typeof AppUpdateService !== 'undefined' && document.readyState === 'complete'");

    const raw = ` HTTPS://Downloads.${domain.toUpperCase()}\\releases\\..\\get?v=1 2#x `;
    assert.deepEqual(await open(raw), { ok: true, v: null });
    const first = `https://downloads.${domain}/get?v=1%202#x`;
    await waitFor('the desktop to open the link', () => desktop.opened().includes(first));

    // Long enough to overflow the stack of a link check built on std::regex.
    const long = `https://${domain}/${'a'.repeat(60000)}`;
    assert.deepEqual(await open(long), { ok: true, v: null });
    await waitFor('the desktop to open the long link', () => desktop.opened().includes(long));

    for (const refused of [`http://${domain}/`, `https://${domain}.evil.example/`, `https://user@${domain}/`, `https://${domain}./`]) {
      assert.deepEqual(await open(refused), { ok: false, v: 'Only secure Noggintrix links can be opened.', isString: true }, refused);
    }

    // The banner's button, after a manual check whose answer announces an update.
    const page = `https://${domain.toUpperCase()}/download\\linux?from=<1.0.4>`;
    const requested = await app.eval(`
      const pageUrl = arguments[0];
      window.__releaseRequests = [];
      const original = window.fetch;
      // Only the release request is answered here; the host bridge's own calls go through.
      window.fetch = async (url, init) => {
        if (!String(url).includes('/api/v1/app-releases/')) return original(url, init);
        window.__releaseRequests.push({ url: String(url), init: init === undefined ? null : init });
        return new Response(JSON.stringify({ updateAvailable: true, latestVersion: '9.0.0', required: true,
          title: 'Big one', downloadPageUrl: pageUrl }), { status: 200, headers: { 'Content-Type': 'application/json' } });
      };
      AppRouter.navigate('settings');
      document.getElementById('checkForUpdatesBtn').click();
      for (let i = 0; i < 200 && document.getElementById('appUpdateBanner').hidden; i++) await new Promise((r) => setTimeout(r, 50));
      return window.__releaseRequests;`, page);
    assert.equal(requested.length >= 1, true);
    assert.match(requested[requested.length - 1].url,
      /\/api\/v1\/app-releases\/latest\?platform=linux&arch=x86_64&edition=all&currentVersion=1\.0\.4$/);
    assert.equal(requested[requested.length - 1].init, null);
    const shown = await app.eval(`
      AppRouter.navigate('home');
      return { title: document.getElementById('appUpdateBannerTitle').textContent,
        status: document.getElementById('updateCheckStatus').textContent,
        version: document.getElementById('settingsAppVersion').textContent };`);
    assert.deepEqual(shown, { title: 'A required Noggintrix update is available', status: 'Version 9.0.0 is available.', version: '1.0.4' });

    await app.eval("document.getElementById('appUpdateDownloadBtn').click(); return true;");
    const second = `https://${domain}/download/linux?from=%3C1.0.4%3E`;
    await waitFor('the desktop to open the download page', () => desktop.opened().includes(second));
    await delay(500);
    assert.deepEqual(desktop.opened(), [first, long, second], 'nothing else was opened');
  } finally {
    await app.close();
  }
});

test('the update notice against the pack service stand-in: banner, then "View update" opens the serialised link', async (t) => {
  const domain = webDomain();
  // The stand-in spells the web domain in capitals: what reaches the desktop is the parsed link.
  const service = await startPackService(['--latest-version', '99.0.0', '--web-domain', domain.toUpperCase()]);
  t.after(() => service.stop());
  const dataHome = makeDataHome();
  const desktop = recordingDesktop(dataHome);
  const app = await startApp({ dataHome, env: desktop.env, launcher: [TRUST, service.caFile, '--'] });
  t.after(() => app.close());
  await app.waitForPage("typeof AppUpdateService !== 'undefined' && document.readyState === 'complete'");

  // The page's service URL is a build setting; this run's page is pointed at the stand-in.
  await app.eval("window.NX_SERVER_URL = arguments[0]; AppRouter.navigate('settings');"
    + " document.getElementById('checkForUpdatesBtn').click(); return true;", service.url);
  await waitFor('the manual check to report', async () => (await app.eval(
    "return document.getElementById('updateCheckStatus').textContent;")) === 'Version 99.0.0 is available.');
  const requests = (await service.control('requests')).filter((r) => r.path === '/api/v1/app-releases/latest');
  assert.ok(requests.length >= 1);
  for (const r of requests) {
    assert.deepEqual([r.method, r.headers.origin], ['GET', 'noggintrix://localhost']);
    assert.match(r.url, /^\/api\/v1\/app-releases\/latest\?platform=linux&arch=x86_64&edition=all&currentVersion=\d+\.\d+\.\d+$/);
  }

  const banner = await app.eval(`
    AppRouter.navigate('home');
    return { hidden: document.getElementById('appUpdateBanner').hidden,
      title: document.getElementById('appUpdateBannerTitle').textContent,
      text: document.getElementById('appUpdateBannerText').textContent };`);
  assert.deepEqual(banner, { hidden: false, title: 'A Noggintrix update is available', text: 'Version 99.0.0: Faster installs and new themes' });

  await app.eval("document.getElementById('appUpdateDownloadBtn').click(); return true;");
  const link = `https://${domain}/download/99.0.0`;
  await waitFor('the desktop to open the download page', () => desktop.opened().includes(link));
  await delay(500);
  assert.deepEqual(desktop.opened(), [link], 'nothing else was opened');
});
