import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SharedResource } from './sharedResource';

/** A resource whose reads are counted and answered by hand. */
function counted() {
  const answers: ((value: number) => void)[] = [];
  const resource = new SharedResource<number>(() => new Promise((resolve) => answers.push(resolve)), 1_000);
  return { resource, answers };
}

const settle = () => new Promise((done) => setTimeout(done, 0));

describe('SharedResource', () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] }));
  afterEach(() => vi.useRealTimers());

  it('reads once for every reader, and polls once however many readers poll', async () => {
    const { resource, answers } = counted();
    const stops = [resource.attach(true), resource.attach(true), resource.attach(false)];
    expect(answers.length).toBe(1);
    answers[0](1);
    await settle();
    expect(resource.snapshot().data).toBe(1);
    vi.advanceTimersByTime(3_000);
    expect(answers.length).toBe(4);
    stops[0]();
    stops[1]();
    // Only a reader that does not poll is left: no more reads.
    vi.advanceTimersByTime(3_000);
    expect(answers.length).toBe(4);
    stops[2]();
  });

  it('drops an answer read before a change the server answered since', async () => {
    const { resource, answers } = counted();
    const stop = resource.attach(false);
    answers[0](1);
    await settle();
    resource.refresh();
    resource.update((n) => n + 10);
    answers[1](2);
    await settle();
    expect(resource.snapshot().data).toBe(11);
    stop();
  });

  it('keeps the data shown while a background read fails, and says why', async () => {
    let fail = false;
    const resource = new SharedResource<number>(() => (fail ? Promise.reject(new Error('Сервер недоступен')) : Promise.resolve(5)), 1_000);
    const stop = resource.attach(false);
    await settle();
    fail = true;
    resource.refresh();
    await settle();
    expect(resource.snapshot()).toMatchObject({ data: 5, error: 'Сервер недоступен', loading: false });
    stop();
  });

  it('reads afresh for the first reader after everyone left', async () => {
    const { resource, answers } = counted();
    resource.attach(false)();
    resource.attach(false)();
    expect(answers.length).toBe(2);
  });
});
