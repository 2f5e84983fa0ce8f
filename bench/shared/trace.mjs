// Chromium performance traces of a page, through the DevTools protocol.
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';

/**
 * Starts a Chromium trace of the page with these categories; answers the
 * function that ends it and answers its events, and writes them to `file`
 * when one is given.
 */
export async function startTrace(page, categories) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Tracing.start', { transferMode: 'ReturnAsStream', traceConfig: { includedCategories: categories } });
  return async (file) => {
    const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.end');
    const { stream } = await done;
    const chunks = [];
    for (;;) {
      const { data, eof, base64Encoded } = await cdp.send('IO.read', { handle: stream, size: 1 << 22 });
      chunks.push(base64Encoded ? Buffer.from(data, 'base64').toString() : data);
      if (eof) break;
    }
    await cdp.send('IO.close', { handle: stream });
    await cdp.detach();
    const text = chunks.join('');
    if (file) {
      mkdirSync(path.dirname(file), { recursive: true });
      writeFileSync(file, text);
      console.error(`trace written: ${file}`);
    }
    const parsed = JSON.parse(text);
    return Array.isArray(parsed) ? parsed : parsed.traceEvents;
  };
}
