import type { ScreenProps } from '../app/routes';

export default function Audit(_props: ScreenProps) {
  return (
    <section>
      <h1>Журнал аудита</h1>
    </section>
  );
}
