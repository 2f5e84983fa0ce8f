/** The logo mark: a hexagon with an inner stroke along its upper right edge and an accent dot on that corner. */
export function AppLogo({ size = 18 }: { size?: number }) {
  return (
    <svg class="logo" width={size} height={size} viewBox="0 0 20 20" fill="none" stroke="currentColor" aria-hidden="true" focusable="false">
      <path d="M10 2.6 L16.4 6.3 V13.7 L10 17.4 L3.6 13.7 V6.3 Z" stroke-width={1.6} stroke-linejoin="round" />
      <path d="M10.36 6.16 L13.14 7.76" stroke-width={1.6} stroke-linecap="round" />
      <circle class="logo-dot" cx={16.4} cy={6.3} r={2.5} stroke="none" />
    </svg>
  );
}
