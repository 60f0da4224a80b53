// The detail card of the selected image: its name, licence, author and source, each stored as
// soon as it changes, and what can be done with it.
import type { ImageAsset } from '../document/project';
import { openExternal } from '../document/fileAccess';
import { isSafeWebUrl } from '../document/safeUrl';
import { useAppStore } from '../document/store';
import { useTranslate } from '../i18n';
import { getActiveEditor } from '../editor/activeEditor';
import { deedUrl, IMAGE_LICENSES, LICENSE_IDS, licenseOf } from './imageLicenses';

export function insertImageFigure(image: Pick<ImageAsset, 'id' | 'name'>): void {
  const editor = getActiveEditor();
  if (!editor || !editor.isEditable) return;
  editor.chain().focus().insertFigure({ imageId: image.id, caption: image.name }).run();
}

export interface ImageDetailsProps {
  image: ImageAsset;
  uses: number;
  onRemoved: () => void;
}

export function ImageDetails({ image, uses, onRemoved }: ImageDetailsProps) {
  const t = useTranslate();
  const { updateImage, removeImage, openDialog } = useAppStore.getState();
  const license = licenseOf(image);
  const update = (patch: Partial<ImageAsset>) => updateImage(image.id, patch);
  const heading = image.licenseVerified
    ? t('Licenza verificata alla fonte')
    : license.level === 'bad'
      ? t('Licenza da verificare')
      : t('Licenza dichiarata da te');

  const remove = () => {
    const question = uses > 0
      ? t('L’immagine è usata {n} volte nel testo: le figure resteranno vuote. Eliminarla?', { n: uses })
      : t('Eliminare l’immagine dal gestore?');
    if (!window.confirm(question)) return;
    removeImage(image.id);
    if (!useAppStore.getState().project?.images.some((i) => i.id === image.id)) onRemoved();
  };

  return (
    <section className="image-details" aria-label={image.name}>
      <input aria-label={t('Nome')} value={image.name} onChange={(e) => update({ name: e.target.value })} />
      <div className="small muted">
        {image.width} × {image.height} px · {uses > 0 ? t('usata {n}×', { n: uses }) : t('non ancora usata')}
      </div>
      <div className={`license-box is-${license.level}`}>
        <strong>{heading}</strong>
        <select
          aria-label={t('Licenza')}
          value={license.id}
          disabled={image.licenseVerified}
          onChange={(e) => update({ license: e.target.value, licenseVerified: false, licenseUrl: deedUrl(e.target.value) })}
        >
          {LICENSE_IDS.map((id) => (
            <option key={id} value={id}>
              {t(IMAGE_LICENSES[id].label)}
            </option>
          ))}
        </select>
        <p className="small">{t(license.hint)}</p>
        {image.licenseVerified && (
          <button type="button" className="link-button small" onClick={() => update({ licenseVerified: false })}>
            {t('Modifica manualmente')}
          </button>
        )}
      </div>
      {license.needsAttribution && (
        <input value={image.author} placeholder={t('Autore (per l’attribuzione)')} aria-label={t('Autore (per l’attribuzione)')} onChange={(e) => update({ author: e.target.value })} />
      )}
      <input type="url" value={image.sourceUrl} placeholder={t('Fonte (URL)')} aria-label={t('Fonte (URL)')} onChange={(e) => update({ sourceUrl: e.target.value })} />
      <div className="image-details-actions">
        <button type="button" className="button primary" onClick={() => insertImageFigure(image)}>
          {t('Inserisci')}
        </button>
        <button type="button" className="button" onClick={() => openDialog('imageEdit', { imageId: image.id })}>
          {t('Modifica')}
        </button>
        {isSafeWebUrl(image.sourceUrl) && (
          <button type="button" className="button" onClick={() => void openExternal(image.sourceUrl)}>
            {t('Apri la fonte')}
          </button>
        )}
        <button type="button" className="button danger" onClick={remove}>
          {t('Elimina')}
        </button>
      </div>
    </section>
  );
}
