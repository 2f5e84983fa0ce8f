// Build-time settings, from config/settings.json through vite.config.ts.
declare const __QUORIX_DOWNLOAD_PAGE_URL__: string;
