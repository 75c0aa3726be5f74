// Builds the page into a web folder (index.html, the two icons, hashed assets/), or the unit tests into a
// folder of runnable modules. The packages come from the given node_modules folder (the build tree's).
//
//   node build.mjs --modules DIR --out DIR            the page
//   node build.mjs --modules DIR --out DIR --tests    the unit tests, one module per test file
import { createRequire } from 'node:module';
import { copyFile, mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

function option(name) {
  const at = process.argv.indexOf(name);
  if (at < 0 || at + 1 >= process.argv.length) throw new Error(`${name} is missing`);
  return path.resolve(process.argv[at + 1]);
}

const modules = option('--modules');
const out = option('--out');
const esbuild = createRequire(path.join(modules, 'package.json'))('esbuild');

async function buildPage() {
  await rm(out, { recursive: true, force: true });
  await mkdir(path.join(out, 'assets'), { recursive: true });
  const result = await esbuild.build({
    entryPoints: { app: path.join(here, 'src/main.ts'), style: path.join(here, 'src/styles.css') },
    bundle: true, minify: true, format: 'esm', target: ['es2020', 'chrome100', 'safari15'],
    outdir: path.join(out, 'assets'), entryNames: '[name]-[hash]', metafile: true, logLevel: 'warning',
    // The browser compiles the page's functions while it loads (it connects then), instead of each on its first
    // call: a snapshot's first handling calls some fifty of them, whose compiling would hold up its first screen.
    banner: { js: '//# allFunctionsCalledOnLoad' },
  });
  const built = Object.keys(result.metafile.outputs).map((file) => path.basename(file));
  const script = built.find((name) => name.startsWith('app-') && name.endsWith('.js'));
  const style = built.find((name) => name.startsWith('style-') && name.endsWith('.css'));
  const page = (await readFile(path.join(here, 'src/index.html'), 'utf8'))
    .replace('%SCRIPT%', script).replace('%STYLE%', style);
  await writeFile(path.join(out, 'index.html'), page);
  for (const icon of ['favicon.svg', 'favicon.ico']) await copyFile(path.join(here, 'src', icon), path.join(out, icon));
}

async function buildTests() {
  await rm(out, { recursive: true, force: true });
  const folder = path.join(here, 'tests/unit');
  const entries = (await readdir(folder)).filter((name) => name.endsWith('.test.ts')).map((name) => path.join(folder, name));
  await esbuild.build({
    entryPoints: entries, bundle: true, platform: 'node', format: 'esm', target: 'node20', outdir: out,
    outExtension: { '.js': '.mjs' }, sourcemap: 'inline', logLevel: 'warning',
  });
}

await (process.argv.includes('--tests') ? buildTests() : buildPage());
