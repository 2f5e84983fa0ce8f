// The page reads bottom-up as one stack: the platform, the engine and the
// stylesheet; the chemistry library; the services the views use (the command
// runner, the services' context, notices, the document, figure and session
// services, the update client); the views (interface kit and top bar, canvas,
// panels, palette, update sheet); the root that starts and composes the page.
// A folder imports only the folders of its own rank and those below, never one
// above: once two folders import each other, neither can be read, tested or
// changed alone. The check reads every import of every module under src/.

import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const src = fileURLToPath(new URL('../src', import.meta.url));

// Bottom first; the folders of one rank may import each other. "" is the top
// of src/ (the build's settings, declared for the type checker), which imports
// nothing of the page.
const ranks: readonly (readonly string[])[] = [
  ['', 'bridge', 'engine', 'styles'],
  ['chem'],
  ['services'],
  ['ui', 'canvas', 'panels', 'palette', 'updates'],
  ['app'],
];

function rankOf(folder: string): number | undefined {
  const rank = ranks.findIndex((folders) => folders.includes(folder));
  return rank < 0 ? undefined : rank;
}

interface Named {
  specifier: string;
  line: number;
}

/**
 * The modules a source text names, each with the line of its name: imports of every form
 * (of types too, and dynamic ones), re-exports, and the module a worker starts
 * from. Comments and strings that merely look like an import name nothing.
 */
function namedModules(text: string): Named[] {
  const lineOf = (at: number) => text.slice(0, at).split('\n').length;
  const named = ts
    .preProcessFile(text, true, true)
    .importedFiles.map((file) => ({ specifier: file.fileName, line: lineOf(file.pos) }));
  // A worker's module is named by a URL rather than an import, and bundled all the same.
  for (const match of text.matchAll(/new\s+URL\(\s*(['"])([^'"]+)\1\s*,\s*import\.meta\.url\s*\)/g))
    if (match[2]) named.push({ specifier: match[2], line: lineOf(match.index ?? 0) });
  return named.sort((a, b) => a.line - b.line);
}

/**
 * The folder of src/ that a module named in `file` (relative to src/) lies in;
 * "" for the top of src/, a path out of src/ as it stands ("../config"), and
 * nothing for a package or an alias of one (the engine's build output).
 */
function folderOf(file: string, specifier: string): string | undefined {
  if (!specifier.startsWith('./') && !specifier.startsWith('../')) return undefined;
  const target = path.posix.normalize(path.posix.join(path.posix.dirname(file), specifier));
  if (target.startsWith('../')) return path.posix.dirname(target);
  return target.includes('/') ? target.slice(0, target.indexOf('/')) : '';
}

interface Import {
  file: string; // relative to src/
  line: number;
  from: string; // the importing module's folder
  to: string; // the imported module's folder
}

function sourceFiles(folder: string): string[] {
  return readdirSync(path.join(src, folder), { withFileTypes: true }).flatMap((entry) => {
    const relative = folder ? `${folder}/${entry.name}` : entry.name;
    if (entry.isDirectory()) return sourceFiles(relative);
    return /\.(ts|tsx|js|mjs)$/.test(entry.name) ? [relative] : [];
  });
}

/** Every import of one folder by another, in the modules under src/. */
function crossImports(): Import[] {
  const out: Import[] = [];
  for (const file of sourceFiles('')) {
    const from = file.includes('/') ? file.slice(0, file.indexOf('/')) : '';
    for (const { specifier, line } of namedModules(readFileSync(path.join(src, file), 'utf8'))) {
      const to = folderOf(file, specifier);
      if (to !== undefined && to !== from) out.push({ file, line, from, to });
    }
  }
  return out;
}

const where = (i: Import) => `${i.file}:${i.line} imports ${i.to}/`;

describe('the page as one stack', () => {
  it('reads the modules a source text names', () => {
    const cases: { name: string; text: string; named: Named[] }[] = [
      { name: 'an import', text: "import { a } from '../engine/engine';", named: [{ specifier: '../engine/engine', line: 1 }] },
      { name: 'types only', text: "import type { T } from './commands';", named: [{ specifier: './commands', line: 1 }] },
      {
        name: 'an import over several lines',
        text: "import {\n  a,\n  b,\n} from '../ui/controls';",
        named: [{ specifier: '../ui/controls', line: 4 }],
      },
      { name: 'a re-export', text: "export { a } from '../chem/context';", named: [{ specifier: '../chem/context', line: 1 }] },
      { name: 'a stylesheet', text: "import '../styles/app.css';", named: [{ specifier: '../styles/app.css', line: 1 }] },
      {
        name: 'a dynamic import',
        text: "const x = 1;\nvoid import('../updates/update_self_test').then(run);",
        named: [{ specifier: '../updates/update_self_test', line: 2 }],
      },
      {
        name: "a worker's module",
        text: "new Worker(new URL('./worker.ts', import.meta.url), { type: 'module' });",
        named: [{ specifier: './worker.ts', line: 1 }],
      },
      { name: 'a package', text: "import { h } from 'preact';", named: [{ specifier: 'preact', line: 1 }] },
      { name: 'a comment naming an import', text: "// import { a } from '../app/App';\nconst a = 1;", named: [] },
      { name: 'a string naming an import', text: "const s = \"import { a } from '../app/App'\";", named: [] },
    ];
    for (const c of cases) expect(namedModules(c.text), c.name).toEqual(c.named);
  });

  it('places a named module in its folder', () => {
    const cases: { file: string; specifier: string; folder: string | undefined }[] = [
      { file: 'ui/TopBar.tsx', specifier: '../services/commands', folder: 'services' },
      { file: 'ui/TopBar.tsx', specifier: './controls', folder: 'ui' },
      { file: 'app/main.tsx', specifier: '../styles/app.css', folder: 'styles' },
      { file: 'chem/bridge.ts', specifier: './worker.ts', folder: 'chem' },
      { file: 'ui/TopBar.tsx', specifier: '../build_settings', folder: '' },
      { file: 'ui/TopBar.tsx', specifier: '../../config/settings.json', folder: '../config' },
      { file: 'ui/TopBar.tsx', specifier: 'preact/hooks', folder: undefined },
      { file: 'engine/engine.ts', specifier: '@quorix-wasm/quorix_engine.js', folder: undefined },
    ];
    for (const c of cases) expect(folderOf(c.file, c.specifier), `${c.file} naming ${c.specifier}`).toBe(c.folder);
  });

  // Guards the check below against passing on nothing read: each folder of
  // the stack is there, and imports that the stack allows are seen.
  it('sees every folder and its imports', () => {
    for (const folder of ranks.flat().filter((f) => f !== ''))
      expect(readdirSync(path.join(src, folder)).length, `${folder}/`).toBeGreaterThan(0);
    const seen = new Set(crossImports().map((i) => `${i.from} -> ${i.to}`));
    const expected = [
      'chem -> engine',
      'chem -> bridge',
      'services -> chem',
      'services -> engine',
      'ui -> services',
      'panels -> services',
      'palette -> services',
      'updates -> services',
      'updates -> styles',
      'app -> services',
      'app -> ui',
      'app -> styles',
    ];
    for (const pair of expected) expect(seen, pair).toContain(pair);
  });

  it('has no folder that imports a folder above it', () => {
    const faults: string[] = [];
    for (const entry of readdirSync(src, { withFileTypes: true }))
      if (entry.isDirectory() && rankOf(entry.name) === undefined) faults.push(`${entry.name}/ has no place in the stack`);
    for (const i of crossImports()) {
      const from = rankOf(i.from);
      const to = rankOf(i.to);
      if (from === undefined) continue; // reported above
      if (to === undefined) faults.push(`${where(i)}, which is no folder of the stack`);
      else if (to > from) faults.push(`${where(i)}, which lies above ${i.from}/`);
    }
    expect(faults).toEqual([]);
  });
});
