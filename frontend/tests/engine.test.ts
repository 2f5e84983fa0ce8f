import { beforeAll, describe, expect, it, vi } from 'vitest';
import { loadEngine, type Engine } from '../src/engine/engine';
import { engineBinary } from './engine_fixture';

describe('engine module', () => {
  let engine: Engine;
  beforeAll(async () => {
    engine = await loadEngine({ wasmBinary: engineBinary() });
  });

  it('starts and answers its version', () => {
    expect(engine.version()).toBe('0.3.1');
  });

  it.each([
    ['a large integer switches to exponent form', 1e21, '1e+21'],
    ['a smaller one does not', 1e20, '100000000000000000000'],
    ['small numbers use the exponent', 1e-7, '1e-7'],
    ['negative zero prints as zero', -0, '0'],
    ['shortest round-trip digits', 0.1 + 0.2, '0.30000000000000004'],
    ['not a number', Number.NaN, 'NaN'],
  ])('prints numbers as the page does: %s', (_name, value, text) => {
    expect(engine.numberToText(value)).toBe(text);
    expect(engine.numberToText(value)).toBe(String(value));
  });

  it('refuses bytes that are not a WebAssembly module', async () => {
    // The module reports the failure on the console as well; keep the run quiet.
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await expect(loadEngine({ wasmBinary: new Uint8Array([1, 2, 3, 4]) })).rejects.toBeTruthy();
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });
});
