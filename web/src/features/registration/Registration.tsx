import { useState, type FormEvent } from 'react';
import type { ScreenProps } from '../../app/routes';
import { ApiError, apiPost, messageOf } from '../../api/client';
import type { Camera, CameraRequest, Person, PersonRequest } from '../../api/types';
import { CameraLink, ErrorBanner, Progress, StatusBadge, TableScroll, siteName } from '../../lib/parts';
import { useFocusRequest } from '../../lib/focusRequest';
import { cameraStatusLabel, consentStatusLabel } from '../../lib/labels';
import {
  codePointCount,
  describeLimit,
  fieldOfRefusal,
  kCameraLimits,
  kPersonLimits,
  kUnsetResolution,
  type TextLimit,
} from '../../lib/registration';
import './registration.css';
import { useShared } from '../../api/sharedResource';
import { bootstrapResource } from '../../lib/resources';

/** Where a refusal is shown: next to one field, or above the form. */
interface Refusal {
  field: string | null;
  message: string;
}

function TextField({
  form,
  name,
  label,
  value,
  limit,
  refusal,
  onChange,
  hint,
}: {
  form: string;
  name: string;
  label: string;
  value: string;
  limit: TextLimit;
  refusal: Refusal | null;
  onChange: (value: string) => void;
  hint?: string;
}) {
  const id = `${form}-${name}`;
  const error = refusal?.field === name ? refusal.message : null;
  return (
    <div className="field">
      <label htmlFor={id}>{label}</label>
      <input
        id={id}
        name={name}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        aria-invalid={error ? 'true' : undefined}
        aria-describedby={`${id}-limit${error ? ` ${id}-error` : ''}`}
      />
      <div className="field-limit muted" id={`${id}-limit`}>
        {describeLimit(limit)} · сейчас {codePointCount(value.trim())}
        {hint ? ` · ${hint}` : ''}
      </div>
      {error && (
        <div className="field-error" id={`${id}-error`} role="alert" data-testid={`${id}-error`}>
          {error}
        </div>
      )}
    </div>
  );
}

function refusalOf(error: unknown, values: Record<string, string>, limits: Record<string, TextLimit>): Refusal {
  const field = error instanceof ApiError ? fieldOfRefusal(error.code, values, limits) : null;
  return { field, message: messageOf(error) };
}

const emptyPerson: Required<PersonRequest> = { name: '', role: '', department: '' };
const emptyCamera: Required<CameraRequest> = { name: '', siteId: '', zone: '', resolution: '' };

/** One registration form's submission: saving, the refusal to show, or the record created. */
function useRegistration<T>(form: string, send: (values: Record<string, string>) => Promise<T>, limits: Record<string, TextLimit>) {
  const [state, setState] = useState<{ saving: boolean; refusal: Refusal | null; created: T | null }>({
    saving: false,
    refusal: null,
    created: null,
  });
  /**
   * Sends the form; true when the server stored the record. After a refusal,
   * focus goes to the field it concerns (or to the form's message), so the
   * operator lands where the fix is.
   */
  async function submit(values: Record<string, string>): Promise<boolean> {
    if (state.saving) return false;
    setState({ saving: true, refusal: null, created: null });
    try {
      const created = await send(values);
      setState({ saving: false, refusal: null, created });
      return true;
    } catch (error) {
      const refusal = refusalOf(error, values, limits);
      setState({ saving: false, refusal, created: null });
      requestAnimationFrame(() => {
        const target = refusal.field
          ? document.getElementById(`${form}-${refusal.field}`)
          : document.querySelector<HTMLElement>(`[data-testid="${form}-form"] .banner-error`);
        if (target && !refusal.field) target.tabIndex = -1;
        target?.focus();
      });
      return false;
    }
  }
  return { ...state, submit };
}

export default function Registration(_props: ScreenProps) {
  // The lists are the dashboard answer the other screens share, read again after a registration.
  const view = useShared(bootstrapResource);
  const [person, setPerson] = useState(emptyPerson);
  const [camera, setCamera] = useState(emptyCamera);
  const personState = useRegistration<Person>('person', (values) => apiPost('/people', values), kPersonLimits);
  const cameraState = useRegistration<Camera>('camera', (values) => apiPost('/cameras', values), kCameraLimits);
  const sites = view.data?.sites ?? [];
  // After a registration focus goes to the sentence that says what was stored.
  const focusOn = useFocusRequest();

  async function submitPerson(e: FormEvent) {
    e.preventDefault();
    if (!(await personState.submit(person))) return;
    setPerson(emptyPerson);
    focusOn('person-created');
    view.refresh();
  }

  async function submitCamera(e: FormEvent) {
    e.preventDefault();
    if (!(await cameraState.submit(camera))) return;
    setCamera({ ...emptyCamera, siteId: camera.siteId });
    focusOn('camera-created');
    view.refresh();
  }

  const siteError = cameraState.refusal?.field === 'siteId' ? cameraState.refusal.message : null;

  return (
    <section className="registration">
      <h1>Люди и камеры</h1>
      <p className="muted">
        Регистрация добавляет запись в демонстрационные данные и в журнал аудита. Биометрия не собирается; новые камеры
        не подключаются к видео.
      </p>
      <div className="forms">
        <form className="panel" onSubmit={submitPerson} noValidate data-testid="person-form">
          <h2>Новый человек</h2>
          <ErrorBanner message={personState.refusal && personState.refusal.field === null ? personState.refusal.message : null} />
          <TextField form="person" name="name" label="ФИО" value={person.name} limit={kPersonLimits.name} refusal={personState.refusal} onChange={(name) => setPerson({ ...person, name })} />
          <TextField form="person" name="role" label="Должность" value={person.role} limit={kPersonLimits.role} refusal={personState.refusal} onChange={(role) => setPerson({ ...person, role })} />
          <TextField form="person" name="department" label="Отдел" value={person.department} limit={kPersonLimits.department} refusal={personState.refusal} onChange={(department) => setPerson({ ...person, department })} />
          {/* Busy, not disabled: a disabled button would drop the focus to the page. */}
          <button type="submit" aria-disabled={personState.saving ? 'true' : undefined} data-testid="register-person">
            Зарегистрировать
          </button>
          <Progress active={personState.saving}>Сохранение…</Progress>
          {personState.created && (
            <p className="saved" role="status" data-testid="person-created">
              Зарегистрирован(а): {personState.created.name} ({personState.created.id}), согласие на биометрию: не собрано.
            </p>
          )}
        </form>

        <form className="panel" onSubmit={submitCamera} noValidate data-testid="camera-form">
          <h2>Новая камера</h2>
          <ErrorBanner message={cameraState.refusal && cameraState.refusal.field === null ? cameraState.refusal.message : null} />
          <TextField form="camera" name="name" label="Название" value={camera.name} limit={kCameraLimits.name} refusal={cameraState.refusal} onChange={(name) => setCamera({ ...camera, name })} />
          <div className="field">
            <label htmlFor="camera-siteId">Объект</label>
            <select
              id="camera-siteId"
              value={camera.siteId}
              onChange={(e) => setCamera({ ...camera, siteId: e.target.value })}
              aria-invalid={siteError ? 'true' : undefined}
              aria-describedby={`camera-siteId-limit${siteError ? ' camera-siteId-error' : ''}`}
            >
              <option value="">— выберите объект —</option>
              {sites.map((site) => (
                <option key={site.id} value={site.id}>
                  {site.name}
                </option>
              ))}
            </select>
            <div className="field-limit muted" id="camera-siteId-limit">
              обязательно; объект должен существовать
            </div>
            {siteError && (
              <div className="field-error" id="camera-siteId-error" role="alert" data-testid="camera-siteId-error">
                {siteError}
              </div>
            )}
          </div>
          <TextField form="camera" name="zone" label="Зона наблюдения" value={camera.zone} limit={kCameraLimits.zone} refusal={cameraState.refusal} onChange={(zone) => setCamera({ ...camera, zone })} />
          <TextField
            form="camera"
            name="resolution"
            label="Разрешение"
            value={camera.resolution}
            limit={kCameraLimits.resolution}
            refusal={cameraState.refusal}
            onChange={(resolution) => setCamera({ ...camera, resolution })}
            hint={`пустое станет «${kUnsetResolution}»`}
          />
          <button type="submit" aria-disabled={cameraState.saving ? 'true' : undefined} data-testid="register-camera">
            Зарегистрировать
          </button>
          <Progress active={cameraState.saving}>Сохранение…</Progress>
          {cameraState.created && (
            <p className="saved" role="status" data-testid="camera-created">
              Камера {cameraState.created.name} ({siteName(sites, cameraState.created.siteId)}) добавлена, статус:{' '}
              {cameraStatusLabel(cameraState.created.status)}.{' '}
              <CameraLink cameraId={cameraState.created.id}>Настроить запись и зоны</CameraLink>
            </p>
          )}
        </form>
      </div>

      <ErrorBanner message={view.error} onRetry={view.reload} />
      {view.data && (
        <div className="lists">
          <div>
            <h2>Люди ({view.data.people?.length ?? 0})</h2>
            <TableScroll label="Люди">
            <table className="grid" data-testid="people-list">
              <thead>
                <tr>
                  <th>ФИО</th>
                  <th>Должность</th>
                  <th>Отдел</th>
                  <th>Биометрия</th>
                </tr>
              </thead>
              <tbody>
                {(view.data.people ?? []).map((p) => (
                  <tr key={p.id}>
                    <td>{p.name}</td>
                    <td>{p.role || <span className="muted">—</span>}</td>
                    <td>{p.department}</td>
                    <td className="muted">{p.biometricsEnrolled ? 'есть' : 'нет'} ({consentStatusLabel(p.consentStatus)})</td>
                  </tr>
                ))}
              </tbody>
            </table>
            </TableScroll>
          </div>
          <div>
            <h2>Камеры ({view.data.cameras?.length ?? 0})</h2>
            <TableScroll label="Камеры">
            <table className="grid" data-testid="camera-list">
              <thead>
                <tr>
                  <th>Название</th>
                  <th>Объект</th>
                  <th>Зона</th>
                  <th>Статус</th>
                </tr>
              </thead>
              <tbody>
                {(view.data.cameras ?? []).map((c) => (
                  <tr key={c.id}>
                    <td>
                      <CameraLink cameraId={c.id}>{c.name}</CameraLink>
                    </td>
                    <td>{siteName(sites, c.siteId)}</td>
                    <td>{c.zone}</td>
                    <td>
                      <StatusBadge code={c.status} label={cameraStatusLabel(c.status)} />
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
            </TableScroll>
          </div>
        </div>
      )}
    </section>
  );
}
