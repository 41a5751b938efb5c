import { useEffect, useState } from 'react';
import { chooseTheme, followSystemTheme, storedTheme, type ThemeChoice } from './theme';

const kChoices: { value: ThemeChoice; label: string }[] = [
  { value: 'system', label: 'как в системе' },
  { value: 'light', label: 'светлая' },
  { value: 'dark', label: 'тёмная' },
];

/** The theme switch of the header: the system's theme, or light or dark, remembered. */
export default function ThemeSwitch() {
  const [choice, setChoice] = useState<ThemeChoice>(storedTheme);
  useEffect(() => followSystemTheme(), []);
  return (
    <label className="theme-switch">
      Тема
      <select
        value={choice}
        data-testid="theme-switch"
        onChange={(e) => {
          const next = e.target.value as ThemeChoice;
          setChoice(next);
          chooseTheme(next);
        }}
      >
        {kChoices.map((c) => (
          <option key={c.value} value={c.value}>
            {c.label}
          </option>
        ))}
      </select>
    </label>
  );
}
