// The desktop application for the benchmarks: starting and stopping it with a
// data folder of its own, driving its window (xdotool), and reaching its page
// through the web engine's debugging protocol.
import { execFileSync, spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const requireFromPage = createRequire(path.resolve(here, '../../frontend/package.json'));
const WebSocket = requireFromPage('ws');

export function xdotool(...words) {
  try {
    return execFileSync('xdotool', words, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
  } catch {
    return '';
  }
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function startDesktopApp(binary, home, files = [], extraEnv = {}) {
  const env = {
    ...process.env,
    XDG_DATA_HOME: `${home}/data`,
    XDG_CACHE_HOME: `${home}/cache`,
    XDG_CONFIG_HOME: `${home}/config`,
    ...extraEnv,
  };
  delete env.QT_QPA_PLATFORM;
  return spawn(binary, files, { env, stdio: ['ignore', 'ignore', 'ignore'] });
}

export async function stopApp(app) {
  if (app.exitCode !== null) return;
  const ended = new Promise((resolve) => app.once('exit', resolve));
  app.kill('SIGTERM');
  await Promise.race([ended, sleep(5000)]);
  if (app.exitCode === null) app.kill('SIGKILL');
}

/** A small client of the page's debugging protocol (the web engine of Qt is older than what Playwright drives). */
export async function connectPage(port) {
  let target;
  for (let i = 0; i < 300 && !target; i++) {
    try {
      const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      target = list.find((t) => t.type === 'page' && t.url.startsWith('quorix:'));
    } catch {
      // Not listening yet.
    }
    if (!target) await sleep(100);
  }
  if (!target) throw new Error('the desktop page never showed up for debugging');
  const socket = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((resolve, reject) => {
    socket.once('open', resolve);
    socket.once('error', reject);
  });
  let id = 0;
  const waiting = new Map();
  socket.on('message', (data) => {
    const message = JSON.parse(String(data));
    waiting.get(message.id)?.(message);
    waiting.delete(message.id);
  });
  const send = (method, params) =>
    new Promise((resolve, reject) => {
      const call = ++id;
      waiting.set(call, (message) => (message.error ? reject(new Error(JSON.stringify(message.error))) : resolve(message.result)));
      socket.send(JSON.stringify({ id: call, method, params }));
    });
  const evaluate = async (fn, arg) => {
    const result = await send('Runtime.evaluate', { expression: `(${fn})(${JSON.stringify(arg)})`, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails) throw new Error(JSON.stringify(result.exceptionDetails));
    return result.result.value;
  };
  return { send, evaluate, close: () => socket.close() };
}
