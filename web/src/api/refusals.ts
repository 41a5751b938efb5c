// What the operator reads when the server refuses a request. The envelope's
// `message` is the API's own text (English for most checks) and stays as it
// is on the wire; the console picks its Russian sentence by the `code`.

import { kCameraLimits, kPersonLimits } from '../lib/registration';
import { span } from '../lib/limits';

/** Russian sentences for the envelope codes the server answers with. */
const kRefusalTexts: Record<string, string> = {
  // Request checks that any route may answer.
  host_not_allowed: 'Сервер принимает запросы только по своему локальному адресу.',
  origin_not_allowed: 'Сервер не принимает запросы с этой страницы.',
  origin_required: 'Сервер не принимает запрос без указания источника.',
  cross_site_request: 'Сервер не принимает запросы с чужих сайтов.',
  header_not_allowed: 'Запрос содержит недопустимый заголовок.',
  tenant_not_supported: 'Демо-сервер не поддерживает арендаторов.',
  method_not_allowed: 'Сервер не поддерживает такой запрос.',
  route_not_found: 'Сервер не знает такого запроса: консоль и сервер разных версий?',
  json_required: 'Сервер ожидает данные в формате JSON.',
  body_too_large: 'Слишком большой запрос: не более 16 КиБ.',
  invalid_json: 'Сервер не смог прочитать данные формы. Проверьте значения полей.',
  persistence_failed: 'Не удалось сохранить изменение на сервере. Попробуйте ещё раз.',
  // Reports and reviews.
  invalid_date: 'Дата должна быть записана как ГГГГ-ММ-ДД и существовать в календаре.',
  site_not_found: 'Такого объекта нет.',
  event_not_found: 'Такого события нет: возможно, данные демо были созданы заново.',
  invalid_decision: 'Решение может быть только «подтвердить» или «отклонить».',
  review_changed: 'Событие уже проверено в другом месте: решение не применено.',
  // Registration.
  invalid_person: `ФИО (${span(kPersonLimits.name)} символов) и отдел (${span(kPersonLimits.department)}) обязательны; должность — не длиннее ${kPersonLimits.role.max} символов.`,
  invalid_camera: `Название (${span(kCameraLimits.name)} символов) и зона (${span(kCameraLimits.zone)}) обязательны; разрешение — не длиннее ${kCameraLimits.resolution.max} символов.`,
  // Reference catalog.
  invalid_catalog_filter: 'Фильтр справочника не принят: значение слишком длинное или параметр страницы неверен.',
  catalog_unavailable: 'Справочник камер не установлен на этом сервере.',
  // Recording and scenarios: the server words these in Russian already.
  camera_not_found: 'Камера не найдена.',
  invalid_recording_settings: 'Настройки записи не приняты.',
  invalid_motion_sample: 'Неверные параметры тестового движения.',
  recording_settings_changed: 'Настройки записи уже изменены в другом месте: сохранение не выполнено.',
  invalid_scenario: 'Сценарий не принят.',
  scenario_limit: 'Достигнуто наибольшее число сценариев.',
  scenario_not_found: 'Сценарий не найден.',
  scenario_revision_conflict: 'Сценарий уже изменён в другом окне.',
  // Failures of the console's own, not the server's.
  network_error: 'Сервер недоступен. Проверьте, что демо-сервер запущен, и повторите.',
  invalid_answer: 'Сервер прислал ответ, который консоль не может прочитать.',
};

const kCyrillic = /[А-Яа-яЁё]/;

/** Codes whose Russian message from the server says exactly what is wrong (which zone, which field). */
const kServerExplains = new Set([
  'invalid_recording_settings',
  'invalid_motion_sample',
  'invalid_scenario',
  'scenario_limit',
  'scenario_revision_conflict',
  'scenario_not_found',
  'camera_not_found',
  'persistence_failed',
]);

/**
 * The Russian text for a refusal. Codes whose checks the server already
 * explains in Russian (a zone, a scenario field) keep that sentence, which
 * names what is wrong; every other code takes the console's sentence. A code
 * the console does not know, or an answer that is not the envelope (a proxy's
 * error page), becomes a short sentence with the HTTP status.
 */
export function refusalText(status: number, code: string, message: string): string {
  if (kServerExplains.has(code) && kCyrillic.test(message)) return message;
  const known = kRefusalTexts[code];
  if (known) return known;
  if (status >= 500) return `Сервер не смог выполнить запрос (ошибка ${status}). Попробуйте позже.`;
  if (status > 0) return `Сервер отказал в запросе (ошибка ${status}).`;
  return kRefusalTexts.network_error;
}

/** Whether the console has its own sentence for a code. */
export function knowsRefusal(code: string): boolean {
  return code in kRefusalTexts;
}
