// The shell's update commands through the bridge.
import { invokeNative, listenNative } from '../bridge/shell';
import type { Blocker, Handoff, UpdateNative, UpdateOffer, UpdateProgress } from '../services/update_client';

export function nativeUpdates(): UpdateNative {
  return {
    getUpdateInfo: () => invokeNative<{ version: string; blocker: Blocker }>('update_info'),
    checkUpdate: () => invokeNative<UpdateOffer | null>('update_check'),
    async downloadUpdate(onProgress: (progress: UpdateProgress) => void) {
      // Progress is listened to only while the download runs.
      const stop = await listenNative('update-progress', (payload) => {
        const progress = payload as UpdateProgress | null;
        if (progress && typeof progress.received === 'number') onProgress(progress);
      });
      try {
        await invokeNative('update_download');
      } finally {
        stop();
      }
    },
    installUpdate: async (session: string | null) => {
      await invokeNative('update_install', { session });
    },
    takeHandoff: () => invokeNative<Handoff | null>('update_handoff'),
    handoffDone: async () => {
      await invokeNative('update_handoff_done');
    },
    openDownloadPage: async () => {
      await invokeNative('open_download_page');
    },
  };
}
