import { describe, expect, it } from 'vitest';
import { blankScenario } from './scenario';
import { copyName, exportFileName, exportText, importScenario } from './scenarioFiles';

const stored = { ...blankScenario('site-north-camera-1'), id: 'scenario-1', revision: 4, name: 'Дым у склада', enabled: true };

describe('importScenario', () => {
  it('reads an exported scenario back as a new, disabled one', () => {
    const result = importScenario(exportText(stored));
    expect(result).toEqual({ ok: true, scenario: { ...stored, id: '', revision: 0, enabled: false }, dropped: [] });
  });

  it.each([
    ['not JSON', '{"name": ', 'Файл не читается как JSON.'],
    ['not an object', '[1, 2]', 'В файле нет сценария: ожидался объект JSON.'],
    ['a member missing', JSON.stringify({ ...stored, trigger: undefined }), 'Файл не похож на сценарий: нет поля или оно другого вида — «событие».'],
    ['a member of another kind, deep inside', JSON.stringify({ ...stored, conditions: { ...stored.conditions, minConfidence: 'high' }, name: 5 }), 'Файл не похож на сценарий: нет поля или оно другого вида — «название», «условия».'],
  ])('refuses %s', (_label, text, problem) => {
    expect(importScenario(text)).toEqual({ ok: false, problem });
  });

  it('names the members it drops and takes a list the server wrote as null', () => {
    const text = JSON.stringify({ ...stored, owner: 'x', conditions: { ...stored.conditions, plateNumbers: null } });
    const result = importScenario(text);
    expect(result.ok && result.dropped).toEqual(['owner']);
  });
});

describe('file names and copies', () => {
  it('names the file after the scenario', () => {
    expect(exportFileName(stored)).toBe('scenario-Дым-у-склада.json');
    expect(exportFileName({ ...stored, name: '///' })).toBe('scenario-scenario-1.json');
  });
  it('cuts a copy\'s name to the longest the server keeps', () => {
    expect(copyName('Дым')).toBe('Копия: Дым');
    expect([...copyName('я'.repeat(200))].length).toBeLessThanOrEqual(120);
  });
});
