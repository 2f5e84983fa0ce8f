// The small pictures of structures: template tiles, library entries and the
// insert palette's rows. The engine draws them (scene and SVG writer).
import type { ThumbContent } from '../chem/context';
import { joinClasses } from '../ui/join_classes';

const labelFontFamily = "'Helvetica Neue', Helvetica, Arial, sans-serif";

export function StructureThumb({ thumb, maxScale = 1, className }: { thumb: ThumbContent; maxScale?: number; className?: string | undefined }) {
  if (thumb === 'pending') return <div class={joinClasses('thumb thumb-loading', className)} />;
  if (!thumb || !thumb.shown) return <div class={joinClasses('thumb thumb-empty', className)} />;
  return (
    <div class={joinClasses('thumb', className)}>
      <svg
        viewBox={thumb.viewBox}
        font-family={labelFontFamily}
        preserveAspectRatio="xMidYMid meet"
        width="100%"
        height="100%"
        // Never drawn larger than `maxScale` times its size; smaller when its box is.
        style={{ maxWidth: `${thumb.width * maxScale}px`, maxHeight: `${thumb.height * maxScale}px` }}
        dangerouslySetInnerHTML={{ __html: thumb.markup }}
      />
    </div>
  );
}
