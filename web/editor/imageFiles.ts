// New pictures entering the image manager: picked, pasted, dropped, or carried by imported or
// pasted content. Each is prepared (downscaled, author read from the file) and added with an
// unknown licence, for the student to record in the manager.
import type { ImageAsset } from '../document/project';
import { useAppStore } from '../document/store';
import { translate } from '../i18n';
import { imageMimeType, imageNameOf, prepareImage, TooLargeImageError } from '../research/images';

/**
 * Adds one picture; `sourceUrl` is where it was downloaded from. Fails with "Immagine non
 * leggibile" for bytes that are not a picture, and when the thesis refuses the image (frozen).
 */
export async function addImageFile(fileName: string, bytes: Uint8Array, mime?: string, sourceUrl = ''): Promise<ImageAsset> {
  const type = mime || imageMimeType(fileName);
  const { src, width, height, author } = await prepareImage(bytes, type);
  const image = useAppStore.getState().addImage({
    name: imageNameOf(fileName),
    src,
    width,
    height,
    license: 'unknown',
    author,
    sourceUrl,
    licenseUrl: '',
    licenseVerified: false,
  });
  if (!image) throw new Error(translate('La tesi è congelata per la tipografia: per modificarla serve il codice di sblocco.'));
  return image;
}

/**
 * Adds the image files among `files`, each on its own: one that cannot be read is left out
 * silently, one too large to decode with its size said, and the others still arrive. Says how
 * many were added, with a reminder of the licence.
 */
export async function addImageFiles(files: File[]): Promise<ImageAsset[]> {
  const added: ImageAsset[] = [];
  for (const file of files.filter((f) => f.type.startsWith('image/'))) {
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      added.push(await addImageFile(file.name || translate('Immagine incollata'), bytes, file.type));
    } catch (error) {
      // Left out: the file is not a picture, or the thesis refused it (and said so).
      if (error instanceof TooLargeImageError) useAppStore.getState().notify(error.message, 'error');
    }
  }
  if (added.length === 1) useAppStore.getState().notify(translate('Immagine aggiunta. Indica la licenza nel gestore immagini.'), 'warn');
  else if (added.length > 1) {
    useAppStore.getState().notify(translate('{n} immagini aggiunte. Indica la licenza nel gestore immagini.', { n: added.length }), 'warn');
  }
  return added;
}
