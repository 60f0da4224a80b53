// The part of a language tag before the first "-", in lower case ("pt-BR" → "pt").
export function baseLanguage(tag: string): string {
  return tag.split('-')[0].toLowerCase();
}
