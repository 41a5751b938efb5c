import { describe, expect, it } from 'vitest';
import {
  addAction,
  blankScenario,
  changeActionType,
  fromTemplate,
  joinTimestamp,
  moveItem,
  nextTestEvent,
  platesFromText,
  scenarioMessagePlace,
  shiftTimestamp,
  splitTimestamp,
  toggleDay,
  toggleEventType,
  type Scenario,
} from './scenario';

describe('drafts', () => {
  it('a template becomes a new scenario with its own lists', () => {
    const template: Scenario = { ...blankScenario('cam-1'), id: 'template-fire', name: 'Дым или огонь' };
    const draft = fromTemplate(template);
    expect(draft.id).toBe('');
    expect(draft.revision).toBe(0);
    expect(draft.name).toBe('Дым или огонь');
    draft.trigger.eventTypes?.push('fight_candidate');
    expect(template.trigger.eventTypes).toEqual(['smoke', 'fire']);
  });
});

describe('event types', () => {
  it.each([
    [['smoke'], 'fire', ['smoke', 'fire']],
    [['smoke', 'fire'], 'smoke', ['fire']],
    [['person_near_object', 'person_near_object'], 'person_near_object', []],
  ])('toggling %j with %s gives %j', (types, type, expected) => {
    expect(toggleEventType(types, type)).toEqual(expected);
  });

  it.each([
    [1, -1, ['b', 'a', 'c']],
    [1, 1, ['a', 'c', 'b']],
    [0, -1, ['a', 'b', 'c']],
    [2, 1, ['a', 'b', 'c']],
  ] as const)('moving entry %d by %d', (index, step, expected) => {
    expect(moveItem(['a', 'b', 'c'], index, step)).toEqual(expected);
  });
});

describe('actions', () => {
  it('a new action takes the first type the scenario lacks, its recipient and a free id', () => {
    const actions = addAction([{ id: 'action-1', type: 'alarm', target: 'control-room' }]);
    expect(actions[1]).toEqual({ id: 'action-2', type: 'push', target: 'ops-mobile' });
    expect(addAction([{ id: 'action-2', type: 'push', target: 'ops-mobile' }])[1].id).toBe('action-1');
  });

  it('changing the type changes the recipient with it', () => {
    const actions = changeActionType([{ id: 'action-1', type: 'alarm', target: 'control-room' }], 0, 'device_on');
    expect(actions[0]).toEqual({ id: 'action-1', type: 'device_on', target: 'relay-01' });
  });
});

describe('schedule and plates', () => {
  it.each([
    [[1, 2], 0, [0, 1, 2]],
    [[0, 1, 2], 1, [0, 2]],
    [[], 6, [6]],
  ])('toggling day %j with %d gives %j', (days, day, expected) => {
    expect(toggleDay(days, day)).toEqual(expected);
  });

  it.each([
    ['А123ВС125', ['А123ВС125']],
    ['А123ВС125\n a777aa 25 \n\n', ['А123ВС125', 'a777aa 25']],
    ['X1, X2;X3', ['X1', 'X2', 'X3']],
    ['   ', []],
  ])('plates typed as %j', (text, plates) => {
    expect(platesFromText(text)).toEqual(plates);
  });
});

describe('test event times', () => {
  it.each([
    ['2026-10-24T10:00:00+10:00', 30, '2026-10-24T10:00:30+10:00'],
    ['2026-10-24T23:59:50+10:00', 15, '2026-10-25T00:00:05+10:00'],
    ['2026-10-24T00:00:05-03:30', -10, '2026-10-23T23:59:55-03:30'],
    ['2026-10-24T10:00:00.250Z', 1, '2026-10-24T10:00:01.250Z'],
    // The server reads any number of fraction digits, so the console keeps them too.
    ['2026-10-24T09:15:00.1234567891+10:00', 5, '2026-10-24T09:15:05.1234567891+10:00'],
    ['2026-12-31T23:59:59+00:00', 1, '2027-01-01T00:00:00+00:00'],
    ['2026-10-24 10:00', 1, null],
  ])('%s shifted by %d s is %s', (text, seconds, expected) => {
    expect(shiftTimestamp(text, seconds)).toBe(expected);
  });

  it('parts and joins the local time and the offset', () => {
    expect(splitTimestamp('2026-10-24T10:00:00+10:00')).toEqual({ local: '2026-10-24T10:00:00', designator: '+10:00' });
    expect(splitTimestamp('2026-10-24T10:00:00Z')).toEqual({ local: '2026-10-24T10:00:00', designator: 'Z' });
    expect(splitTimestamp('завтра')).toEqual({ local: 'завтра', designator: '' });
    expect(joinTimestamp('2026-10-24T10:00', '+10:00')).toBe('2026-10-24T10:00:00+10:00');
    expect(joinTimestamp('2026-10-24T10:00:07', 'Z')).toBe('2026-10-24T10:00:07Z');
  });
});

describe('test event builder', () => {
  it('fills an event the scenario would accept, each later than the one before', () => {
    const scenario = blankScenario('cam-1');
    scenario.zone = 'Склад';
    scenario.conditions.minConfidence = 0.95;
    const first = nextTestEvent(scenario, []);
    expect(first).toEqual({
      id: 'event-1',
      type: 'smoke',
      cameraId: 'cam-1',
      zone: 'Склад',
      objectId: '',
      trackId: 'track-1',
      occurredAt: '2026-10-24T10:00:00+10:00',
      confidence: 0.95,
      durationSeconds: 3,
    });
    const second = nextTestEvent(scenario, [first]);
    expect(second.id).toBe('event-2');
    expect(second.occurredAt).toBe('2026-10-24T10:00:10+10:00');
  });

  it('walks a sequence through its types and carries the plate of a plate rule', () => {
    const sequence = blankScenario('cam-1');
    sequence.trigger = { mode: 'sequence', eventTypes: ['person_near_object', 'person_touching_object'], withinSeconds: 30 };
    const first = nextTestEvent(sequence, []);
    expect(nextTestEvent(sequence, [first]).type).toBe('person_touching_object');

    const plates = blankScenario('cam-1');
    plates.trigger.eventTypes = ['license_plate'];
    plates.conditions.plateNumbers = ['А123ВС125'];
    expect(nextTestEvent(plates, []).plate).toBe('А123ВС125');
  });
});

describe('where a refusal belongs', () => {
  it.each([
    ['Выберите существующую камеру.', 'camera'],
    ['Временная зона IANA не найдена.', 'schedule'],
    ['Нельзя одновременно включить и выключить одно устройство.', 'actions'],
    ['Время события должно быть RFC3339 с часовым поясом, 2000–2100 год.', 'events'],
    ['Сценарий не найден.', 'form'],
  ])('%s → %s', (message, place) => {
    expect(scenarioMessagePlace(message)).toBe(place);
  });
});
