import { describe, expect, it } from 'vitest';
import { codePointCount, describeLimit, fieldOfRefusal, kCameraLimits, kPersonLimits, meetsLimit } from './registration';

describe('meetsLimit', () => {
  it.each([
    ['Анна Смирнова', true],
    ['  Ан  ', true],
    ['А', false],
    ['  А  ', false],
    ['Я'.repeat(100), true],
    ['Я'.repeat(101), false],
    ['Анна\tСмирнова', false],
    ['😀😀', true],
  ])('name %j', (name, ok) => expect(meetsLimit(name, kPersonLimits.name)).toBe(ok));

  it('counts characters, not UTF-16 units', () => expect(codePointCount('😀😀')).toBe(2));
});

describe('fieldOfRefusal', () => {
  it.each([
    ['invalid_person', { name: 'А', role: '', department: 'Охрана' }, kPersonLimits, 'name'],
    ['invalid_person', { name: 'Анна', role: 'x'.repeat(81), department: '' }, kPersonLimits, 'role'],
    ['invalid_person', { name: 'Анна', role: '', department: '   ' }, kPersonLimits, 'department'],
    ['invalid_person', { name: 'Анна', role: '', department: 'Охрана' }, kPersonLimits, null],
    ['invalid_camera', { name: 'Камера', zone: '', resolution: '' }, kCameraLimits, 'zone'],
    ['site_not_found', { name: 'Камера', zone: 'Вход', resolution: '' }, kCameraLimits, 'siteId'],
    ['persistence_failed', { name: 'А' }, kPersonLimits, null],
  ])('%s', (code, values, limits, field) => expect(fieldOfRefusal(code, values, limits)).toBe(field));
});

describe('describeLimit', () => {
  it('says whether the field may stay empty', () => {
    expect(describeLimit(kPersonLimits.name)).toBe('от 2 до 100 символов');
    expect(describeLimit(kCameraLimits.resolution)).toBe('до 40 символов, можно оставить пустым');
  });
});
