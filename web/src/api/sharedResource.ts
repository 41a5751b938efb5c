// One store per resource of the server, shared by every screen that shows
// it: the header, the dashboard and a camera's page all read the same
// /bootstrap answer, so the page asks the server once for them all, and
// polls it once however many of them are on screen. A poll runs while at
// least one reader asks for it and the page is visible.
import { useCallback, useEffect, useSyncExternalStore } from 'react';
import { ApiError, messageOf } from './client';

/** What a reader of a shared resource sees. */
export interface SharedState<T> {
  data: T | null;
  error: string | null;
  errorCode: string | null;
  /** A read the operator waits for: the first one, or a reload. Background reads do not count. */
  loading: boolean;
}

/** A resource of the server read once for every screen that shows it. */
export class SharedResource<T> {
  private state: SharedState<T> = { data: null, error: null, errorCode: null, loading: false };
  private readonly listeners = new Set<() => void>();
  private readers = 0;
  private pollers = 0;
  private ticket = 0;
  private timer: ReturnType<typeof setInterval> | undefined;
  private started = false;

  /** `load` reads the resource; `pollMs` is how often a polled resource is read again. */
  constructor(
    private readonly load: () => Promise<T>,
    readonly pollMs: number,
  ) {}

  snapshot = (): SharedState<T> => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** A reader arrives: the first one starts the first read; a polling one keeps the poll going. */
  attach(poll: boolean): () => void {
    this.readers++;
    if (poll) this.pollers++;
    if (!this.started) {
      this.started = true;
      this.read(false);
    }
    this.schedule();
    return () => {
      this.readers--;
      if (poll) this.pollers--;
      this.schedule();
    };
  }

  /** Reads again in the background: what is shown stays until the answer replaces it. */
  refresh = (): void => this.read(true);

  /**
   * Reads now and shows the answer (after a change made on this page);
   * resolves with it, or rejects with the failure, which is also shown.
   */
  fetch = async (): Promise<T> => {
    const ticket = ++this.ticket;
    try {
      const data = await this.load();
      if (ticket === this.ticket) this.set({ data, error: null, errorCode: null, loading: false });
      return data;
    } catch (failure) {
      if (ticket === this.ticket) this.set({ ...this.state, error: messageOf(failure), errorCode: failure instanceof ApiError ? failure.code : null, loading: false });
      throw failure;
    }
  };

  /** Reads again, showing progress (after a failure, say). */
  reload = (): void => this.read(false);

  /**
   * Changes the data as it is when the change lands (after a change the
   * server answered); an answer already on its way, read before the change,
   * is dropped, so it cannot bring back the state before.
   */
  update = (change: (data: T) => T): void => {
    if (this.state.data === null) return;
    this.ticket++;
    this.set({ ...this.state, data: change(this.state.data) });
  };

  /** Whether the page is visible, so that polling is worth its cost. */
  private visible(): boolean {
    return typeof document === 'undefined' || document.visibilityState === 'visible';
  }

  /** Starts or stops the poll after a reader came or went, or the page was shown or hidden. */
  schedule = (): void => {
    const wanted = this.pollers > 0 && this.visible();
    if (wanted && this.timer === undefined) {
      this.timer = setInterval(() => this.read(true), this.pollMs);
    } else if (!wanted && this.timer !== undefined) {
      clearInterval(this.timer);
      this.timer = undefined;
    }
    // Nobody reads any more: the next reader starts from a fresh read.
    if (this.readers === 0) this.started = false;
  };

  /** The page was shown or hidden: a shown page reads a polled resource at once, a hidden one stops polling. */
  visibilityChanged = (): void => {
    this.schedule();
    if (this.pollers > 0 && this.visible()) this.refresh();
  };

  private read(quiet: boolean): void {
    const ticket = ++this.ticket;
    if (!quiet) this.set({ ...this.state, loading: true, error: null, errorCode: null });
    this.load().then(
      (data) => {
        if (ticket === this.ticket) this.set({ data, error: null, errorCode: null, loading: false });
      },
      (failure: unknown) => {
        if (ticket !== this.ticket) return;
        const errorCode = failure instanceof ApiError ? failure.code : null;
        this.set({ ...this.state, error: messageOf(failure), errorCode, loading: false });
      },
    );
  }

  private set(state: SharedState<T>): void {
    this.state = state;
    for (const listener of this.listeners) listener();
  }
}

const resources = new Set<SharedResource<unknown>>();

/** Makes a shared resource; its poll follows the page's visibility. */
export function sharedResource<T>(load: () => Promise<T>, pollMs: number): SharedResource<T> {
  const resource = new SharedResource(load, pollMs);
  resources.add(resource as SharedResource<unknown>);
  return resource;
}

if (typeof document !== 'undefined') {
  // A page shown again reads every polled resource at once and polls again; a hidden one stops.
  document.addEventListener('visibilitychange', () => {
    for (const resource of resources) resource.visibilityChanged();
  });
}

/** A shared resource and how to act on it. */
export interface Shared<T> extends SharedState<T> {
  refresh: () => void;
  reload: () => void;
  update: (change: (data: T) => T) => void;
}

const kNothing: SharedState<never> = { data: null, error: null, errorCode: null, loading: false };
const noSubscription = () => () => undefined;
const nothing = () => kNothing;

/**
 * Reads a shared resource for a screen (none: nothing is read). With
 * `poll`, the resource is read again every `pollMs` while this screen shows
 * it and the page is visible.
 */
export function useShared<T>(resource: SharedResource<T> | null, options: { poll?: boolean } = {}): Shared<T> {
  const poll = options.poll ?? false;
  useEffect(() => resource?.attach(poll), [resource, poll]);
  const state = useSyncExternalStore<SharedState<T>>(resource?.subscribe ?? noSubscription, resource?.snapshot ?? nothing, resource?.snapshot ?? nothing);
  const refresh = useCallback(() => resource?.refresh(), [resource]);
  const reload = useCallback(() => resource?.reload(), [resource]);
  const update = useCallback((change: (data: T) => T) => resource?.update(change), [resource]);
  return { ...state, refresh, reload, update };
}
