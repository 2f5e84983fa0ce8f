// What the application root's wiring and views reach besides the store and
// the command runner: the platform layer, the document commands and the
// session autosave, made once when the page starts.
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { PlatformLayer } from '../bridge/platform_layer';
import type { UpdateClient } from './update_client';
import type { DocumentCommands } from './document_commands';
import type { FigureCommands } from './figure_commands';
import type { SessionKeeper } from './session';

export interface AppServices {
  platform: PlatformLayer;
  documents: DocumentCommands;
  session: SessionKeeper;
  updates: UpdateClient;
  figures: FigureCommands;
}

export const ServicesContext = createContext<AppServices | null>(null);

export function useServices(): AppServices {
  const services = useContext(ServicesContext);
  if (!services) throw new Error('The application services are not available here.');
  return services;
}
