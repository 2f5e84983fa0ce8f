// The drawings laid out by RDKit for the page's benchmarks, as document file texts.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { repo } from './tools.mjs';

// The scripts that lay them out (molecule.py draws with peptides.py's code).
const scripts = ['peptides.py', 'molecule.py'].map((name) => path.join(repo, 'bench/page', name));

/** The output of one of the scripts, kept under build/bench as `cacheName` until a script changes. */
function laidOut(script, args, cacheName) {
  const cached = path.join(repo, 'build/bench', cacheName);
  const changed = Math.max(...scripts.map((file) => statSync(file).mtimeMs));
  if (existsSync(cached) && statSync(cached).mtimeMs >= changed) return readFileSync(cached, 'utf8');
  console.error(`laying out ${cacheName} with RDKit`);
  const text = execFileSync('/usr/bin/python3', [path.join(repo, 'bench/page', script), ...args], { encoding: 'utf8', maxBuffer: 1 << 28 });
  mkdirSync(path.dirname(cached), { recursive: true });
  writeFileSync(cached, text);
  return text;
}

/**
 * Peptides of about `atoms` heavy atoms with RDKit's 2-D coordinates
 * (bench/page/peptides.py): RDKit takes about 20 s for the largest.
 */
export function peptideText(atoms) {
  return laidOut('peptides.py', [String(atoms)], `peptides-${atoms}.json`);
}

/** One molecule, read from its SMILES and laid out by RDKit (bench/page/molecule.py). */
export function moleculeText(name, smiles) {
  return laidOut('molecule.py', [smiles], `molecule-${name}.json`);
}
