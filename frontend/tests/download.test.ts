// @vitest-environment happy-dom
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { removeFakeShell, installFakeShell } from './fake_shell';

const settings = JSON.parse(readFileSync(path.resolve(__dirname, '../../config/settings.json'), 'utf8')) as {
  downloadHost: string;
};

afterEach(() => {
  removeFakeShell();
  vi.restoreAllMocks();
  vi.resetModules();
});

describe('download page', () => {
  it('is the /download/ page on the configured host', async () => {
    const { downloadPageUrl } = await import('../src/bridge/download');
    expect(downloadPageUrl).toBe(`https://${settings.downloadHost}/download/`);
  });

  it('opens in a new browser window outside the desktop shell', async () => {
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    const { openDownloadPage, downloadPageUrl } = await import('../src/bridge/download');
    await openDownloadPage();
    expect(open).toHaveBeenCalledWith(downloadPageUrl, '_blank', 'noopener');
  });

  it('asks the desktop shell, and passes its failure on', async () => {
    const bridge = installFakeShell();
    bridge.respond = () => ({ ok: false, error: "Couldn't open the download page: no opener" });
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    const { openDownloadPage } = await import('../src/bridge/download');
    await expect(openDownloadPage()).rejects.toBe("Couldn't open the download page: no opener");
    expect(bridge.calls).toEqual([{ name: 'open_download_page', args: {} }]);
    expect(open).not.toHaveBeenCalled();
  });
});
