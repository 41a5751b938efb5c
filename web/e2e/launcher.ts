// Starts what a browser test needs: the real server on a temporary state file,
// serving the built console from web/dist, and a headless Chromium. Stops both.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';

const kRepoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const kServerDir = join(kRepoRoot, 'server');
/** The server binary; LUMAKOR_BINARY names another build (CTest passes its own). */
const kBinary = process.env.LUMAKOR_BINARY ?? join(kServerDir, 'build/lumakor-demo');
const kChromium = process.env.LUMAKOR_CHROMIUM ?? '/usr/bin/chromium';
/** The only address the server listens on. */
export const kBaseUrl = 'http://127.0.0.1:8090';
/** The fictional reference catalog that ships with the repository. */
export const kSampleCatalog = join(kRepoRoot, 'data/camera-catalog/reference-sample.json');
const kStartPatience = 15_000;

export interface LaunchOptions {
  /** Catalog file for `-catalog`; the server's default otherwise. */
  catalog?: string;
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

async function waitForHealth(server: ChildProcess, log: () => string): Promise<void> {
  const deadline = Date.now() + kStartPatience;
  while (Date.now() < deadline) {
    if (server.exitCode !== null) throw new Error(`server exited with ${server.exitCode}:\n${log()}`);
    try {
      const answer = await fetch(`${kBaseUrl}/api/v1/health`);
      if (answer.ok) return;
    } catch {
      // Not listening yet.
    }
    await new Promise((done) => setTimeout(done, 100));
  }
  throw new Error(`server did not answer within ${kStartPatience} ms:\n${log()}`);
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
  const server = spawn(kBinary, args, { cwd: kServerDir, stdio: ['ignore', 'ignore', 'pipe'] });
  server.stderr!.on('data', (chunk: Buffer) => (log += chunk.toString('utf8')));
  const serverLog = () => log;
  let browser: Browser | undefined;
  try {
    await new Promise<void>((ready, failed) => {
      server.once('spawn', ready);
      server.once('error', failed);
    });
    await waitForHealth(server, serverLog);
    browser = await chromium.launch({
      executablePath: kChromium,
      headless: true,
      args: ['--no-sandbox', '--disable-background-networking', '--disable-dev-shm-usage', '--no-first-run', '--disable-gpu'],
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
        await stopServer(server);
        rmSync(tempDir, { recursive: true, force: true });
      },
    };
  } catch (error) {
    await browser?.close().catch(() => undefined);
    await stopServer(server);
    rmSync(tempDir, { recursive: true, force: true });
    throw error;
  }
}

const kScreensDir = join(kRepoRoot, 'docs/screens');

/** Saves a full-page screenshot of the page as docs/screens/<name>.png. */
export async function saveScreen(page: Page, name: string): Promise<void> {
  mkdirSync(kScreensDir, { recursive: true });
  // The header is sticky: from the top it stays where it belongs in a full-page picture.
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({ path: join(kScreensDir, `${name}.png`), fullPage: true });
}
