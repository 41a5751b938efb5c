// Russian names for the codes the server sends. A code the console does not
// know yet is shown as a neutral word rather than as the raw code.

function lookup(table: Record<string, string>, code: string, unknown = 'нет сведений'): string {
  return table[code] ?? unknown;
}

const eventTypes: Record<string, string> = {
  entry: 'Вход',
  exit: 'Выход',
  face_match: 'Совпадение лица',
  line_crossing: 'Пересечение линии',
};
const reviewStatuses: Record<string, string> = {
  pending: 'Ожидает проверки',
  confirmed: 'Подтверждено',
  dismissed: 'Отклонено',
};
const cameraStatuses: Record<string, string> = {
  demo: 'Демонстрационная',
  needs_configuration: 'Требует настройки',
};
const capabilityStatuses: Record<string, string> = {
  not_configured: 'Не настроено',
  simulation: 'Симуляция',
  disabled: 'Отключено',
  demo: 'Демо',
  not_implemented: 'Не реализовано',
  local: 'Локально',
};
const attendanceStatuses: Record<string, string> = {
  absent: 'Отсутствует',
  completed: 'Завершено',
  present: 'На объекте',
  needs_review: 'Требует проверки',
};
const auditActions: Record<string, string> = {
  'demo.initialized': 'Демо-данные созданы',
  'event.review': 'Проверка события',
  'person.create': 'Регистрация человека',
  'camera.create': 'Регистрация камеры',
  'camera.recording_settings': 'Настройки записи',
  'scenario.create': 'Создание сценария',
  'scenario.update': 'Изменение сценария',
  'scenario.simulate': 'Проверка сценария',
  'scenario.archive': 'Архивирование сценария',
  'scenario.restore': 'Восстановление сценария',
};

const consentStatuses: Record<string, string> = {
  not_collected: 'согласие не собиралось',
};
const lifecycles: Record<string, string> = {
  unknown: 'нет сведений',
  discontinued: 'снята с производства',
  'hardware-support-ended': 'поддержка оборудования завершена',
  'os-support-ended': 'поддержка прошивки завершена',
};

export const consentStatusLabel = (code: string) => lookup(consentStatuses, code);
export const lifecycleLabel = (code: string) => lookup(lifecycles, code);
export const eventTypeLabel = (code: string) => lookup(eventTypes, code);
export const reviewStatusLabel = (code: string) => lookup(reviewStatuses, code);
export const cameraStatusLabel = (code: string) => lookup(cameraStatuses, code);
export const capabilityStatusLabel = (code: string) => lookup(capabilityStatuses, code);
export const attendanceStatusLabel = (code: string) => lookup(attendanceStatuses, code);
export const auditActionLabel = (code: string) => lookup(auditActions, code, 'Другое действие');

/** The audit actions the console names, for the filter. */
export const kAuditActions = Object.keys(auditActions);

/** The badge colour of a status: ok, warn, bad or neutral (''). */
export function statusTone(code: string): 'ok' | 'warn' | 'bad' | '' {
  switch (code) {
    case 'confirmed':
    case 'completed':
    case 'present':
    case 'local':
    case 'demo':
      return 'ok';
    case 'pending':
    case 'needs_review':
    case 'needs_configuration':
    case 'simulation':
      return 'warn';
    case 'dismissed':
    case 'disabled':
    case 'not_implemented':
      return 'bad';
    default:
      return '';
  }
}
