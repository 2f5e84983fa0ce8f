import { CanvasView } from '../canvas/CanvasView';
import { Inspector } from '../panels/Inspector';
import { LeftPanel } from '../panels/LeftPanel';
import { useFields, useStoreEffect } from '../engine/store_hooks';
import { Toast } from '../ui/Toast';
import { ToolDock } from '../ui/ToolDock';
import { TopBar } from '../ui/TopBar';
import { RescueOffer } from '../ui/RescueOffer';
import { UpdateSheet } from '../updates/UpdateSheet';
import { useChemistryWiring } from '../chem/wiring';
import { PaletteHost } from '../palette/InsertPalette';
import { ShortcutsSheet } from '../palette/ShortcutsSheet';
import { useServices } from '../services/services';
import { useAppWiring } from './wiring';

/** The application root: every region of the window, in stacking order. */
export function App() {
  const store = useFields(['leftOpen', 'rightOpen']);
  const { platform } = useServices();
  useAppWiring();
  useChemistryWiring();
  useStoreEffect(['theme'], ({ editor }) => {
    const theme = editor.theme() === 'light' ? 'light' : 'dark';
    document.documentElement.dataset['theme'] = theme;
    platform.setWindowTheme(theme);
  });
  useStoreEffect(['fileName', 'doc', 'savedDoc'], ({ editor }) => {
    platform.setWindowTitle(editor.windowTitle());
  });
  const insets = store.editor.panelInsets();
  return (
    <div class="app" style={{ '--inset-left': `${insets.left}px`, '--inset-right': `${insets.right}px` }}>
      <CanvasView />
      <LeftPanel />
      <Inspector />
      <TopBar />
      <ToolDock />
      <Toast />
      <RescueOffer />
      <PaletteHost />
      <ShortcutsSheet />
      {/* Last: on the same layer as the palette and the shortcuts sheet, the update sheet lies above them. */}
      <UpdateSheet />
    </div>
  );
}
