// The keyboard shortcuts sheet (⌘/ or "?"): display text only, apart from
// the key maps the keyboard acts on.
import { useChemistry } from '../chem/context';
import { useFields } from '../engine/store_hooks';
import { IconButton } from '../ui/controls';
import { useKeyText } from '../ui/key_text';
import { Icon } from '../ui/Icon';

export interface ShortcutGroup {
  title: string;
  rows: readonly (readonly [keys: string, meaning: string])[];
}

// Key texts keep their spacing: two spaces between alternatives, three in
// "L   B"; the minus is U+2212. They are written with the Mac's key glyphs,
// and shown as the keyboard names its keys.
export const shortcutGroups: readonly ShortcutGroup[] = [
  {
    title: 'Tools',
    rows: [
      ['V', 'Select with a marquee'],
      ['L', 'Select with a lasso'],
      ['B', 'Bond'],
      ['1 2 3', 'Single, double, triple bond'],
      ['C', 'Chain'],
      ['R', 'Ring'],
      ['A', 'Element'],
      ['+  −', 'Charge'],
      ['E', 'Eraser'],
      ['W', 'Arrow'],
      ['M', 'Mechanism (curved) arrow'],
      ['⇧O', 'Orbital'],
      ['[  (  {', 'Brackets (click two bonds for a repeat unit)'],
      ['T', 'Text and atom labels'],
      ['H or Space', 'Pan'],
    ],
  },
  {
    title: 'While pointing at an atom',
    rows: [
      ['C N O S P F I H', 'Change the element'],
      ['L   B', 'Chlorine, bromine'],
      ['⇧S  ⇧B', 'Silicon, boron'],
      ['1 2 3', 'Grow a bond'],
      ['+  −', 'Change the charge'],
      ['↵', 'Type a label (OMe, Ph, R1…)'],
    ],
  },
  {
    title: 'Editing',
    rows: [
      ['⌘K', 'Insert from name or SMILES'],
      ['⌘Z  ⇧⌘Z', 'Undo, redo'],
      ['⌘D', 'Duplicate'],
      ['⌫', 'Delete'],
      ['⇧⌘K', 'Clean up structure'],
      ['⇧⌘B', 'Enclose in brackets'],
      ['⌥A  ⌥H  ⌥D', 'Align left, centre, right'],
      ['⌥W  ⌥V  ⌥S', 'Align top, middle, bottom'],
      ['⌃⌥H  ⌃⌥V', 'Distribute across, down'],
      ['⇧⌘H  ⇧⌘J', 'Flip horizontal, vertical'],
      ['⌘[  ⌘]', 'Rotate 30°'],
      ['Arrows', 'Nudge (⇧ for 10×)'],
      ['⌥ drag', 'Draw at any angle and length'],
      ['⌥ drag on canvas', 'Swap marquee and lasso'],
      ['⇧ drag', 'Curve a mechanism arrow the other way'],
    ],
  },
  {
    title: 'View',
    rows: [
      ['Pinch or ⌘ scroll', 'Zoom'],
      ['⌘1', 'Zoom to fit'],
      ['⌘2', 'Zoom to selection'],
      ['⌘0', '100%'],
      ['⌘.', 'Hide the interface'],
      ['⇧⌘L', 'Light / dark'],
    ],
  },
];

/** Shown while the store says so. */
export function ShortcutsSheet() {
  useFields(['shortcutsOpen']);
  const chemistry = useChemistry();
  const keyText = useKeyText();
  if (!chemistry?.structures.shortcutsOpen()) return null;
  const close = () => chemistry.run((s) => s.setShortcutsOpen(false));
  return (
    <div class="sheet-backdrop" onPointerDown={close}>
      <div class="sheet" role="dialog" aria-label="Keyboard shortcuts" onPointerDown={(event) => event.stopPropagation()}>
        <header class="sheet-header">
          <h2>
            Keyboard <em>shortcuts</em>
          </h2>
          <IconButton tip="Close" onClick={close}>
            <Icon name="close" />
          </IconButton>
        </header>
        <div class="sheet-columns">
          {shortcutGroups.map((group) => (
            <section key={group.title}>
              <h3>{group.title}</h3>
              <dl>
                {group.rows.map(([keys, meaning]) => {
                  // A row whose every key stays with the browser is no shortcut here.
                  const shown = keyText(keys);
                  return shown === ''
                    ? null
                    : [<dt key={`k${keys}${meaning}`}>{shown}</dt>, <dd key={`m${keys}${meaning}`}>{keyText(meaning)}</dd>];
                })}
              </dl>
            </section>
          ))}
        </div>
      </div>
    </div>
  );
}
