// The audit log as the operator reads it: values in words instead of the
// server's codes, and settings shown as what changed rather than two JSON texts.
import { reviewStatusLabel } from '../../lib/labels';
import { dispositions, type Scenario } from '../scenarios/scenario';
import { describeValue as describeField, scenarioFields, valueAt } from '../scenarios/scenarioConflict';

/** Words for the short state codes that audit entries record. */
const kStateWords: Record<string, string> = {
  pending: reviewStatusLabel('pending'),
  confirmed: reviewStatusLabel('confirmed'),
  dismissed: reviewStatusLabel('dismissed'),
  needs_configuration: 'требует настройки',
  registered_without_biometrics: 'зарегистрирован без биометрии',
  simulation_only: 'только симуляция',
  removed_from_active_rules: 'исключён из активных правил',
  archived: 'в архиве',
  disabled: 'выключен',
  enabled: 'включён',
  fictional_data_only: 'только вымышленные данные',
  delivery_disabled: 'доставка отключена',
  'local-demo': 'демо-стенд',
  ...Object.fromEntries(Object.entries(dispositions).map(([code, label]) => [code, `итог проверки: ${label.toLowerCase()}`])),
};

/**
 * A short audit value ("revision=2; simulation_only") in words. A run's id
 * names the stored run, shown with its time in the run history; parts the
 * console does not know stay as they are.
 */
export function describeValue(text: string): string {
  return text
    .split(';')
    .map((part) => part.trim())
    .filter(Boolean)
    .map((part) => {
      const revision = /^revision=(\d+)$/.exec(part);
      if (revision) return `версия ${revision[1]}`;
      if (/^run-[0-9a-f]+$/.test(part)) return 'прогон записан в историю';
      return kStateWords[part] ?? part;
    })
    .join('; ');
}

/** Reads a JSON object or array out of an audit value; null for any other text. */
export function parseRecord(text: string | undefined): unknown {
  if (!text || !/^[[{]/.test(text.trim())) return null;
  try {
    const value: unknown = JSON.parse(text);
    return value !== null && typeof value === 'object' ? value : null;
  } catch {
    return null;
  }
}

/** One field of a record: its path ("zones[0].name") and its value written out. */
export function flatten(value: unknown, path = '', out = new Map<string, string>()): Map<string, string> {
  if (Array.isArray(value)) {
    if (value.length === 0) out.set(path, '[]');
    value.forEach((item, index) => flatten(item, `${path}[${index}]`, out));
  } else if (value !== null && typeof value === 'object') {
    const entries = Object.entries(value as Record<string, unknown>);
    if (entries.length === 0) out.set(path, '{}');
    for (const [key, item] of entries) flatten(item, path ? `${path}.${key}` : key, out);
  } else {
    out.set(path, value === undefined ? '—' : JSON.stringify(value));
  }
  return out;
}

/** A field that differs between the record before and after a change. */
export interface FieldChange {
  path: string;
  before: string | null;
  after: string | null;
}

/**
 * The fields that changed between two records, in the order they appear
 * (fields only before come last). An empty list when nothing differs.
 */
export function recordChanges(before: unknown, after: unknown): FieldChange[] {
  const was = flatten(before);
  const now = flatten(after);
  const changes: FieldChange[] = [];
  for (const [path, value] of now) {
    const old = was.get(path) ?? null;
    if (old !== value) changes.push({ path, before: old, after: value });
  }
  for (const [path, value] of was) {
    if (!now.has(path)) changes.push({ path, before: value, after: null });
  }
  return changes;
}

/** Whether a record read from the audit log is a scenario (an archived one keeps its whole record). */
export function looksLikeScenario(record: unknown): record is Scenario {
  return record !== null && typeof record === 'object' && 'trigger' in record && 'revision' in record && 'name' in record;
}

/** A scenario's fields in words, in the order of the editor: each label with its value. */
export function scenarioWords(scenario: Scenario, cameraName: (id: string) => string): { label: string; value: string }[] {
  return scenarioFields.map((field) => ({ label: field.label, value: describeField(field.path, valueAt(scenario, field.path), cameraName) }));
}
