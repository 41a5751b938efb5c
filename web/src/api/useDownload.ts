import { useState } from 'react';
import { apiDownload, messageOf, type DownloadRoute, type RouteQuery } from './client';

/** A download button's state: whether the file is being fetched, and the failure to show. */
export interface Download {
  running: boolean;
  error: string | null;
  start: <R extends DownloadRoute>(route: R, query: RouteQuery<R>, fileName: string) => Promise<void>;
}

/** Fetches CSV downloads for a screen, keeping the progress and the failure to show. */
export function useDownload(): Download {
  const [state, setState] = useState<{ running: boolean; error: string | null }>({ running: false, error: null });
  async function start<R extends DownloadRoute>(route: R, query: RouteQuery<R>, fileName: string) {
    setState({ running: true, error: null });
    try {
      await apiDownload(route, query, fileName);
      setState({ running: false, error: null });
    } catch (error) {
      setState({ running: false, error: messageOf(error) });
    }
  }
  return { ...state, start };
}
