import { shownRevisions, useFields, useFieldsAfterPaint } from '../engine/store_hooks';
import { AnalysisSection } from './AnalysisSection';
import { DrawingStyleSection } from './DrawingStyleSection';
import { ArrangeSection, ArrowTextSection, AtomSection, BondSection, BracketSection, OrbitalSection, useEdit } from './InspectorEditors';
import { readInspector } from './inspector_model';

/**
 * The right-hand panel: the analysis of the selection or the drawing, one
 * editor per kind of thing selected, the arrange tools and, with nothing
 * selected, the drawing style. Everything shown comes from the engine's view
 * model, rebuilt when the document, the selection or the theme changes: after
 * the canvas has painted the change, so that a large drawing's analysis never
 * holds the canvas up.
 */
export function Inspector() {
  const store = useFields(['rightOpen']);
  return store.editor.rightOpen() ? <InspectorSections /> : null;
}

const shownFields = ['doc', 'selection', 'theme', 'gesture'] as const;

function InspectorSections() {
  const store = useFieldsAfterPaint(shownFields);
  const edit = useEdit(store);
  const model = readInspector(store);
  // Typed text and open popovers belong to one selection.
  const selectionKey = String(store.revision('selection'));
  return (
    <aside class="panel panel-right" aria-label="Inspector" data-shows={shownRevisions(store, shownFields)}>
      <div class="panel-scroll">
        <AnalysisSection store={store} analysis={model.analysis} />
        {model.atoms && <AtomSection model={model.atoms} edit={edit} selectionKey={selectionKey} />}
        {model.bonds && <BondSection model={model.bonds} edit={edit} />}
        <ArrowTextSection arrows={model.arrows} texts={model.texts} edit={edit} />
        {model.brackets && <BracketSection model={model.brackets} edit={edit} selectionKey={selectionKey} />}
        {model.orbitals && <OrbitalSection model={model.orbitals} edit={edit} />}
        {model.arrange && <ArrangeSection title={model.arrange.title} groups={model.arrange.groups} />}
        {model.style && <DrawingStyleSection style={model.style} edit={edit} />}
      </div>
    </aside>
  );
}
