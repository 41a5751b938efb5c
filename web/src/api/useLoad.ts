import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiError, messageOf } from './client';

/** The state of one load: the last data, the error to show, and whether a load is running. */
export interface Loaded<T> {
  /** The last answer, possibly of an earlier key while a new one loads (see `current`). */
  data: T | null;
  /** Whether `data` answers the present key (false while another key loads, or after it failed). */
  current: boolean;
  error: string | null;
  /** The server's code of the last failure (`catalog_unavailable`, …), null when none. */
  errorCode: string | null;
  /** A load the operator waits for: the first one, a new key, or `reload`. Background refreshes do not count. */
  loading: boolean;
  /** Loads again with the same arguments, showing progress. */
  reload: () => void;
  /** Loads again in the background: the shown data stays until the answer replaces it. */
  refresh: () => void;
  /** Replaces the data without loading (after a change the server answered); drops answers still on the way. */
  setData: (data: T) => void;
  /**
   * Changes the data as it is when the change lands (after a change the
   * server answered), so that an answer read meanwhile is not written over
   * by data captured before. Nothing happens while there is no data.
   */
  updateData: (change: (data: T) => T) => void;
}

export interface LoadOptions {
  /** Reads again every this many milliseconds while the page is visible; paused while it is hidden. */
  pollMs?: number;
}

/**
 * Runs `load` whenever `key` changes and keeps its answer. The one loading
 * hook of every screen. An answer that arrives after a newer load started is
 * dropped, so a quick change of filter never shows the older result. With
 * `pollMs`, the data is read again in the background while the page is
 * visible, and at once when it becomes visible again.
 */
export function useLoad<T>(load: () => Promise<T>, key: string, options: LoadOptions = {}): Loaded<T> {
  const [state, setState] = useState<{ data: T | null; dataKey: string | null; error: string | null; errorCode: string | null; loading: boolean }>({
    data: null,
    dataKey: null,
    error: null,
    errorCode: null,
    loading: true,
  });
  const [round, setRound] = useState(0);
  const latest = useRef(0);
  const loadRef = useRef(load);
  const keyRef = useRef(key);
  useEffect(() => {
    loadRef.current = load;
    keyRef.current = key;
  });

  const run = useCallback((quiet: boolean) => {
    const ticket = ++latest.current;
    const forKey = keyRef.current;
    if (!quiet) setState((s) => ({ ...s, loading: true, error: null, errorCode: null }));
    loadRef.current().then(
      (answer) => {
        if (ticket !== latest.current) return;
        setState({ data: answer, dataKey: forKey, error: null, errorCode: null, loading: false });
      },
      (failure: unknown) => {
        if (ticket !== latest.current) return;
        setState((s) => ({ ...s, error: messageOf(failure), errorCode: failure instanceof ApiError ? failure.code : null, loading: false }));
      },
    );
  }, []);

  useEffect(() => {
    keyRef.current = key;
    run(false);
  }, [key, round, run]);

  const pollMs = options.pollMs;
  useEffect(() => {
    if (!pollMs) return;
    let timer: ReturnType<typeof setInterval> | undefined;
    const start = () => {
      if (timer === undefined) timer = setInterval(() => run(true), pollMs);
    };
    const stop = () => {
      if (timer !== undefined) clearInterval(timer);
      timer = undefined;
    };
    const onVisibility = () => {
      if (document.visibilityState === 'visible') {
        run(true);
        start();
      } else {
        stop();
      }
    };
    if (document.visibilityState === 'visible') start();
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      stop();
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [pollMs, run]);

  const reload = useCallback(() => setRound((n) => n + 1), []);
  const refresh = useCallback(() => run(true), [run]);
  const setData = useCallback((data: T) => {
    latest.current++;
    setState({ data, dataKey: keyRef.current, error: null, errorCode: null, loading: false });
  }, []);
  const updateData = useCallback((change: (data: T) => T) => {
    setState((s) => (s.data === null ? s : { ...s, data: change(s.data) }));
  }, []);
  return {
    data: state.data,
    current: state.dataKey === key && state.data !== null,
    error: state.error,
    errorCode: state.errorCode,
    loading: state.loading,
    reload,
    refresh,
    setData,
    updateData,
  };
}
