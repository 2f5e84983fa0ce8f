import { platform, type PlatformFlags } from './platform';
import { invokeNative } from './shell';

/** The product's download page. */
export const downloadPageUrl: string = __QUORIX_DOWNLOAD_PAGE_URL__;

/** Opens the download page: through the shell, or in a new browser window. */
export async function openDownloadPage(win: Window = window, flags: PlatformFlags = platform): Promise<void> {
  if (flags.isDesktop) {
    await invokeNative('open_download_page');
    return;
  }
  win.open(downloadPageUrl, '_blank', 'noopener');
}
