import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { expect, it } from 'vitest';

const webDir = resolve(__dirname, '../..');

it('schema.d.ts is generated from the current docs/openapi.yaml (npm run gen:api)', () => {
  const dir = mkdtempSync(join(tmpdir(), 'lumakor-schema-'));
  try {
    const fresh = join(dir, 'schema.d.ts');
    execFileSync(join(webDir, 'node_modules/.bin/openapi-typescript'), ['../docs/openapi.yaml', '-o', fresh], {
      cwd: webDir,
      stdio: 'pipe',
    });
    expect(readFileSync(join(webDir, 'src/api/schema.d.ts'), 'utf8')).toBe(readFileSync(fresh, 'utf8'));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}, 30_000);

it('limits.ts is generated from the current docs/openapi.yaml (npm run gen:api)', () => {
  const dir = mkdtempSync(join(tmpdir(), 'lumakor-limits-'));
  try {
    const fresh = join(dir, 'limits.ts');
    execFileSync(process.execPath, [join(webDir, 'tools/gen-limits.mjs'), fresh], { cwd: webDir, stdio: 'pipe' });
    expect(readFileSync(join(webDir, 'src/api/limits.ts'), 'utf8')).toBe(readFileSync(fresh, 'utf8'));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
