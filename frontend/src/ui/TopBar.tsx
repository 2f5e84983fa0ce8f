// The bar across the window's top: panel toggles, the document's name with
// its edited state, the insert palette's button, the zoom menu, the
// appearance switch and the Export button with its popover.
import { useCallback, useState } from 'preact/hooks';
import { useCommands } from '../services/commands';
import { useServices } from '../services/services';
import { useFields } from '../engine/store_hooks';
import { AppLogo } from './AppLogo';
import { IconButton } from './controls';
import { ExportPopover } from './ExportPopover';
import { Icon } from './Icon';
import { joinClasses } from './join_classes';
import { useKeyText } from './key_text';
import { Popover } from './Popover';
import { tipAttributes } from './tooltip';
import { UpdatePill } from '../updates/UpdatePill';

/** Marks the parts of the bar that drag the desktop window. */
const dragRegion = { 'data-drag-region': '' };

export function TopBar() {
  const store = useFields(['fileName', 'doc', 'savedDoc', 'theme', 'leftOpen', 'rightOpen']);
  const commands = useCommands();
  const { platform } = useServices();
  const keys = useKeyText();
  const [exportOpen, setExportOpen] = useState(false);
  const closeExport = useCallback(() => setExportOpen(false), []);
  const editor = store.editor;
  const dark = editor.theme() === 'dark';
  const state = editor.isEdited();
  return (
    <header class="topbar" {...dragRegion}>
      <div class="topbar-side" {...dragRegion}>
        {platform.flags.isMac && platform.flags.isDesktop && <div class="traffic-space" {...dragRegion} />}
        <IconButton
          tip={keys('Layers & library  ⌥⌘1')}
          tipSide="bottom"
          active={editor.leftOpen()}
          onClick={() => commands.run('view.toggleLeft')}
        >
          <Icon name="panelLeft" />
        </IconButton>
        <div class="doc-title" {...dragRegion}>
          <AppLogo />
          <span class="doc-name" {...dragRegion}>
            {editor.fileName()}
          </span>
          {state && (
            <span class="doc-state" {...dragRegion}>
              Edited
            </span>
          )}
        </div>
      </div>
      <div class="topbar-side end" {...dragRegion}>
        <UpdatePill />
        <button type="button" class="palette-button" onClick={() => commands.run('insert.palette')}>
          <Icon name="search" size={15} />
          <span>Insert by name or SMILES</span>
          <span class="kbd">{keys('⌘K')}</span>
        </button>
        <ZoomMenu />
        <IconButton
          tip={keys(dark ? 'Light appearance  ⇧⌘L' : 'Dark appearance  ⇧⌘L')}
          tipSide="bottom"
          onClick={() => store.setTheme(dark ? 'light' : 'dark')}
        >
          <Icon name={dark ? 'sun' : 'moon'} />
        </IconButton>
        <div class="anchor">
          <button type="button" class={joinClasses('button primary', exportOpen && 'on')} onClick={() => setExportOpen(!exportOpen)}>
            Export
          </button>
          <Popover open={exportOpen} onClose={closeExport} className="popover-down popover-export">
            <ExportPopover onDone={closeExport} />
          </Popover>
        </div>
        <IconButton
          tip={keys('Inspector  ⌥⌘2')}
          tipSide="bottom"
          active={editor.rightOpen()}
          onClick={() => commands.run('view.toggleRight')}
        >
          <Icon name="panelRight" />
        </IconButton>
      </div>
    </header>
  );
}

const zoomRows = [
  { title: 'Zoom in', keys: '⌘+', command: 'view.zoomIn' },
  { title: 'Zoom out', keys: '⌘−', command: 'view.zoomOut' },
  null,
  { title: 'Zoom to fit', keys: '⌘1', command: 'view.fit' },
  { title: 'Zoom to selection', keys: '⌘2', command: 'view.fitSelection' },
  { title: '100%', keys: '⌘0', command: 'view.zoom100' },
] as const;

export function ZoomMenu() {
  const store = useFields(['view']);
  const commands = useCommands();
  const keys = useKeyText();
  const [open, setOpen] = useState(false);
  const close = useCallback(() => setOpen(false), []);
  const percent = Math.round(store.editor.view().zoom * 100);
  return (
    <div class="anchor">
      <button type="button" class="zoom-button" {...(open ? {} : tipAttributes('Zoom', 'bottom'))} onClick={() => setOpen(!open)}>
        {percent}%
        <Icon name="chevronDown" size={14} />
      </button>
      <Popover open={open} onClose={close} className="popover-down popover-menu">
        {zoomRows.map((row, index) =>
          row === null ? (
            <hr key={index} />
          ) : (
            <button
              type="button"
              key={row.command}
              class="menu-item"
              onClick={() => {
                commands.run(row.command);
                close();
              }}
            >
              <span>{row.title}</span>
              <span class="menu-keys">{keys(row.keys)}</span>
            </button>
          ),
        )}
      </Popover>
    </div>
  );
}
