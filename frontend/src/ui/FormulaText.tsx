/** One element of a formula: symbol, count, and isotope when it has one. */
export interface FormulaPart {
  el: string;
  n: number;
  isotope?: number | null;
}

/** A repeat unit of a formula: its parts and charge in parentheses, then its label. */
export interface FormulaRepeat {
  parts: readonly FormulaPart[];
  charge: number;
  label: string;
}

/** What a formula shows of an analysis. */
export interface FormulaRecord {
  parts: readonly FormulaPart[];
  charge: number;
  repeats?: readonly FormulaRepeat[];
}

function Parts({ parts }: { parts: readonly FormulaPart[] }) {
  return (
    <>
      {parts.map((part, i) => (
        <span key={i}>
          {part.isotope ? <sup>{part.isotope}</sup> : null}
          {part.el}
          {part.n > 1 ? <sub>{part.n}</sub> : null}
        </span>
      ))}
    </>
  );
}

function Charge({ charge }: { charge: number }) {
  if (charge === 0) return null;
  const size = Math.abs(charge);
  return (
    <sup>
      {size > 1 ? size : ''}
      {charge > 0 ? '+' : '\u2212'}
    </sup>
  );
}

/** A formula with its counts lowered, isotopes and charges raised, and its repeat units in parentheses. */
export function FormulaText({ analysis }: { analysis: FormulaRecord }) {
  return (
    <span class="formula">
      <Parts parts={analysis.parts} />
      <Charge charge={analysis.charge} />
      {(analysis.repeats ?? []).map((unit, i) => (
        <span key={i} class="formula-unit">
          (<Parts parts={unit.parts} />
          <Charge charge={unit.charge} />)<sub>
            <i>{unit.label}</i>
          </sub>
        </span>
      ))}
    </span>
  );
}
