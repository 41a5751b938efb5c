import { useCallback, useEffect, useRef, useState } from 'react';
import { messageOf } from './client';

/** The state of one load: the last data, the error to show, and whether a load is running. */
export interface Loaded<T> {
  data: T | null;
  error: string | null;
  loading: boolean;
  /** Loads again with the same arguments. */
  reload: () => void;
  /** Replaces the data without loading (after a change the server answered). */
  setData: (data: T) => void;
}

/**
 * Runs `load` whenever `key` changes and keeps its answer. An answer that
 * arrives after a newer load started is dropped, so a quick change of filter
 * never shows the older result.
 */
export function useLoad<T>(load: () => Promise<T>, key: string): Loaded<T> {
  const [data, setData] = useState<T | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const [round, setRound] = useState(0);
  const latest = useRef(0);
  const loadRef = useRef(load);
  loadRef.current = load;

  useEffect(() => {
    const ticket = ++latest.current;
    setLoading(true);
    setError(null);
    loadRef.current().then(
      (answer) => {
        if (ticket !== latest.current) return;
        setData(answer);
        setLoading(false);
      },
      (failure: unknown) => {
        if (ticket !== latest.current) return;
        setError(messageOf(failure));
        setLoading(false);
      },
    );
  }, [key, round]);

  const reload = useCallback(() => setRound((n) => n + 1), []);
  return { data, error, loading, reload, setData };
}
