// Placeholder until the UI language store lands: texts stay Italian.
export function translate(key: string, params?: Record<string, string | number>): string {
  if (!params) return key;
  return key.replace(/\{(\w+)\}/g, (whole, name: string) => (name in params ? String(params[name]) : whole));
}

export function useTranslate(): typeof translate {
  return translate;
}

export function i18nMark(key: string): string {
  return key;
}
