import { useEffect, useRef, useState, type FormEvent } from 'react';
import type { ScreenProps } from '../../app/routes';
import { apiGet } from '../../api/client';
import type { CameraReference, FacetEntry } from '../../api/types';
import { useDownload } from '../../api/useDownload';
import { useLoad } from '../../api/useLoad';
import { EmptyRow, ErrorBanner, Progress, TableScroll } from '../../lib/parts';
import {
  catalogQuery,
  changeFilter,
  clampOffset,
  exportQuery,
  filterFromParams,
  filterToParams,
  kPageSizes,
  pageInfo,
  type CatalogFilter,
  type OnvifFilter,
} from './catalogQuery';
import { formatNumber, formatWhen } from '../../lib/demoTime';
import { lifecycleLabel } from '../../lib/labels';
import { formatHash } from '../../lib/hashRoute';
import './catalog.css';

const kOnvifChoices: { value: OnvifFilter; label: string }[] = [
  { value: '', label: 'Любой' },
  { value: 'yes', label: 'Заявлен источником' },
  { value: 'no', label: 'Не заявлен' },
  { value: 'unknown', label: 'Нет сведений' },
];

function FacetSelect({
  label,
  value,
  facets,
  allLabel,
  onChange,
  testId,
  disabled,
}: {
  label: string;
  value: string;
  facets: readonly FacetEntry[];
  allLabel: string;
  onChange: (value: string) => void;
  testId: string;
  disabled?: boolean;
}) {
  const known = facets.some((facet) => facet.name === value);
  return (
    <label>
      {label}
      <select value={value} onChange={(e) => onChange(e.target.value)} data-testid={testId} disabled={disabled}>
        <option value="">{allLabel}</option>
        {value !== '' && !known && <option value={value}>{value}</option>}
        {facets.map((facet) => (
          <option key={facet.name} value={facet.name}>
            {`${facet.name || '(не указан)'} — ${formatNumber(facet.count)}`}
          </option>
        ))}
      </select>
    </label>
  );
}

function claim(value: boolean | null | undefined): string {
  if (value === true) return 'да';
  if (value === false) return 'нет';
  return 'нет сведений';
}

function ModelRow({ model }: { model: CameraReference }) {
  const evidence = model.manufacturerEvidence;
  return (
    <tr data-model-id={model.id}>
      <td>
        <strong>{model.brand}</strong>
      </td>
      <td>
        <a href={model.sourceUrl} target="_blank" rel="noreferrer noopener">
          {model.model}
        </a>
      </td>
      <td data-label="Тип">{model.reportedDeviceType || <span className="muted">—</span>}</td>
      <td data-label="Кодеки">{model.reportedCodecs ?? <span className="muted">нет сведений</span>}</td>
      <td data-label="Протоколы">{model.reportedProtocols ?? <span className="muted">нет сведений</span>}</td>
      <td data-label="ONVIF (заявлено)">{claim(model.reportedOnvif)}</td>
      <td data-label="Прошивка">{model.sourceFirmware ?? <span className="muted">—</span>}</td>
      <td data-label="Производитель">
        {evidence ? (
          <>
            <a href={evidence.sourceUrl} target="_blank" rel="noreferrer noopener">
              страница производителя
            </a>
            <div className="muted small">
              ONVIF: {claim(evidence.reportedOnvif)}; жизненный цикл: {lifecycleLabel(evidence.lifecycle)}
              {evidence.note ? `; ${evidence.note}` : ''}
            </div>
          </>
        ) : (
          <span className="muted">—</span>
        )}
      </td>
    </tr>
  );
}

/** How long typing in the search box may pause before the text is applied. */
const kSearchPauseMs = 500;

export default function Catalog({ query }: ScreenProps) {
  const filter = filterFromParams(query);
  const key = JSON.stringify(filter);
  const catalog = useLoad(() => apiGet('/device-catalog', { query: catalogQuery(filter) }), key);
  const download = useDownload();

  // The search box holds what is typed; it is applied after a short pause,
  // on Enter and with any other change of filter, so the list never answers a
  // different text than the box shows for long. A text applied from elsewhere
  // (Back, the reset button) replaces the box's.
  const [search, setSearch] = useState({ text: filter.q, forQ: filter.q });
  let searchText = search.text;
  if (search.forQ !== filter.q) {
    searchText = filter.q;
    setSearch({ text: filter.q, forQ: filter.q });
  }
  const pause = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(pause.current), []);

  const show = (change: Partial<CatalogFilter>) => {
    clearTimeout(pause.current);
    window.location.hash = formatHash('/catalog', filterToParams(changeFilter(filter, { q: searchText, ...change })));
  };

  function type(text: string) {
    setSearch({ text, forQ: filter.q });
    clearTimeout(pause.current);
    pause.current = setTimeout(() => {
      window.location.hash = formatHash('/catalog', filterToParams(changeFilter(filter, { q: text })));
    }, kSearchPauseMs);
  }

  function submitSearch(e: FormEvent) {
    e.preventDefault();
    show({ q: searchText });
  }

  const exportCsv = () => download.start('/device-catalog/export', exportQuery(filter), 'lumakor-reference-catalog.csv');

  const data = catalog.data;
  // A page past the matches (an old link, a hand-written offset) becomes the last page.
  const clamped = catalog.current && data ? clampOffset(data.totalMatches, filter.offset, filter.limit) : filter.offset;
  useEffect(() => {
    if (clamped !== filter.offset) window.location.replace(formatHash('/catalog', filterToParams({ ...filter, offset: clamped })));
  });

  const omitted = (catalog.current && data?.mode === 'omitted') || catalog.errorCode === 'catalog_unavailable';
  // Results of another filter stay visible but dimmed while the new ones load, and go after a failure.
  const shown = data && !omitted && (catalog.current || (catalog.loading && !catalog.error)) ? data : null;
  const page = shown ? pageInfo(shown.totalMatches, shown.offset, shown.limit, shown.models.length) : null;

  return (
    <section className="catalog">
      <h1>Справочник моделей камер</h1>
      {omitted ? (
        <p className="banner-info" data-testid="catalog-notice" data-mode="omitted">
          <strong>Справочник не установлен.</strong> {catalog.current && data?.notice ? data.notice : 'Сервер запущен без файла справочника.'}{' '}
          Поиск, фильтры и экспорт недоступны.
        </p>
      ) : (
        data &&
        catalog.current && (
          <p className="banner-info" data-testid="catalog-notice" data-mode={data.mode}>
            <strong>Справочный режим.</strong> {data.notice}
          </p>
        )
      )}
      <form className="toolbar" onSubmit={submitSearch} role="search" aria-label="Поиск и фильтры справочника">
        <fieldset className="filters" disabled={omitted}>
          <legend className="visually-hidden">Поиск и фильтры</legend>
          <label className="grow">
            Поиск по марке и модели
            <input
              type="search"
              value={searchText}
              onChange={(e) => type(e.target.value)}
              placeholder="марка, модель или их часть"
              data-testid="catalog-search"
            />
          </label>
          <button type="submit">Найти</button>
          <FacetSelect label="Марка" value={filter.brand} facets={data?.brands ?? []} allLabel="Все марки" onChange={(brand) => show({ brand })} testId="catalog-brand" />
          <FacetSelect
            label="Тип устройства"
            value={filter.deviceType}
            facets={data?.deviceTypes ?? []}
            allLabel="Все типы"
            onChange={(deviceType) => show({ deviceType })}
            testId="catalog-device-type"
          />
          <label>
            ONVIF (заявление источника)
            <select value={filter.onvif} onChange={(e) => show({ onvif: e.target.value as OnvifFilter })} data-testid="catalog-onvif">
              {kOnvifChoices.map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {choice.label}
                </option>
              ))}
            </select>
          </label>
          <FacetSelect label="Кодек" value={filter.codec} facets={data?.codecs ?? []} allLabel="Все кодеки" onChange={(codec) => show({ codec })} testId="catalog-codec" />
        </fieldset>
      </form>
      <div className="toolbar">
        <button type="button" className="secondary" disabled={omitted} onClick={() => (window.location.hash = '#/catalog')}>
          Сбросить фильтры
        </button>
        <button type="button" onClick={exportCsv} disabled={download.running || omitted} data-testid="catalog-csv">
          Экспорт CSV по фильтру
        </button>
        <Progress active={download.running}>Готовится файл…</Progress>
      </div>
      <ErrorBanner message={download.error} />
      {!omitted && <ErrorBanner message={catalog.error} onRetry={catalog.reload} />}
      <Progress active={catalog.loading} />
      {shown && page && (
        <div className={catalog.current ? undefined : 'stale'} aria-busy={!catalog.current} data-testid="catalog-results">
          <p className="muted" data-testid="catalog-totals">
            Найдено <strong data-testid="catalog-matches">{formatNumber(shown.totalMatches)}</strong> из {formatNumber(shown.totalModels)} моделей,{' '}
            {formatNumber(shown.totalBrands)} марок; со сведениями производителя: {formatNumber(shown.manufacturerEvidenceModels)}; проверено в
            lumaKor: {shown.testedInLumaKor}. Источник: {shown.source.name || '—'}
            {shown.retrievedAt ? `, прочитан ${formatWhen(shown.retrievedAt)}` : ''}. Счётчики в списках — по всему каталогу.
          </p>
          <TableScroll label="Модели камер">
            <table className="grid cards" data-testid="catalog-models">
              <thead>
                <tr>
                  <th>Марка</th>
                  <th>Модель</th>
                  <th>Тип</th>
                  <th>Кодеки</th>
                  <th>Протоколы</th>
                  <th>ONVIF (заявлено)</th>
                  <th>Прошивка</th>
                  <th>Производитель</th>
                </tr>
              </thead>
              <tbody>
                {shown.models.map((model) => (
                  <ModelRow key={model.id} model={model} />
                ))}
                {shown.models.length === 0 && <EmptyRow columns={8}>Нет моделей для выбранного фильтра.</EmptyRow>}
              </tbody>
            </table>
          </TableScroll>
          <div className="toolbar pager">
            <button type="button" className="secondary" disabled={page.previousOffset === null} onClick={() => show({ offset: page.previousOffset ?? 0 })}>
              ← Назад
            </button>
            <span data-testid="catalog-page">
              Страница {page.page} из {page.pages} ({page.from}–{page.to})
            </span>
            <button type="button" className="secondary" disabled={page.nextOffset === null} onClick={() => show({ offset: page.nextOffset ?? 0 })}>
              Вперёд →
            </button>
            <label>
              На странице
              <select value={filter.limit} onChange={(e) => show({ limit: Number(e.target.value) })}>
                {kPageSizes.map((size) => (
                  <option key={size} value={size}>
                    {size}
                  </option>
                ))}
              </select>
            </label>
          </div>
        </div>
      )}
    </section>
  );
}
