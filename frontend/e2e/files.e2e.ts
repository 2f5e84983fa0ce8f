// Files in Chromium: opening through the file input, saving through a
// download, the question about unsaved changes, files dropped on the page,
// and the drawing found again after a reload.
import { describe, expect, it } from 'vitest';
import type { Dialog, Page } from 'playwright-core';
import { ethanolMolfile } from '../tests/molfiles';
import { pressOpen, useEditorPages } from './browser';

const pages = useEditorPages();

/** The page with its wiring installed (the key handler listens once the root's effects ran). */
async function open(): Promise<Page> {
  const { page } = await pages.open();
  await settled(page);
  return page;
}

async function settled(page: Page): Promise<void> {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
}


interface Drawing {
  atoms: { el: string }[];
  bonds: { order: number }[];
}

async function drawing(page: Page): Promise<Drawing> {
  const text = await page.evaluate(() => window.quorixTest!.store!.editor.documentText());
  const file = JSON.parse(text) as { document: { atoms: Record<string, { el: string }>; bonds: Record<string, { order: number }> } };
  return { atoms: Object.values(file.document.atoms), bonds: Object.values(file.document.bonds) };
}

async function notice(page: Page): Promise<string> {
  return (await page.locator('.toast').textContent()) ?? '';
}

describe('files in Chromium', () => {
  it('opens a Molfile chosen in the file input', async () => {
    const page = await open();
    const input = await pressOpen(page);
    expect(input.isMultiple()).toBe(false);
    // Every extension of every type of the open dialog's list, once.
    expect(await input.element().getAttribute('accept')).toBe('.quorix,.mol,.sdf,.sd,.smi,.smiles,.txt,.pdf,.png,.svg');
    await input.setFiles({ name: 'ethanol.mol', mimeType: 'chemical/x-mdl-molfile', buffer: Buffer.from(ethanolMolfile) });
    await expect.poll(() => page.title()).toBe('ethanol');
    const { atoms, bonds } = await drawing(page);
    expect(atoms.map((atom) => atom.el)).toEqual(['C', 'C', 'O']);
    expect(bonds).toHaveLength(2);
    expect(await page.evaluate(() => window.quorixTest!.store!.editor.tool())).toBe('select');
    // The oxygen is drawn with its label.
    expect(await page.locator('svg.canvas-svg g.scene text').allTextContents()).toContain('OH');
    expect(await page.locator('input[type=file]').count()).toBe(0);

    // A file in no format Quorix reads leaves the drawing and says why.
    await (await pressOpen(page)).setFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('Hello, colleague.\n') });
    await expect.poll(() => notice(page)).toBe('Couldn’t open “notes.txt”: This file is not a format Quorix can read.');
    expect((await drawing(page)).atoms).toHaveLength(3);
  });

  it('says when the file chooser can no longer open, after file commands held Open up, and opens it at the next press', async () => {
    const page = await open();
    // A New holds the file commands: it waits on the question about unsaved
    // changes until 6 s after Ctrl+O, longer than the browser shows a chooser
    // after a key press. Nothing of the test touches the page meanwhile (its
    // calls into the page count as user activation): the page reports its
    // notices on the console.
    await page.mouse.click(500, 400);
    await page.evaluate(() => {
      const { store, services } = window.quorixTest!;
      let answer = () => {};
      services!.platform.askToSaveChanges = () => new Promise((resolve) => (answer = () => resolve('discard')));
      window.addEventListener('keydown', (event) => {
        if (event.key === 'o') setTimeout(() => answer(), 6000);
      });
      store!.subscribe(['toast'], () => {
        const toast = store!.editor.toast();
        if (toast.shown) console.log(`notice: ${toast.text}`);
      });
      void services!.documents.newDocument();
    });
    let choosers = 0;
    page.on('filechooser', () => choosers++);
    const told = page.waitForEvent('console', { predicate: (message) => message.text().startsWith('notice: '), timeout: 60_000 });
    await page.keyboard.press('Control+o');
    expect((await told).text()).toBe('notice: The browser shows its file chooser only right after a key press or a click. Choose Open again to pick the file.');
    expect(choosers).toBe(0);
    expect(await page.title()).toBe('Untitled');

    await (await pressOpen(page)).setFiles({ name: 'ethanol.mol', mimeType: 'chemical/x-mdl-molfile', buffer: Buffer.from(ethanolMolfile) });
    await expect.poll(() => page.title()).toBe('ethanol');
  });

  it('saves through a download that reads back as the same document', async () => {
    const page = await open();
    await page.mouse.click(500, 400);
    expect(await page.title()).toBe('Untitled — Edited');
    const download = page.waitForEvent('download');
    await page.keyboard.press('Control+s');
    const file = await download;
    expect(file.suggestedFilename()).toBe('Untitled.quorix');
    const chunks: Buffer[] = [];
    for await (const chunk of await file.createReadStream()) chunks.push(chunk as Buffer);
    const text = Buffer.concat(chunks).toString('utf8');
    expect(text).toBe(await page.evaluate(() => window.quorixTest!.store!.editor.documentText()));
    expect(JSON.parse(text)).toMatchObject({ format: 'quorix-document', version: 1 });
    await expect.poll(() => notice(page)).toBe('Saved');
    expect(await page.title()).toBe('Untitled');
  });

  it('asks before an edited drawing is replaced, and before the page is left', async () => {
    const page = await open();
    await page.mouse.click(500, 400);
    const questions: string[] = [];
    let answer = false;
    const onDialog = (dialog: Dialog) => {
      questions.push(`${dialog.type()}: ${dialog.message()}`);
      void (answer ? dialog.accept() : dialog.dismiss());
    };
    page.on('dialog', onDialog);
    await page.keyboard.press('Control+o');
    await expect.poll(() => questions.length).toBe(1);
    expect(questions[0]).toBe(
      'confirm: Discard the changes you made to “Untitled”?\n\nThey haven’t been saved. To keep them, go back and save the drawing first.\n\nPress OK to discard them, or Cancel to go back.',
    );
    await settled(page);
    expect(await page.title()).toBe('Untitled — Edited');
    expect((await drawing(page)).atoms).toHaveLength(2);

    // Discarding goes on to the file input.
    answer = true;
    await (await pressOpen(page)).setFiles({ name: 'ethanol.mol', mimeType: 'chemical/x-mdl-molfile', buffer: Buffer.from(ethanolMolfile) });
    await expect.poll(() => page.title()).toBe('ethanol');

    // An unedited page is left without a question; an edited one asks.
    page.off('dialog', onDialog);
    const leave = page.waitForEvent('dialog');
    await page.mouse.click(300, 200);
    await page.evaluate(() => window.quorixTest!.store!.run((editor) => editor.setTool('bond')));
    await page.mouse.click(300, 200);
    await page.close({ runBeforeUnload: true });
    const prompt = await leave;
    expect(prompt.type()).toBe('beforeunload');
    await prompt.accept();
  });

  it('opens the first of several files dropped on the page and says the others were not opened', async () => {
    const page = await open();
    await page.evaluate((molfile) => {
      const data = new DataTransfer();
      data.items.add(new File([molfile], 'ethanol.mol'));
      data.items.add(new File(['C'], 'methane.smi'));
      const over = new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true });
      document.querySelector('.canvas')!.dispatchEvent(over);
      if (!over.defaultPrevented) throw new Error('the page did not take the drag');
      document.querySelector('.canvas')!.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    }, ethanolMolfile);
    await expect.poll(() => page.title()).toBe('ethanol');
    expect(await notice(page)).toBe('Only “ethanol.mol” was opened: Quorix opens one file at a time.');
  });

  it('finds the drawing again after a reload, with its name and its edited mark', async () => {
    const page = await open();
    await page.mouse.click(500, 400);
    await page.mouse.click(650, 300);
    const before = await page.evaluate(() => window.quorixTest!.store!.editor.documentText());
    // The autosave writes 400 ms after the last change.
    await page.waitForTimeout(500);
    await page.reload();
    await page.waitForSelector('html[data-engine] .canvas');
    expect(await page.evaluate(() => window.quorixTest!.store!.editor.documentText())).toBe(before);
    expect(await page.title()).toBe('Untitled — Edited');
    expect(await page.evaluate(() => window.quorixTest!.store!.editor.tool())).toBe('select');
    expect(await page.locator('.empty').count()).toBe(0);

    // A saved drawing comes back saved.
    await settled(page);
    const download = page.waitForEvent('download');
    await page.keyboard.press('Control+s');
    await download;
    await page.waitForTimeout(500);
    await page.reload();
    await page.waitForSelector('html[data-engine] .canvas');
    expect(await page.title()).toBe('Untitled');
    expect(await page.evaluate(() => window.quorixTest!.store!.editor.documentText())).toBe(before);
  });
});
