import { defineConfig } from 'vitest/config';

// End-to-end tests of the built page (frontend/dist) in Debian's Chromium.
export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.ts'],
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
