// Debian's Chromium driven by playwright-core; one browser per test file, one context per test.
import { chromium } from 'playwright-core'

export const CHROMIUM = process.env.VELNOR_CHROMIUM || '/usr/bin/chromium'

export function launchBrowser() {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  })
}
