import type { ScreenProps } from '../app/routes';

export default function Traffic(_props: ScreenProps) {
  return (
    <section>
      <h1>Трафик</h1>
    </section>
  );
}
