// The hash route table: one entry per screen, in the order of the navigation.
import type { ComponentType } from 'react';
import Dashboard from '../features/review/Dashboard';
import Traffic from '../features/reports/Traffic';
import Attendance from '../features/reports/Attendance';
import Registration from '../features/registration/Registration';
import Catalog from '../features/catalog/Catalog';
import Audit from '../features/audit/Audit';
import RecordingSettings from '../features/recording/RecordingSettings';
import Scenarios from '../features/scenarios/Scenarios';
import CameraPage from '../features/cameras/CameraPage';

/** What a screen receives from the router. */
export interface ScreenProps {
  /** Values of the `:name` placeholders of the route's path. */
  params: Record<string, string>;
  /** Query parameters written after the path in the hash. */
  query: URLSearchParams;
}

/** One screen: its path pattern, its Russian title and its component. */
export interface ScreenRoute {
  path: string;
  title: string;
  component: ComponentType<ScreenProps>;
}

export const routes: ScreenRoute[] = [
  { path: '/', title: 'Обзор', component: Dashboard },
  { path: '/traffic', title: 'Трафик', component: Traffic },
  { path: '/attendance', title: 'Посещаемость', component: Attendance },
  { path: '/registration', title: 'Люди и камеры', component: Registration },
  { path: '/catalog', title: 'Справочник камер', component: Catalog },
  { path: '/audit', title: 'Журнал аудита', component: Audit },
  { path: '/recording', title: 'Запись и зоны', component: RecordingSettings },
  { path: '/scenarios', title: 'Сценарии', component: Scenarios },
  { path: '/cameras/:id', title: 'Камера', component: CameraPage },
  { path: '/cameras/:id/recording', title: 'Запись и зоны', component: RecordingSettings },
];
