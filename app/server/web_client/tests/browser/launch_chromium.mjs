// Headless Chromium from the machine's package (scripts/setup.sh installs it), driven through playwright-core
// from the build tree's packages.
import { playwright } from './cli_options.mjs';

export const kChromium = '/usr/bin/chromium';

// `switches` are Chromium's own, added to those every run takes.
export async function launchChromium(modules, switches = []) {
  const { chromium } = playwright(modules);
  try {
    // CI runs as root, where Chromium refuses its sandbox.
    return await chromium.launch({ executablePath: kChromium, headless: true, args: ['--no-sandbox', ...switches] });
  } catch (error) {
    throw new Error(`${kChromium} cannot be started (scripts/setup.sh installs it): ${error.message}`);
  }
}
