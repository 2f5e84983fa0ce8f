// The pan key: space held while the focus is not in a text field. Pointer
// presses read the flag at the moment they happen; the cursor shows "grab"
// while it is down.
import { isTextField } from '../ui/text_field';

export interface PanKey {
  readonly held: boolean;
  /** Stops listening. */
  remove(): void;
}

/** Follows the space key on the window; `changed` hears every change of the flag. */
export function trackPanKey(win: Window, changed: (held: boolean) => void): PanKey {
  let held = false;
  const set = (value: boolean) => {
    if (value === held) return;
    held = value;
    changed(value);
  };
  const down = (event: KeyboardEvent) => {
    if (event.code !== 'Space' || event.repeat || isTextField(event.target)) return;
    set(true);
  };
  const up = (event: KeyboardEvent) => {
    if (event.code === 'Space') set(false);
  };
  // A release that happens while the window is in the background never arrives.
  const blur = () => set(false);
  win.addEventListener('keydown', down);
  win.addEventListener('keyup', up);
  win.addEventListener('blur', blur);
  return {
    get held() {
      return held;
    },
    remove() {
      win.removeEventListener('keydown', down);
      win.removeEventListener('keyup', up);
      win.removeEventListener('blur', blur);
    },
  };
}
