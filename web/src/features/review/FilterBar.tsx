import type { Bootstrap } from '../../api/types';
import { siteName } from '../../lib/parts';
import { eventTypeLabel, reviewStatusLabel } from '../../lib/labels';
import { anyFilter, choiceCounts, kWindows, type EventFilters, type FilterContext, type FilterKey } from './eventFilters';

interface Choice {
  value: string;
  label: string;
}

/**
 * The event filters of the dashboard: each choice with the number of events
 * it would leave, and "сбросить". Every change goes to the address.
 */
export default function FilterBar({
  view,
  filters,
  shown,
  unknown,
  onChange,
  onReset,
}: {
  view: Bootstrap;
  filters: EventFilters;
  shown: number;
  unknown: readonly string[];
  onChange: (key: FilterKey, value: string) => void;
  onReset: () => void;
}) {
  const events = view.events ?? [];
  const cameras = view.cameras ?? [];
  const sites = view.sites ?? [];
  const context: FilterContext = { cameras, asOf: view.asOf };
  const types = [...new Set(events.map((e) => e.type))].sort((a, b) => eventTypeLabel(a).localeCompare(eventTypeLabel(b), 'ru'));
  const siteCameras = cameras.filter((c) => filters.siteId === '' || c.siteId === filters.siteId);
  const dimensions: { key: FilterKey; label: string; any: string; choices: Choice[] }[] = [
    { key: 'type', label: 'Тип события', any: 'Все типы', choices: types.map((t) => ({ value: t, label: eventTypeLabel(t) })) },
    { key: 'siteId', label: 'Объект', any: 'Все объекты', choices: sites.map((s) => ({ value: s.id, label: s.name })) },
    {
      key: 'cameraId',
      label: 'Камера',
      any: 'Все камеры',
      choices: siteCameras.map((c) => ({ value: c.id, label: filters.siteId ? `${c.name} · ${c.zone}` : `${c.name} · ${c.zone} — ${siteName(sites, c.siteId)}` })),
    },
    {
      key: 'status',
      label: 'Решение',
      any: 'Любое',
      choices: ['pending', 'confirmed', 'dismissed'].map((s) => ({ value: s, label: reviewStatusLabel(s) })),
    },
    { key: 'window', label: 'Время', any: 'Весь день', choices: kWindows.map((w) => ({ value: w.value, label: w.label })) },
  ];

  return (
    <form className="event-filters" role="search" aria-label="Фильтры событий" data-testid="event-filters" onSubmit={(e) => e.preventDefault()}>
      {dimensions.map(({ key, label, any, choices }) => {
        const counts = choiceCounts(events, filters, key, choices.map((c) => c.value), context);
        // A value from the address that names nothing the dashboard has (a camera since removed) stays visible as such.
        const missing = filters[key] !== '' && !choices.some((c) => c.value === filters[key]);
        return (
          <label key={key}>
            {label}
            <select value={filters[key]} data-testid={`filter-${key}`} onChange={(e) => onChange(key, e.target.value)}>
              <option value="">
                {any} ({counts.get('') ?? 0})
              </option>
              {choices.map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {choice.label} ({counts.get(choice.value) ?? 0})
                </option>
              ))}
              {missing && <option value={filters[key]}>Не найдено (0)</option>}
            </select>
          </label>
        );
      })}
      <div className="filter-summary">
        <span data-testid="filter-summary" aria-live="polite">
          Показано {shown} из {events.length}
        </span>
        <button type="button" className="secondary small" data-testid="filter-reset" aria-disabled={anyFilter(filters) ? undefined : 'true'} onClick={onReset}>
          сбросить
        </button>
      </div>
      {unknown.length > 0 && (
        <p className="field-error filter-unknown" data-testid="filter-unknown">
          В ссылке есть фильтр, который консоль не знает, он не применён: {unknown.map((u) => `«${u}»`).join(', ')}.
        </p>
      )}
    </form>
  );
}
