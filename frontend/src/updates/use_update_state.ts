import { useEffect, useState } from 'preact/hooks';
import type { UpdateClient, UpdateState } from '../services/update_client';

/** The update store's state, re-rendering the caller on every change. */
export function useUpdateState(client: UpdateClient): UpdateState {
  const [state, setState] = useState(client.getState());
  useEffect(() => {
    setState(client.getState());
    return client.subscribe(() => setState(client.getState()));
  }, [client]);
  return state;
}
