/** Joins the class names that are not empty or false with single spaces. */
export function joinClasses(...names: readonly (string | false | null | undefined)[]): string {
  return names.filter((name): name is string => !!name).join(' ');
}
