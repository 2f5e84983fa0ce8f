import { useFields } from '../engine/store_hooks';
import { Icon } from './Icon';
import { joinClasses } from './join_classes';

/** The store's current notice; each notice is a new element, so a replacement plays its entrance again. */
export function Toast() {
  const store = useFields(['toast']);
  const toast = store.editor.toast();
  if (!toast.shown) return null;
  return (
    <div key={toast.id} class={joinClasses('toast', toast.tone)} role="status">
      {toast.tone === 'error' && <Icon name="warning" size={16} />}
      {toast.text}
    </div>
  );
}
