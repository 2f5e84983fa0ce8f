import type { DockPicture } from './dock_model';
import { Icon, IconBox } from './Icon';
import { RingIcon } from './RingIcon';

const fillOpacity = { hollow: 0, shaded: 0.35, solid: 1 } as const;

/** An orbital fill choice: a circle left open, shaded or filled. */
export function OrbitalFillIcon({ fill }: { fill: keyof typeof fillOpacity }) {
  return (
    <IconBox size={20}>
      <circle cx={10} cy={10} r={5.5} fill={fill === 'hollow' ? 'none' : 'currentColor'} fill-opacity={fill === 'shaded' ? fillOpacity.shaded : undefined} />
    </IconBox>
  );
}

/**
 * What a dock button or an option shows, as the engine describes it: an
 * icon, a ring, a text (element symbols, orbital kinds, bracket labels), a
 * circled charge sign or an orbital fill. `textClass` sets the text's look
 * (`tool-el` in the dock, `choice-el` in the options bar).
 */
export function ToolIcon({ picture, textClass }: { picture: DockPicture; textClass: string }) {
  if ('icon' in picture) return <Icon name={picture.icon} />;
  if ('ring' in picture) return <RingIcon sides={picture.ring} aromatic={picture.aromatic} />;
  if ('text' in picture) return <span class={textClass}>{picture.text}</span>;
  if ('charge' in picture)
    return (
      <span class="tool-charge">
        <Icon name={picture.charge} size={13} />
      </span>
    );
  return <OrbitalFillIcon fill={picture.fill} />;
}
