import type { ScreenProps } from '../app/routes';

export default function Dashboard(_props: ScreenProps) {
  return (
    <section>
      <h1>Обзор</h1>
    </section>
  );
}
