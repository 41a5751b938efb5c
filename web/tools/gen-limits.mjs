#!/usr/bin/env node
// Writes src/api/limits.ts from docs/openapi.yaml: every length, range and
// count keyword of the component schemas and parameters, so that the console
// reads the server's limits from the description instead of copying them.
//
//   node tools/gen-limits.mjs [output]     (default: src/api/limits.ts)
//
// A schema's properties appear under their names, a list's element schema
// under `items`; a property without any limit is left out.
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import process from 'node:process';
import { fileURLToPath } from 'node:url';
import yaml from 'js-yaml';

const webDir = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const source = resolve(webDir, '../docs/openapi.yaml');
const output = resolve(webDir, process.argv[2] ?? 'src/api/limits.ts');

// The JSON Schema keywords, and the extensions for what JSON Schema cannot
// say (the years a date-time may fall in).
const keywords = [
  'minLength',
  'maxLength',
  'minimum',
  'maximum',
  'exclusiveMinimum',
  'exclusiveMaximum',
  'minItems',
  'maxItems',
  'default',
  'x-minimumYear',
  'x-maximumYear',
];

// limitsOf returns the limit keywords of `schema`, its properties' and its
// items' limits, or null when there are none.
function limitsOf(schema, where) {
  if (schema === null || typeof schema !== 'object' || '$ref' in schema) return null;
  const found = {};
  for (const k of keywords) {
    if (typeof schema[k] === 'number') found[k] = schema[k];
  }
  const nested = { ...schema.properties };
  if (schema.items !== undefined) nested.items = schema.items;
  for (const [name, sub] of Object.entries(nested)) {
    const limits = limitsOf(sub, `${where}.${name}`);
    if (limits === null) continue;
    if (name in found) throw new Error(`${where}: property "${name}" has the name of a keyword`);
    found[name] = limits;
  }
  return Object.keys(found).length === 0 ? null : found;
}

function limitsOfAll(entries, where, schemaOf) {
  const all = {};
  for (const [name, entry] of Object.entries(entries ?? {})) {
    const limits = limitsOf(schemaOf(entry), `${where}.${name}`);
    if (limits !== null) all[name] = limits;
  }
  return all;
}

// print writes a value as TypeScript source with two-space indentation.
function print(value, indent = '') {
  if (typeof value !== 'object') return JSON.stringify(value);
  const inner = `${indent}  `;
  const lines = Object.entries(value).map(([k, v]) => `${inner}${/^[A-Za-z_$][\w$]*$/.test(k) ? k : JSON.stringify(k)}: ${print(v, inner)},`);
  return `{\n${lines.join('\n')}\n${indent}}`;
}

const document = yaml.load(readFileSync(source, 'utf8'));
const schemas = limitsOfAll(document.components?.schemas, 'schemas', (s) => s);
const parameters = limitsOfAll(document.components?.parameters, 'parameters', (p) => p.schema);

writeFileSync(
  output,
  `// Generated from docs/openapi.yaml by tools/gen-limits.mjs (npm run gen:api); do not edit.
// The length, range and count keywords of the API's schemas and parameters.

/** By component schema: its properties' limits, a list's element limits under \`items\`. */
export const schemaLimits = ${print(schemas)} as const;

/** By component parameter: the limits of its value. */
export const parameterLimits = ${print(parameters)} as const;
`,
);
