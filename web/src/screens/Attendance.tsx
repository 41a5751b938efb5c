import type { ScreenProps } from '../app/routes';

export default function Attendance(_props: ScreenProps) {
  return (
    <section>
      <h1>Посещаемость</h1>
    </section>
  );
}
