import { useMemo } from 'preact/hooks';
import { useCommands } from '../services/commands';
import type { EditorStore } from '../engine/editor_store';
import { FormulaText } from '../ui/FormulaText';
import { Icon } from '../ui/Icon';
import { IconButton } from '../ui/controls';
import { PanelSection } from '../ui/layout';
import type { AnalysisModel } from './inspector_model';
import { useMolecularProperties, type PropertiesState } from './properties';

interface PropertyRows {
  smiles: string | null;
  rows: { term: string; value: string; unit?: string }[];
}

/** A warning or plain notice under the analysis. */
export function Notice({ warn, children }: { warn?: boolean; children: preact.ComponentChildren }) {
  return (
    <div class={warn ? 'notice warn' : 'notice'}>
      {warn && <Icon name="warning" size={15} />}
      <span>{children}</span>
    </div>
  );
}

/** The chemistry in view: formula, masses, composition, SMILES and properties, with their notices. */
export function AnalysisSection({ store, analysis }: { store: EditorStore; analysis: AnalysisModel }) {
  const state = store.editor;
  const properties = analysis.properties;
  const propertiesState = useMolecularProperties(store, properties?.enabled ?? false, properties?.key ?? '', [
    store.revision('doc'),
    store.revision('selection'),
  ]);
  if (analysis.empty || !analysis.formula) {
    return (
      <PanelSection>
        <div class="eyebrow">Document</div>
        <p class="quiet">Draw a structure and its formula, mass and SMILES appear here.</p>
      </PanelSection>
    );
  }
  return (
    <PanelSection>
      <div class="eyebrow analysis-eyebrow">
        {analysis.eyebrow}
        <span>{analysis.heavy}</span>
      </div>
      <div class="hero-formula">
        <FormulaText analysis={analysis.formula} />
      </div>
      <dl class="facts">
        {(analysis.facts ?? []).map((fact) => (
          <FactRow key={fact.term + (fact.each ?? '')} {...fact} />
        ))}
      </dl>
      {(analysis.composition?.length ?? 0) > 0 && (
        <>
          <div class="composition-bar">
            {analysis.composition!.map((entry) => (
              <span key={entry.el} style={{ flexGrow: entry.percent, background: entry.colour }} />
            ))}
          </div>
          <div class="composition-list">
            {analysis.composition!.map((entry) => (
              <span key={entry.el}>
                <b>{entry.el}</b> {entry.text}
              </span>
            ))}
          </div>
        </>
      )}
      {analysis.repeatNotice && <Notice>{analysis.repeatNotice}</Notice>}
      <SmilesAndProperties
        state={propertiesState}
        editor={state}
        multiplied={analysis.multipliedNotice ?? false}
        limitNotice={properties?.limitNotice ?? null}
      />
      {analysis.valenceNotice && <Notice warn>{analysis.valenceNotice}</Notice>}
      {analysis.partialNotice && <Notice>Placeholder labels such as R or X are left out of the formula and masses.</Notice>}
      {analysis.unreadNotice && <Notice warn>{analysis.unreadNotice}</Notice>}
    </PanelSection>
  );
}

function FactRow({ term, value, unit, each }: { term: string; value: string; unit?: string; each?: string }) {
  return (
    <>
      <dt>
        {each !== undefined ? (
          <>
            Each <span class="formula-inline">{each}</span> unit
          </>
        ) : (
          term
        )}
      </dt>
      <dd>
        {value}
        {unit !== undefined && <small> {unit}</small>}
      </dd>
    </>
  );
}

function SmilesAndProperties({
  state,
  editor,
  multiplied,
  limitNotice,
}: {
  state: PropertiesState;
  editor: EditorStore['editor'];
  multiplied: boolean;
  /** Set when the scope is too large for the properties to be asked for. */
  limitNotice: string | null;
}) {
  const commands = useCommands();
  const rows = useMemo<PropertyRows | null>(
    () => (state.status === 'ready' ? (JSON.parse(editor.propertyRowsJson(JSON.stringify(state.value))) as PropertyRows) : null),
    [state, editor],
  );
  const smiles = rows?.smiles ?? null;
  return (
    <>
      <div class="smiles">
        <span class="smiles-label">SMILES</span>
        {smiles !== null ? (
          <code title={smiles}>{smiles}</code>
        ) : (
          <code>{state.status === 'failed' || limitNotice !== null ? '\u2013' : '\u2026'}</code>
        )}
        <IconButton tip={editor.keyText('Copy SMILES  ⌥⌘C')} onClick={() => commands.run('copy.smiles')}>
          <Icon name="copy" size={16} />
        </IconButton>
      </div>
      {limitNotice !== null && <Notice>{limitNotice}</Notice>}
      {state.status === 'failed' && (
        <Notice warn>The SMILES and properties couldn’t be computed for this structure. The next change tries again.</Notice>
      )}
      {multiplied && <Notice>SMILES and the properties below describe the drawing as it stands, with what is in brackets once.</Notice>}
      {rows && rows.rows.length > 0 && (
        <dl class="facts grid">
          {rows.rows.map((row) => (
            <FactRow key={row.term} {...row} />
          ))}
        </dl>
      )}
    </>
  );
}
