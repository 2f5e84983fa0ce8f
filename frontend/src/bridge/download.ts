import { platform } from './platform';
import { invokeNative } from './shell';

/** The product's download page. */
export const downloadPageUrl: string = __QUORIX_DOWNLOAD_PAGE_URL__;

/** Opens the download page: through the shell, or in a new browser window. */
export async function openDownloadPage(): Promise<void> {
  if (platform.isDesktop) {
    await invokeNative('open_download_page');
    return;
  }
  window.open(downloadPageUrl, '_blank', 'noopener');
}
