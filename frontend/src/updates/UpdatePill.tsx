import { useServices } from '../services/services';
import { useEditorStore } from '../engine/store_hooks';
import { tipAttributes } from '../ui/tooltip';
import { useUpdateState } from './use_update_state';

interface PillView {
  shown: boolean;
  label: string;
  tooltip: string;
}

/** The small button that tells a new version is ready or out; opens the update sheet. */
export function UpdatePill() {
  const { updates } = useServices();
  const engine = useEditorStore().engine;
  const state = useUpdateState(updates);
  const view = JSON.parse(engine.updates.pillView(JSON.stringify(state))) as PillView;
  if (!view.shown) return null;
  return (
    <button type="button" class="update-pill" {...tipAttributes(view.tooltip, 'bottom')} onClick={() => updates.openUpdateSheet()}>
      <span class="update-pill-dot" aria-hidden="true" />
      {view.label}
    </button>
  );
}
