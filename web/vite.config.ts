import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The console is served by the demo server from web/dist. During `npm run dev`
// the API calls go to the server on 127.0.0.1:8090 through Vite's proxy.
export default defineConfig({
  plugins: [react()],
  base: './',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The server's content security policy forbids inline scripts: keep every
    // asset in its own file.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  server: {
    host: '127.0.0.1',
    port: 5173,
    proxy: { '/api': { target: 'http://127.0.0.1:8090', changeOrigin: true } },
  },
  test: {
    include: ['src/**/*.test.ts'],
    environment: 'node',
  },
});
