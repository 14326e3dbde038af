// The update notice. Once a day, 2500 ms after the page has loaded, asks the pack service whether
// a newer release is published for this platform; Home's banner announces one and its button
// opens the release's download page through the host (which opens only the product's own https
// links). Settings shows the running version and runs a check on request, reporting in its
// status line; automatic checks report nothing.
//
// The service decides whether an update exists: the page compares no versions. Its answer's
// texts go into the page as text only. A check never raises: it answers the release answer, or
// null when it made no request or failed. Only a successful check moves the last-check time on.

var AppUpdateService = (function () {
  'use strict';

  const LAST_CHECK_KEY = 'nx.appUpdate.lastCheckAt';
  const DISMISSED_KEY = 'nx.appUpdate.dismissedVersion';
  const CHECK_INTERVAL_MS = 24 * 60 * 60 * 1000;
  const AUTO_CHECK_DELAY_MS = 2500;
  const RELEASE_PATH = '/api/v1/app-releases/latest';
  const EDITION = 'all';
  const PLATFORM_NAMES = Object.freeze({ darwin: 'macos', win32: 'windows' });
  const ARCH_NAMES = Object.freeze({ arm64: 'aarch64', x64: 'x86_64' });
  // What the release service publishes for; linux/x86_64 is this build's own platform.
  const SUPPORTED_TARGETS = Object.freeze(['windows/x86_64', 'macos/aarch64', 'macos/x86_64', 'linux/x86_64']);
  const TEXT = Object.freeze({
    checking: 'Checking for updates…',
    unsupported: 'Update checks are not available for this platform.',
    failed: 'Unable to check right now. Please try again later.',
    latest: 'You have the latest version.',
    title: 'A Noggintrix update is available',
    requiredTitle: 'A required Noggintrix update is available',
  });
  const IDS = Object.freeze({
    banner: 'appUpdateBanner',
    bannerTitle: 'appUpdateBannerTitle',
    bannerText: 'appUpdateBannerText',
    download: 'appUpdateDownloadBtn',
    dismiss: 'appUpdateDismissBtn',
    version: 'settingsAppVersion',
    checkButton: 'checkForUpdatesBtn',
    status: 'updateCheckStatus',
  });

  let available = null;     // the last answer that announced an update, for this run
  let manualCheck = null;   // a manual check under way; a second click joins it
  let opening = null;       // a download page being handed to the host; a second click joins it
  let initialised = false;

  function element(id) {
    return typeof document === 'undefined' ? null : document.getElementById(id);
  }

  function setText(id, value) {
    const node = element(id);
    if (node) node.textContent = value;
  }

  function textOf(value) {
    return value === undefined || value === null ? '' : String(value);
  }

  function readStored(key) {
    try {
      return localStorage.getItem(key);
    } catch (_) {
      return null;
    }
  }

  function writeStored(key, value) {
    try {
      localStorage.setItem(key, value);
    } catch (err) {
      console.warn(`Could not store ${key}:`, err);
    }
  }

  function mapName(names, value) {
    const name = textOf(value);
    return Object.prototype.hasOwnProperty.call(names, name) ? names[name] : name;
  }

  /** The release service's names for the platform and processor of a DiagnosticsInfo. */
  function normalizeTarget(info) {
    return { platform: mapName(PLATFORM_NAMES, info && info.platform), arch: mapName(ARCH_NAMES, info && info.arch) };
  }

  function isSupported(target) {
    return SUPPORTED_TARGETS.includes(`${target.platform}/${target.arch}`);
  }

  function releaseUrl(target, version) {
    const query = [['platform', target.platform], ['arch', target.arch], ['edition', EDITION], ['currentVersion', version]]
      .map(([key, value]) => `${key}=${encodeURIComponent(value)}`)
      .join('&');
    return `${textOf(window.NX_SERVER_URL)}${RELEASE_PATH}?${query}`;
  }

  // Absent counts as 0 and a text that is no number never holds a check back; a time in the
  // future holds it back until a day after that time.
  function isDue() {
    const last = Number(readStored(LAST_CHECK_KEY));
    return !(Date.now() - last < CHECK_INTERVAL_MS);
  }

  function showBanner(answer, latest) {
    setText(IDS.bannerTitle, answer.required === true ? TEXT.requiredTitle : TEXT.title);
    setText(IDS.bannerText, `Version ${latest}: ${textOf(answer.title)}`);
    const banner = element(IDS.banner);
    if (banner) banner.hidden = false;
  }

  function present(answer, manual, version) {
    setText(IDS.version, version);
    if (answer.updateAvailable !== true) {
      if (manual) setText(IDS.status, TEXT.latest);
      return;
    }
    available = answer;
    const latest = textOf(answer.latestVersion);
    setText(IDS.status, `Version ${latest} is available.`);
    if (readStored(DISMISSED_KEY) === latest) return;
    showBanner(answer, latest);
  }

  function failed(manual, err) {
    console.warn('Update check failed:', err);
    if (manual) setText(IDS.status, TEXT.failed);
    return null;
  }

  async function runCheck(manual) {
    let info;
    let version;
    try {
      info = await window.nxHost.invoke('get_diagnostics');
      version = textOf(info.version);
    } catch (err) {
      return failed(manual, err);
    }
    setText(IDS.version, version);
    if (!manual && !isDue()) return null;
    if (manual) setText(IDS.status, TEXT.checking);
    const target = normalizeTarget(info);
    if (!isSupported(target)) {
      if (manual) setText(IDS.status, TEXT.unsupported);
      return null;
    }
    let answer;
    try {
      const response = await fetch(releaseUrl(target, version));
      if (!response.ok) throw new Error(`the release service answered ${response.status}`);
      answer = await response.json();
      // JSON that is not an object carries none of the fields an answer is read by.
      if (!answer || typeof answer !== 'object') throw new Error('the release answer is not an object');
    } catch (err) {
      return failed(manual, err);
    }
    writeStored(LAST_CHECK_KEY, String(Date.now()));
    present(answer, manual, version);
    return answer;
  }

  /** Runs one check; `manual` reports in the Settings status line and skips the daily limit. */
  function check(options) {
    const manual = !!(options && options.manual);
    if (!manual) return runCheck(false);
    if (!manualCheck) {
      manualCheck = runCheck(true).finally(() => {
        manualCheck = null;
      });
    }
    return manualCheck;
  }

  /** Opens the announced release's download page; a refusal is only logged. */
  function openDownload() {
    const url = available && available.downloadPageUrl;
    if (!url) return Promise.resolve();
    if (!opening) {
      opening = Promise.resolve()
        .then(() => window.nxHost.invoke('open_noggintrix_url', { url }))
        .catch((err) => console.warn('The download page was not opened:', err))
        .finally(() => {
          opening = null;
        });
    }
    return opening;
  }

  function dismiss() {
    if (available) writeStored(DISMISSED_KEY, textOf(available.latestVersion));
    const banner = element(IDS.banner);
    if (banner) banner.hidden = true;
  }

  function on(id, type, handler) {
    const node = element(id);
    if (node) node.addEventListener(type, handler);
  }

  function init() {
    if (initialised) return;
    initialised = true;
    on(IDS.checkButton, 'click', () => check({ manual: true }));
    on(IDS.download, 'click', () => openDownload());
    on(IDS.dismiss, 'click', dismiss);
    // Until this answers (or when it fails) Settings keeps "Loading…".
    Promise.resolve()
      .then(() => window.nxHost.invoke('get_diagnostics'))
      .then((info) => setText(IDS.version, textOf(info.version)))
      .catch((err) => console.warn('Could not read the running version:', err));
    setTimeout(() => check({ manual: false }), AUTO_CHECK_DELAY_MS);
  }

  return Object.freeze({ init, check, openDownload, normalizeTarget, isSupported, CHECK_INTERVAL_MS, AUTO_CHECK_DELAY_MS });
})();

if (typeof document !== 'undefined') {
  document.addEventListener('DOMContentLoaded', () => AppUpdateService.init());
}
