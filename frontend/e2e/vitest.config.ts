import { defineConfig } from 'vitest/config';

// End-to-end tests of the built page (frontend/dist) in Debian's Chromium.
export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.ts'],
    // One server and one browser for every file.
    globalSetup: ['e2e/global_setup.ts'],
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
