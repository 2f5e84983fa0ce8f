import { useFields } from '../engine/store_hooks';
import { chooseTool, readDock, type DockTool } from './dock_model';
import { joinClasses } from './join_classes';
import { useKeyText } from './key_text';
import { ToolIcon } from './ToolIcon';
import { ToolOptionsBar } from './ToolOptionsBar';

/**
 * The tool dock at the bottom of the free canvas area, with the current
 * tool's options above it, or the placing hint while a structure is placed.
 */
export function ToolDock() {
  const store = useFields(['tool', 'options', 'placing']);
  const keys = useKeyText();
  const dock = readDock(store.editor);
  if (dock.tools.length === 0) return null;
  return (
    <div class="dock-wrap">
      {dock.placing !== null ? (
        <div class="options hint" role="status">
          <span>
            Click to place <b>{dock.placing}</b>
          </span>
          <span class="hint-dim">{keys('⌥ click to keep placing · Esc to cancel')}</span>
        </div>
      ) : (
        // Keyed by tool: a new tool gets a new strip (its entrance plays, its popover starts closed).
        <ToolOptionsBar key={dock.options?.tool ?? ''} options={dock.options} />
      )}
      <nav class="dock" aria-label="Tools">
        {dock.tools.map((entry, i) =>
          'gap' in entry ? (
            <span key={`gap-${i}`} class="dock-gap" />
          ) : (
            <ToolButton key={entry.id} tool={entry} onChoose={() => store.run((editor) => chooseTool(editor, entry.id))} />
          ),
        )}
      </nav>
    </div>
  );
}

function ToolButton({ tool, onChoose }: { tool: DockTool; onChoose: () => void }) {
  return (
    <button
      type="button"
      class={joinClasses('tool', tool.on && 'on')}
      aria-pressed={tool.pressed}
      aria-label={tool.name}
      data-tip={tool.tip}
      onClick={onChoose}
    >
      <ToolIcon picture={tool.picture} textClass="tool-el" />
    </button>
  );
}
