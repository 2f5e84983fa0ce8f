import { useEffect, useReducer } from 'preact/hooks';
import { useServices } from '../services/services';

/**
 * After a crash the drawing that was open is not reopened by itself (it may
 * be what made the page crash); this strip offers it back until the user
 * reopens or discards it. While an update installs, the drawing being handed
 * to the new copy is the one on the canvas: the strip's buttons then do
 * nothing, as no other control does.
 */
export function RescueOffer() {
  const { session, documents, updates } = useServices();
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  useEffect(() => session.onRescuedChange(() => redraw(0)), [session]);
  const record = session.rescuedSession();
  if (record === null) return null;
  const reopen = () => {
    if (updates.isInstallingUpdate()) return;
    void documents.reopenSession(record).then((reopened) => {
      if (reopened) session.forgetRescued();
    });
  };
  const discard = () => {
    if (!updates.isInstallingUpdate()) session.forgetRescued();
  };
  return (
    <div class="rescue" role="alert">
      <span>Quorix crashed last time, so your drawing was not reopened in case it caused the crash.</span>
      <button type="button" class="button primary" onClick={reopen}>
        Reopen Drawing
      </button>
      <button type="button" class="button" onClick={discard}>
        Discard
      </button>
    </div>
  );
}
