// How large a dictionary file may be, and what the user reads when one is larger.
import { translate } from '../../i18n';

/** 80 MiB: a file, or an entry of an archive once inflated. */
export const MAX_DICTIONARY_BYTES = 83_886_080;

export function tooLargeMessage(name: string): string {
  return translate('Il file {name} è troppo grande (massimo 80 MB).', { name });
}
