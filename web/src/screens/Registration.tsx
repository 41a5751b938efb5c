import type { ScreenProps } from '../app/routes';

export default function Registration(_props: ScreenProps) {
  return (
    <section>
      <h1>Люди и камеры</h1>
    </section>
  );
}
