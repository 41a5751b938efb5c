// Scenarios as files: a scenario exported as JSON, and a file read back as a
// new scenario. The server's validation checks an imported scenario; the
// console checks only that the file has a scenario's shape, so that the
// editor can show the server's refusal beside the field it concerns.
import { blankScenario, kScenarioLimits, type Scenario } from './scenario';

/** The name of a scenario's exported file. */
export function exportFileName(scenario: Scenario): string {
  const safe = scenario.name.replace(/[^\p{L}\p{N}]+/gu, '-').replace(/^-+|-+$/g, '').slice(0, 60);
  return `scenario-${safe || scenario.id}.json`;
}

/** The exported text of a scenario: the scenario as the server stores it. */
export function exportText(scenario: Scenario): string {
  return `${JSON.stringify(scenario, null, 2)}\n`;
}

/** The operator's names of a scenario's top-level fields, for saying what a file lacks. */
const kFieldLabels: Record<string, string> = {
  id: 'идентификатор',
  revision: 'версия',
  name: 'название',
  description: 'описание',
  enabled: 'включён',
  cameraId: 'камера',
  zone: 'зона',
  objectId: 'объект',
  trigger: 'событие',
  conditions: 'условия',
  actions: 'действия',
  cooldownSeconds: 'пауза повторов',
  requireReview: 'проверка оператором',
};

function kind(value: unknown): string {
  if (value === null) return 'null';
  return Array.isArray(value) ? 'array' : typeof value;
}

/** Paths (below `path`) where `value` lacks what `model` has or has it of another kind. */
function shapeProblems(model: unknown, value: unknown, path: string[]): string[][] {
  // A list never set is written null by the server.
  if (kind(model) === 'array' && value === null) return [];
  if (kind(model) !== kind(value)) return [path];
  if (kind(model) !== 'object') return [];
  const problems: string[][] = [];
  for (const [key, inner] of Object.entries(model as Record<string, unknown>)) {
    const there = (value as Record<string, unknown>)[key];
    // The model leaves some optional members out; a member it has must be there.
    problems.push(...shapeProblems(inner, there, [...path, key]));
  }
  return problems;
}

/** A file read as a new scenario, or why it cannot be one. */
export type ImportResult =
  | { ok: true; scenario: Scenario; dropped: string[] }
  | { ok: false; problem: string };

/**
 * Reads a file's text as a new scenario: a scenario's members only (others
 * are dropped and named), no id and revision 0 so that saving creates a new
 * one, and disabled, so that a copy from elsewhere does nothing until the
 * operator turns it on.
 */
export function importScenario(text: string): ImportResult {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return { ok: false, problem: 'Файл не читается как JSON.' };
  }
  if (kind(parsed) !== 'object') return { ok: false, problem: 'В файле нет сценария: ожидался объект JSON.' };
  const file = parsed as Record<string, unknown>;
  const model = blankScenario('');
  const keys = Object.keys(model);
  const picked = Object.fromEntries(keys.filter((key) => key in file).map((key) => [key, file[key]]));
  const candidate = { ...picked, id: '', revision: 0, enabled: false };
  const problems = shapeProblems(model, candidate, []);
  if (problems.length > 0) {
    const fields = [...new Set(problems.map((p) => kFieldLabels[p[0]] ?? p[0]))];
    return { ok: false, problem: `Файл не похож на сценарий: нет поля или оно другого вида — ${fields.map((f) => `«${f}»`).join(', ')}.` };
  }
  const dropped = Object.keys(file).filter((key) => !keys.includes(key));
  return { ok: true, scenario: candidate as Scenario, dropped };
}

/** A copy's name: "Копия: …", cut to the longest name the server keeps. */
export function copyName(name: string): string {
  return [...`Копия: ${name}`].slice(0, kScenarioLimits.name.max).join('');
}
