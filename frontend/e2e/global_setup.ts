// One preview server and one Chromium for every end-to-end test file: each
// file connects to the browser and opens contexts of its own (a fresh profile
// each, as a context shares no storage with another).
import { chromium, type BrowserServer } from 'playwright-core';
import type { TestProject } from 'vitest/node';
import { chromiumArgs, chromiumPath, serveBuiltPage } from './launch';

declare module 'vitest' {
  export interface ProvidedContext {
    pageUrl: string;
    browserEndpoint: string;
  }
}

export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const { server, url } = await serveBuiltPage();
  let browser: BrowserServer;
  try {
    browser = await chromium.launchServer({ executablePath: chromiumPath(), headless: true, args: chromiumArgs });
  } catch (error) {
    await server.close();
    throw error;
  }
  project.provide('pageUrl', url);
  project.provide('browserEndpoint', browser.wsEndpoint());
  return async () => {
    await browser.close();
    await server.close();
  };
}
