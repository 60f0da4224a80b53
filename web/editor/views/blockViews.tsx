// In-editor views of the block own nodes: figure and attached PDF page.
import { NodeViewWrapper, type ReactNodeViewProps } from '@tiptap/react';
import { ImageOff, Pencil, Trash2 } from 'lucide-react';
import { useAppStore } from '../../document/store';
import { useTranslate } from '../../i18n';
import { imageCredit, licenseOf } from '../../research/imageLicenses';
import { attachedPageCaption } from '../../document/attachedPage';
import { isInlineImageSrc, isSafeWebUrl } from '../../document/safeUrl';
import { shownLanguage } from '../../document/translations';

export const attr = (props: ReactNodeViewProps, name: string) => {
  const value = props.node.attrs[name];
  return typeof value === 'string' ? value : '';
};

export function FigureView(props: ReactNodeViewProps) {
  const t = useTranslate();
  const imageId = attr(props, 'imageId');
  const id = attr(props, 'id');
  const image = useAppStore((s) => (imageId ? s.project?.images.find((img) => img.id === imageId) : undefined));
  const label = useAppStore((s) => s.outline.targets[id]?.label);
  const editable = props.editor.isEditable;
  const width = Number(props.node.attrs.width) || 80;
  const nodeSrc = attr(props, 'src');
  const src = image?.src ?? (imageId ? '' : nodeSrc);
  const license = licenseOf(image);
  const credit = image ? imageCredit(image) : '';
  return (
    <NodeViewWrapper className={`figure-view${props.selected ? ' is-selected' : ''}`} data-id={id || undefined}>
      <div className="figure-image" data-drag-handle draggable style={{ width: `${width}%` }}>
        {isInlineImageSrc(src) ? (
          <img src={src} alt={attr(props, 'caption')} draggable={false} />
        ) : isSafeWebUrl(src) ? (
          // Never fetched on display: the address alone, for the reader to see where it was.
          <div className="figure-missing" title={src}>
            <ImageOff size={20} aria-hidden />
            {t('Immagine esterna non scaricata')}
            <span className="figure-missing-address">{src}</span>
          </div>
        ) : (
          <div className="figure-missing">
            <ImageOff size={20} aria-hidden />
            {t('Immagine non trovata nel gestore immagini')}
          </div>
        )}
      </div>
      <div className="figure-caption">
        <span className="figure-label">{label ?? 'Fig.'} — </span>
        <input
          className="figure-caption-input"
          value={attr(props, 'caption')}
          placeholder={t('Didascalia…')}
          readOnly={!editable}
          onChange={(event) => props.updateAttributes({ caption: event.target.value })}
        />
        {credit && <span className="figure-credit"> ({credit})</span>}
      </div>
      <div className="figure-tools" contentEditable={false}>
        <span className={`license-badge is-${license.level}`} title={t(license.hint)}>
          {t(license.short)}
        </span>
        {editable && (
          <label title={t('Larghezza')}>
            <input
              type="range"
              min={25}
              max={100}
              step={5}
              value={width}
              onChange={(event) => props.updateAttributes({ width: Number(event.target.value) })}
            />
            <span>{width}%</span>
          </label>
        )}
        {editable && image && (
          <button type="button" className="icon-button" onClick={() => useAppStore.getState().openDialog('imageEdit', { imageId: image.id })}>
            <Pencil size={14} aria-hidden /> {t('Modifica immagine')}
          </button>
        )}
        {editable && (
          <button type="button" className="icon-button" onClick={() => props.deleteNode()}>
            <Trash2 size={14} aria-hidden /> {t('Rimuovi dal testo')}
          </button>
        )}
      </div>
    </NodeViewWrapper>
  );
}

export function PdfPageView(props: ReactNodeViewProps) {
  const t = useTranslate();
  const attachmentId = attr(props, 'attachmentId');
  const page = Number(props.node.attrs.page) || 1;
  const attachment = useAppStore((s) => s.project?.attachments.find((a) => a.id === attachmentId));
  const lang = useAppStore((s) => shownLanguage(s.project, s.viewLang) ?? s.project?.meta.languages.primary ?? 'it');
  const image = attachment?.pageImages[page - 1] ?? null;
  return (
    <NodeViewWrapper className={`pdf-page-view${props.selected ? ' is-selected' : ''}`} data-id={attr(props, 'id') || undefined}>
      <div className="pdf-page-header" contentEditable={false}>
        <span>{t('Pagina PDF allegata, non modificabile')}</span>
        {props.editor.isEditable && (
          <button type="button" className="icon-button" onClick={() => props.deleteNode()}>
            <Trash2 size={14} aria-hidden /> {t('Togli questa pagina dalla tesi')}
          </button>
        )}
      </div>
      <div className="pdf-page-image" data-drag-handle>
        {image && isInlineImageSrc(image.src) ? (
          <img
            src={image.src}
            alt={`${attachment?.name ?? ''} — ${page}`}
            style={{ aspectRatio: `${image.w} / ${image.h}` }}
            draggable={false}
          />
        ) : (
          <div className="pdf-page-missing">{t('Pagina non disponibile')}</div>
        )}
      </div>
      <div className="pdf-page-caption">{attachedPageCaption(lang, attachment, page)}</div>
    </NodeViewWrapper>
  );
}
