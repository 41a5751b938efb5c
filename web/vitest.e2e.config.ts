import { defineConfig } from 'vitest/config';

// Browser tests start the real server on 127.0.0.1:8090, so the files run one
// after another, never at once.
export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // What the page shows after a request may take a while on a machine busy
    // with other tests; a poll gives up only after this long.
    expect: { poll: { timeout: 10_000 } },
  },
});
