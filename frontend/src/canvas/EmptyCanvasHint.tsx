import { useFields } from '../engine/store_hooks';
import { useKeyText } from '../ui/key_text';

/** The welcome hint over an empty drawing. */
export function EmptyCanvasHint() {
  const store = useFields(['doc', 'ghost', 'editing', 'gesture']);
  const keys = useKeyText();
  if (!store.editor.showEmptyHint()) return null;
  return (
    <div class="empty">
      <div class="empty-title">
        Start with a <em>bond.</em>
      </div>
      <div class="empty-sub">Click anywhere to draw, or let Quorix draw it for you.</div>
      <div class="empty-keys">
        <span>
          <kbd class="kbd">B</kbd> Bond
        </span>
        <span>
          <kbd class="kbd">R</kbd> Ring
        </span>
        <span>
          <kbd class="kbd">C</kbd> Chain
        </span>
        <span>
          <kbd class="kbd">{keys('⌘')}</kbd>
          <kbd class="kbd">K</kbd> Name or SMILES
        </span>
      </div>
    </div>
  );
}
