// The peptide drawings of the page's benchmarks, as document file texts.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { repo } from './tools.mjs';

/**
 * Peptides of about `atoms` heavy atoms with RDKit's 2-D coordinates
 * (bench/page/peptides.py), kept under build/bench until the script changes:
 * RDKit takes about 20 s for the largest.
 */
export function peptideText(atoms) {
  const script = path.join(repo, 'bench/page/peptides.py');
  const cached = path.join(repo, 'build/bench', `peptides-${atoms}.json`);
  if (existsSync(cached) && statSync(cached).mtimeMs >= statSync(script).mtimeMs) return readFileSync(cached, 'utf8');
  console.error(`laying out peptides of ${atoms} atoms with RDKit`);
  const text = execFileSync('/usr/bin/python3', [script, String(atoms)], { encoding: 'utf8', maxBuffer: 1 << 28 });
  mkdirSync(path.dirname(cached), { recursive: true });
  writeFileSync(cached, text);
  return text;
}
