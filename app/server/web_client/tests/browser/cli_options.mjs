// Command-line options of the browser scripts ("--name value" pairs), and playwright-core from the build
// tree's packages.
import { createRequire } from 'node:module';
import path from 'node:path';

export function option(name, fallback) {
  const at = process.argv.indexOf(name);
  if (at < 0) {
    if (fallback !== undefined) return fallback;
    throw new Error(`${name} is missing`);
  }
  return process.argv[at + 1];
}

export function playwright(modules) {
  return createRequire(path.join(path.resolve(modules), 'package.json'))('playwright-core');
}
