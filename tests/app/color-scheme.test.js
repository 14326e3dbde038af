// The page's prefers-color-scheme follows the desktop: here the GTK theme preference, since
// the test display has no settings portal.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startApp } = require('./app-driver.js');

const cases = [
  ['gtk-theme-name=Adwaita-dark', true],
  ['gtk-application-prefer-dark-theme=1', true],
  ['gtk-theme-name=Adwaita', false],
];

for (const [setting, dark] of cases) {
  test(`${setting} gives prefers-color-scheme ${dark ? 'dark' : 'light'}`, async () => {
    const config = fs.mkdtempSync(path.join(os.tmpdir(), 'nx-gtk-'));
    fs.mkdirSync(path.join(config, 'gtk-3.0'));
    fs.writeFileSync(path.join(config, 'gtk-3.0/settings.ini'), `[Settings]\n${setting}\n`);
    const app = await startApp({ env: { XDG_CONFIG_HOME: config } });
    try {
      assert.equal(await app.eval("return matchMedia('(prefers-color-scheme: dark)').matches;"), dark);
    } finally {
      await app.close();
    }
  });
}
