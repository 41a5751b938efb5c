import type { ReactNode } from 'react';
import NumberField from '../../lib/NumberField';
import { CameraSelect, type CameraOption } from './scenarioFields';
import { ActionsTable, PlatesField, ScheduleFields, SequenceTypes } from './scenarioParts';
import { span } from '../../lib/limits';
import { eventTypes, kScenarioLimits, toggleEventType, triggerModes, type Scenario, type ScenarioPlace } from './scenario';

export interface ScenarioEditorProps {
  draft: Scenario;
  cameras: readonly CameraOption[];
  /** The refusal to show, and the field it belongs to. */
  error: { place: ScenarioPlace; message: string } | null;
  onChange: (next: Scenario) => void;
}

/** Every field of a scenario, with the server's refusal shown beside the field it concerns. */
export default function ScenarioEditor({ draft, cameras, error, onChange }: ScenarioEditorProps) {
  const errorAt = (place: ScenarioPlace): ReactNode =>
    error?.place === place ? (
      <div className="field-error" role="alert" data-testid={`scenario-error-${place}`}>
        {error.message}
      </div>
    ) : null;
  const invalid = (place: ScenarioPlace) => (error?.place === place ? 'true' : undefined);
  const types = draft.trigger.eventTypes ?? [];
  const schedule = draft.conditions.schedule;
  const setTrigger = (trigger: Partial<Scenario['trigger']>) => onChange({ ...draft, trigger: { ...draft.trigger, ...trigger } });
  const setConditions = (conditions: Partial<Scenario['conditions']>) =>
    onChange({ ...draft, conditions: { ...draft.conditions, ...conditions } });

  return (
    <div className="scenario-editor" data-testid="scenario-editor">
      <fieldset>
        <legend>Сценарий</legend>
        <div className="form-grid">
          <label className="wide">
            Название ({span(kScenarioLimits.name)} символов)
            <input
              value={draft.name}
              aria-invalid={invalid('name')}
              data-testid="scenario-name"
              onChange={(e) => onChange({ ...draft, name: e.target.value })}
            />
          </label>
          <label className="wide">
            Описание (до {kScenarioLimits.description.max} символов)
            <textarea rows={2} value={draft.description} onChange={(e) => onChange({ ...draft, description: e.target.value })} />
          </label>
          <label className="check">
            <input
              type="checkbox"
              checked={draft.enabled}
              data-testid="scenario-enabled"
              onChange={(e) => onChange({ ...draft, enabled: e.target.checked })}
            />
            Включён
          </label>
        </div>
        {errorAt('name')}
        {errorAt('id')}
      </fieldset>

      <fieldset>
        <legend>Камера и объект</legend>
        <div className="form-grid">
          <label className="wide">
            Камера
            <CameraSelect
              value={draft.cameraId}
              cameras={cameras}
              invalid={error?.place === 'camera'}
              testId="scenario-camera"
              onChange={(cameraId) => onChange({ ...draft, cameraId })}
            />
          </label>
          <label>
            Зона (пусто: любая)
            <input value={draft.zone} list="scenario-zones" onChange={(e) => onChange({ ...draft, zone: e.target.value })} />
            <datalist id="scenario-zones">
              {[...new Set(cameras.map((c) => c.zone))].map((zone) => (
                <option key={zone} value={zone} />
              ))}
            </datalist>
          </label>
          <label>
            ID объекта (пусто: любой)
            <input value={draft.objectId} onChange={(e) => onChange({ ...draft, objectId: e.target.value })} />
          </label>
        </div>
        {errorAt('camera')}
      </fieldset>

      <fieldset>
        <legend>События</legend>
        <div className="form-grid">
          <label>
            Режим
            <select
              value={draft.trigger.mode}
              aria-invalid={invalid('trigger')}
              data-testid="scenario-mode"
              onChange={(e) => setTrigger({ mode: e.target.value as Scenario['trigger']['mode'] })}
            >
              {triggerModes.map((m) => (
                <option key={m.value} value={m.value}>
                  {m.label}
                </option>
              ))}
            </select>
          </label>
          <NumberField
            label={`Окно последовательности, с (${span(kScenarioLimits.withinSeconds)})`}
            value={draft.trigger.withinSeconds}
            {...kScenarioLimits.withinSeconds}
            step={1}
            integer
            invalid={error?.place === 'trigger'}
            testId="scenario-within"
            onChange={(withinSeconds) => setTrigger({ withinSeconds })}
          />
        </div>
        {draft.trigger.mode === 'sequence' ? (
          <SequenceTypes types={types} onChange={(eventTypes) => setTrigger({ eventTypes })} />
        ) : (
          <div className="choice-grid" data-testid="scenario-event-types">
            {eventTypes.map((t) => (
              <label key={t.value} className="check">
                <input
                  type="checkbox"
                  checked={types.includes(t.value)}
                  onChange={() => setTrigger({ eventTypes: toggleEventType(types, t.value) })}
                />
                {t.label}
              </label>
            ))}
          </div>
        )}
        {errorAt('trigger')}
        {errorAt('eventTypes')}
      </fieldset>

      <fieldset>
        <legend>Условия</legend>
        <div className="form-grid">
          <NumberField
            label={`Мин. уверенность (${span(kScenarioLimits.minConfidence)})`}
            value={draft.conditions.minConfidence}
            {...kScenarioLimits.minConfidence}
            step={0.01}
            invalid={error?.place === 'thresholds'}
            testId="scenario-confidence"
            onChange={(minConfidence) => setConditions({ minConfidence })}
          />
          <NumberField
            label={`Мин. длительность, с (${span(kScenarioLimits.minDurationSeconds)})`}
            value={draft.conditions.minDurationSeconds}
            {...kScenarioLimits.minDurationSeconds}
            step={1}
            invalid={error?.place === 'thresholds'}
            onChange={(minDurationSeconds) => setConditions({ minDurationSeconds })}
          />
          <NumberField
            label={`Пауза повторов, с (${span(kScenarioLimits.cooldownSeconds)})`}
            value={draft.cooldownSeconds}
            {...kScenarioLimits.cooldownSeconds}
            step={1}
            integer
            invalid={error?.place === 'thresholds'}
            testId="scenario-cooldown"
            onChange={(cooldownSeconds) => onChange({ ...draft, cooldownSeconds })}
          />
        </div>
        {errorAt('thresholds')}
        <PlatesField
          plates={draft.conditions.plateNumbers ?? []}
          invalid={error?.place === 'plates'}
          onChange={(plateNumbers) => setConditions({ plateNumbers })}
        />
        {errorAt('plates')}
      </fieldset>

      <ScheduleFields
        schedule={schedule}
        invalid={error?.place === 'schedule'}
        error={errorAt('schedule')}
        onChange={(next) => setConditions({ schedule: { ...schedule, ...next } })}
      />

      <fieldset>
        <legend>Действия</legend>
        <ActionsTable actions={draft.actions ?? []} onChange={(actions) => onChange({ ...draft, actions })} />
        {errorAt('actions')}
        <label className="check">
          <input type="checkbox" checked={draft.requireReview} onChange={(e) => onChange({ ...draft, requireReview: e.target.checked })} />
          Перед действиями нужна проверка оператором
        </label>
      </fieldset>
    </div>
  );
}
