/** One row of a conflict's comparison, its values already in words. */
export interface ConflictTableRow {
  key: string;
  label: string;
  base: string;
  stored: string;
  draft: string;
  storedChanged: boolean;
  draftChanged: boolean;
}

export interface ConflictTableProps {
  caption: string;
  /** The headings of the version the draft was made from and of the version stored now. */
  baseHeading: string;
  storedHeading: string;
  rows: readonly ConflictTableRow[];
}

/**
 * The three versions of a conflict side by side, one row per field that the
 * stored version or the draft changed, with the changed cells marked in words.
 */
export default function ConflictTable({ caption, baseHeading, storedHeading, rows }: ConflictTableProps) {
  return (
    <div className="table-scroll">
      <table className="grid conflict-fields" data-testid="conflict-fields">
        <caption className="visually-hidden">{caption}</caption>
        <thead>
          <tr>
            <th scope="col">Поле</th>
            <th scope="col">{baseHeading}</th>
            <th scope="col">{storedHeading}</th>
            <th scope="col">В вашем черновике</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.key} data-field={row.key}>
              <th scope="row">{row.label}</th>
              <td>{row.base}</td>
              <td className={row.storedChanged ? 'changed' : undefined}>
                {row.stored}
                {row.storedChanged && <span className="change-mark"> (изменено)</span>}
              </td>
              <td className={row.draftChanged ? 'changed' : undefined}>
                {row.draft}
                {row.draftChanged && <span className="change-mark"> (ваше)</span>}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
