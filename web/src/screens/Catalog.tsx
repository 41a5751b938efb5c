import { useEffect, useState, type FormEvent } from 'react';
import type { ScreenProps } from '../app/routes';
import { apiGet } from '../api/client';
import type { CameraReference, CatalogAnswer, FacetEntry } from '../api/types';
import { useDownload } from '../api/useDownload';
import { useLoad } from '../api/useLoad';
import { EmptyRow, ErrorBanner, Progress } from '../app/parts';
import {
  catalogQuery,
  changeFilter,
  exportQuery,
  filterFromParams,
  filterToParams,
  kPageSizes,
  pageInfo,
  type CatalogFilter,
  type OnvifFilter,
} from '../lib/catalogQuery';
import { formatNumber } from '../lib/demoTime';
import { formatHash } from '../lib/hashRoute';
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
}: {
  label: string;
  value: string;
  facets: readonly FacetEntry[];
  allLabel: string;
  onChange: (value: string) => void;
  testId: string;
}) {
  const known = facets.some((facet) => facet.name === value);
  return (
    <label>
      {label}
      <select value={value} onChange={(e) => onChange(e.target.value)} data-testid={testId}>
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
      <td>{model.brand}</td>
      <td>
        <a href={model.sourceUrl} target="_blank" rel="noreferrer noopener">
          {model.model}
        </a>
      </td>
      <td>{model.reportedDeviceType || <span className="muted">—</span>}</td>
      <td>{model.reportedCodecs ?? <span className="muted">нет сведений</span>}</td>
      <td>{model.reportedProtocols ?? <span className="muted">нет сведений</span>}</td>
      <td>{claim(model.reportedOnvif)}</td>
      <td>{model.sourceFirmware ?? <span className="muted">—</span>}</td>
      <td>
        {evidence ? (
          <>
            <a href={evidence.sourceUrl} target="_blank" rel="noreferrer noopener">
              страница производителя
            </a>
            <div className="muted small">
              ONVIF: {claim(evidence.reportedOnvif)}; жизненный цикл: {evidence.lifecycle}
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

export default function Catalog({ query }: ScreenProps) {
  const filter = filterFromParams(query);
  const key = JSON.stringify(filter);
  const catalog = useLoad(() => apiGet<CatalogAnswer>('/device-catalog', catalogQuery(filter)), key);
  const [search, setSearch] = useState(filter.q);
  const download = useDownload();

  // Keep the search box in step with the hash (back and forward buttons).
  useEffect(() => setSearch(filter.q), [filter.q]);

  const show = (change: Partial<CatalogFilter>) => {
    window.location.hash = formatHash('/catalog', filterToParams(changeFilter(filter, change)));
  };

  function submitSearch(e: FormEvent) {
    e.preventDefault();
    show({ q: search });
  }

  const exportCsv = () => download.start('/device-catalog/export', exportQuery(filter), 'lumakor-reference-catalog.csv');

  const data = catalog.data;
  const page = data ? pageInfo(data.totalMatches, data.offset, data.limit, data.models.length) : null;

  return (
    <section className="catalog">
      <h1>Справочник моделей камер</h1>
      {data && (
        <p className={data.mode === 'reference' ? 'banner-info' : 'banner-error'} data-testid="catalog-notice" data-mode={data.mode}>
          <strong>{data.mode === 'reference' ? 'Справочный режим.' : 'Каталог не включён.'}</strong> {data.notice}
        </p>
      )}
      <form className="toolbar" onSubmit={submitSearch} role="search">
        <label className="grow">
          Поиск по марке и модели
          <input type="search" value={search} onChange={(e) => setSearch(e.target.value)} placeholder="марка, модель или их часть" data-testid="catalog-search" />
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
      </form>
      <div className="toolbar">
        <button type="button" className="secondary" onClick={() => (window.location.hash = '#/catalog')}>
          Сбросить фильтры
        </button>
        <button type="button" onClick={exportCsv} disabled={download.running} data-testid="catalog-csv">
          Экспорт CSV по фильтру
        </button>
        <Progress active={download.running}>Готовится файл…</Progress>
      </div>
      <ErrorBanner message={download.error} />
      <ErrorBanner message={catalog.error} onRetry={catalog.reload} />
      <Progress active={catalog.loading} />
      {data && page && (
        <>
          <p className="muted" data-testid="catalog-totals">
            Найдено <strong data-testid="catalog-matches">{formatNumber(data.totalMatches)}</strong> из {formatNumber(data.totalModels)} моделей,{' '}
            {formatNumber(data.totalBrands)} марок; со сведениями производителя: {formatNumber(data.manufacturerEvidenceModels)}; проверено в
            lumaKor: {data.testedInLumaKor}. Источник: {data.source.name || '—'}
            {data.retrievedAt ? `, прочитан ${data.retrievedAt}` : ''}. Счётчики в списках — по всему каталогу.
          </p>
          <table className="grid" data-testid="catalog-models">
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
              {data.models.map((model) => (
                <ModelRow key={model.id} model={model} />
              ))}
              {data.models.length === 0 && <EmptyRow columns={8}>Нет моделей для выбранного фильтра.</EmptyRow>}
            </tbody>
          </table>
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
        </>
      )}
    </section>
  );
}
