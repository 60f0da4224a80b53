// A picture that came inside an imported document, added to the image manager as it is.
import { bytesToBase64 } from '../../document/base64';
import type { ImageAsset } from '../../document/project';
import { useAppStore } from '../../document/store';

async function naturalSize(src: string): Promise<{ width: number; height: number }> {
  const image = new Image();
  image.src = src;
  await image.decode();
  return { width: image.naturalWidth, height: image.naturalHeight };
}

/** Fails when the bytes are not a picture the page can decode; `sourceUrl` is where it was downloaded from. */
export async function addImportedImage(name: string, bytes: Uint8Array, mime: string, sourceUrl = ''): Promise<ImageAsset> {
  const src = `data:${mime};base64,${bytesToBase64(bytes)}`;
  const { width, height } = await naturalSize(src);
  const image = useAppStore.getState().addImage({
    name,
    src,
    width,
    height,
    license: 'unknown',
    author: '',
    sourceUrl,
    licenseUrl: '',
    licenseVerified: false,
  });
  if (!image) throw new Error('image refused by the store');
  return image;
}
