import type { ScreenProps } from '../app/routes';

export default function Catalog(_props: ScreenProps) {
  return (
    <section>
      <h1>Справочник камер</h1>
    </section>
  );
}
