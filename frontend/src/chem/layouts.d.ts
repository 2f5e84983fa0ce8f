// Types of layouts.js (plain JavaScript, so that Node runs it as it is).
import type { StructureRecord } from './ocl_core.js';
export interface LayoutFlaws {
  /** Pairs of bonds that share no atom and whose lines cross. */
  crossings: number;
  /** Pairs of atoms closer than 0.3 bond lengths (the median bond between heavy atoms). */
  close: number;
}
export function layoutFlaws(record: StructureRecord): LayoutFlaws;
export function fewerFlaws(a: LayoutFlaws, b: LayoutFlaws): boolean;
export function drawnSide(A: { x: number; y: number }, B: { x: number; y: number }, from: { x: number; y: number }, P: { x: number; y: number }): number;
