// Starts what a browser test needs: the real server on a temporary state file,
// serving the built console from web/dist, and a headless Chromium. Stops both.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, beforeAll, expect } from 'vitest';

export const kRepoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const kServerDir = join(kRepoRoot, 'server');
/** The server binary; LUMAKOR_BINARY names another build (CTest passes its own). */
const kBinary = process.env.LUMAKOR_BINARY ?? join(kServerDir, 'build/lumakor-demo');
const kChromium = process.env.LUMAKOR_CHROMIUM ?? '/usr/bin/chromium';
/** The only address the server listens on. */
export const kBaseUrl = 'http://127.0.0.1:8090';
/** The fictional reference catalog that ships with the repository. */
export const kSampleCatalog = join(kRepoRoot, 'data/camera-catalog/reference-sample.json');
/** How long a start may wait for the port and the server. */
const kStartPatience = 120_000;

export interface LaunchOptions {
  /** Catalog file for `-catalog`; the server's default otherwise. */
  catalog?: string;
  /**
   * Changes the seeded state file before the console opens (more events to
   * review than the demo day has, say): the server seeds the file, stops,
   * and starts again on the changed file.
   */
  editState?: (state: Record<string, unknown>) => void;
}

/** A running server with a browser page opened on the console. */
export interface ConsoleSession {
  baseUrl: string;
  /** The temporary state file the server was started on. */
  dataFile: string;
  /** Where the browser saves downloads. */
  downloadDir: string;
  browser: Browser;
  context: BrowserContext;
  page: Page;
  /** The server's standard error so far, for failure messages. */
  serverLog(): string;
  /** Closes the browser, stops the server and removes the temporary files. */
  stop(): Promise<void>;
}

/** The inode of the socket listening on 127.0.0.1:8090, from the kernel's table. */
function listenerInode(): string | null {
  let table = '';
  try {
    table = readFileSync('/proc/net/tcp', 'utf8');
  } catch {
    return null;
  }
  for (const line of table.split('\n').slice(1)) {
    const fields = line.trim().split(/\s+/);
    // local_address 0100007F:1F9A is 127.0.0.1:8090; state 0A is LISTEN.
    if (fields[1] === '0100007F:1F9A' && fields[3] === '0A') return fields[9];
  }
  return null;
}

/**
 * Whether the process `pid` holds the listening socket. Other checkouts on
 * the same machine run their own servers on the same port, so answering on
 * the port is not enough to know the server is ours.
 */
function ownsListener(pid: number): boolean {
  const inode = listenerInode();
  if (!inode) return false;
  try {
    return readdirSync(`/proc/${pid}/fd`).some((fd) => {
      try {
        return readlinkSync(`/proc/${pid}/fd/${fd}`) === `socket:[${inode}]`;
      } catch {
        return false;
      }
    });
  } catch {
    return false;
  }
}

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** Waits until the server owns the port and answers; false when it exited first. */
async function waitUntilServing(server: ChildProcess, deadline: number): Promise<boolean> {
  while (Date.now() < deadline) {
    if (server.exitCode !== null || server.signalCode !== null) return false;
    if (ownsListener(server.pid!)) {
      try {
        if ((await fetch(`${kBaseUrl}/api/v1/health`)).ok) return true;
      } catch {
        // Bound but not answering yet.
      }
    }
    await sleep(100);
  }
  throw new Error(`server did not start serving in time`);
}

function stopServer(server: ChildProcess): Promise<void> {
  if (server.exitCode !== null || server.signalCode !== null) return Promise.resolve();
  return new Promise((done) => {
    const kill = setTimeout(() => server.kill('SIGKILL'), 5_000);
    server.once('exit', () => {
      clearTimeout(kill);
      done();
    });
    server.kill('SIGTERM');
  });
}

/** Starts the server and a browser; the page is open on the console's root. */
export async function startConsole(options: LaunchOptions = {}): Promise<ConsoleSession> {
  const tempDir = mkdtempSync(join(tmpdir(), 'lumakor-web-e2e-'));
  const dataFile = join(tempDir, 'state.json');
  const downloadDir = join(tempDir, 'downloads');
  mkdirSync(downloadDir);
  const args = ['-data', dataFile, '-web-dir', join(kRepoRoot, 'web/dist')];
  if (options.catalog) args.push('-catalog', options.catalog);

  let log = '';
  const serverLog = () => log;
  let server: ChildProcess | undefined;
  let browser: Browser | undefined;
  try {
    // The port may be held for a while by a test run of another checkout:
    // start again until ours gets it.
    const deadline = Date.now() + kStartPatience;
    for (let seeding = options.editState !== undefined; ; ) {
      log = '';
      server = spawn(kBinary, args, { cwd: kServerDir, stdio: ['ignore', 'ignore', 'pipe'] });
      server.stderr!.on('data', (chunk: Buffer) => (log += chunk.toString('utf8')));
      await new Promise<void>((ready, failed) => {
        server!.once('spawn', ready);
        server!.once('error', failed);
      });
      if (await waitUntilServing(server, deadline)) {
        if (!seeding) break;
        // The seeded file is written: stop, change it, and serve the changed one.
        await stopServer(server);
        const state = JSON.parse(readFileSync(dataFile, 'utf8')) as Record<string, unknown>;
        options.editState!(state);
        writeFileSync(dataFile, JSON.stringify(state, null, 2));
        seeding = false;
        continue;
      }
      await new Promise((done) => (server!.exitCode !== null || server!.signalCode !== null ? done(null) : server!.once('exit', done)));
      if (!/address already in use/i.test(log)) throw new Error(`server exited with ${server.exitCode}:\n${log}`);
      if (Date.now() > deadline) throw new Error(`port 8090 stayed taken:\n${log}`);
      await sleep(500);
    }
    browser = await chromium.launch({
      executablePath: kChromium,
      headless: true,
      args: ['--no-sandbox', '--disable-background-networking', '--disable-dev-shm-usage', '--no-first-run', '--disable-gpu', '--lang=ru-RU'],
    });
    const context = await browser.newContext({
      acceptDownloads: true,
      viewport: { width: 1280, height: 900 },
      locale: 'ru-RU',
      timezoneId: 'UTC',
    });
    const page = await context.newPage();
    await page.goto(`${kBaseUrl}/`);
    const opened = browser;
    const running = server;
    return {
      baseUrl: kBaseUrl,
      dataFile,
      downloadDir,
      browser: opened,
      context,
      page,
      serverLog,
      async stop() {
        await opened.close().catch(() => undefined);
        await stopServer(running);
        rmSync(tempDir, { recursive: true, force: true });
      },
    };
  } catch (error) {
    await browser?.close().catch(() => undefined);
    if (server) await stopServer(server);
    rmSync(tempDir, { recursive: true, force: true });
    throw error;
  }
}

/**
 * Starts a console before the tests of the enclosing `describe` and stops it
 * after them; the returned function gives the running session.
 */
export function useConsole(options: LaunchOptions = {}): () => ConsoleSession {
  let session: ConsoleSession | undefined;
  beforeAll(async () => {
    session = await startConsole(options);
  });
  afterAll(async () => {
    await session?.stop();
  });
  return () => {
    if (!session) throw new Error('the console did not start');
    return session;
  };
}

const kScreensDir = join(kRepoRoot, 'docs/screens');

/**
 * Saves a full-page screenshot of the page as docs/screens/<name>.png when
 * LUMAKOR_SAVE_SCREENS is set (`npm run screens`), so that an ordinary test
 * run leaves the committed pictures alone.
 */
export async function saveScreen(page: Page, name: string, options: { width?: number } = {}): Promise<void> {
  if (!process.env.LUMAKOR_SAVE_SCREENS) return;
  mkdirSync(kScreensDir, { recursive: true });
  // A phone picture is taken at its width, and the page put back as it was.
  const before = page.viewportSize();
  if (options.width && before) {
    await page.setViewportSize({ width: options.width, height: 844 });
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  }
  try {
    // The header is sticky: from the top it stays where it belongs in a full-page picture.
    await page.evaluate(() => window.scrollTo(0, 0));
    // A phone picture shows the first screenful, as the phone does.
    await page.screenshot({ path: join(kScreensDir, `${name}.png`), fullPage: !options.width });
  } finally {
    if (options.width && before) await page.setViewportSize(before);
  }
}

/**
 * Saves a screen in the light theme as <name>.png and in the dark one as
 * <name>-dark.png (the theme following the system's), when screens are saved.
 */
export async function saveScreenInBothThemes(page: Page, name: string, options: { width?: number } = {}): Promise<void> {
  if (!process.env.LUMAKOR_SAVE_SCREENS) return;
  try {
    for (const theme of ['light', 'dark'] as const) {
      await page.emulateMedia({ colorScheme: theme });
      await page.waitForFunction((want) => document.documentElement.dataset.theme === want, theme);
      await saveScreen(page, theme === 'light' ? name : `${name}-dark`, options);
    }
  } finally {
    await page.emulateMedia({ colorScheme: 'light' });
  }
}

/** Reviews an event through the API, as another tab or operator would. */
export async function reviewThroughApi(baseUrl: string, eventId: string, decision: 'confirm' | 'dismiss'): Promise<void> {
  const answer = await fetch(`${baseUrl}/api/v1/events/${eventId}/review`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ decision }),
  });
  expect(answer.status).toBe(200);
}
