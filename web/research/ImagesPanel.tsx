// The image manager: every picture of the thesis with its licence state and how often the text
// shows it; a thumbnail dragged into the text becomes a figure.
import { useMemo, useState } from 'react';
import { FolderOpen, Search } from 'lucide-react';
import type { ImageAsset, Project } from '../document/project';
import { openBinaryFile } from '../document/fileAccess';
import { useAppStore } from '../document/store';
import { walkNodes } from '../document/text';
import { useTranslate } from '../i18n';
import { IMAGE_DRAG_TYPE } from '../editor/editorInput';
import { addImageFile } from '../editor/imageFiles';
import { IMAGE_EXTENSIONS } from './images';
import { licenseOf } from './imageLicenses';
import { ImageDetails } from './ImageDetails';
import './images.css';

/** How many figures of the whole text show each image. */
export function imageUseCounts(project: Project): Map<string, number> {
  const counts = new Map<string, number>();
  for (const chapter of project.chapters) {
    walkNodes(chapter.content, (node) => {
      const imageId = node.type === 'figure' ? node.attrs?.imageId : null;
      if (typeof imageId === 'string' && imageId) counts.set(imageId, (counts.get(imageId) ?? 0) + 1);
    });
  }
  return counts;
}

function Thumbnail({ image, uses, selected, onSelect }: { image: ImageAsset; uses: number; selected: boolean; onSelect: () => void }) {
  const t = useTranslate();
  const license = licenseOf(image);
  return (
    // Not a <button>: the engines do not start a drag from a form control.
    <div
      role="button"
      tabIndex={0}
      className={`image-thumb${selected ? ' is-selected' : ''}`}
      aria-pressed={selected}
      aria-label={image.name}
      draggable
      onDragStart={(event) => {
        event.dataTransfer.setData(IMAGE_DRAG_TYPE, image.id);
        event.dataTransfer.effectAllowed = 'copy';
      }}
      onClick={onSelect}
      onKeyDown={(event) => {
        if (event.key !== 'Enter' && event.key !== ' ') return;
        event.preventDefault();
        onSelect();
      }}
    >
      <img src={image.src} alt="" draggable={false} />
      <span className={`license-dot is-${license.level}`} title={t(license.label)} />
      {uses > 0 && <span className="image-uses">{uses}×</span>}
    </div>
  );
}

export function ImagesPanel() {
  const t = useTranslate();
  const project = useAppStore((s) => s.project);
  const images = project?.images ?? [];
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [onlyBad, setOnlyBad] = useState(false);
  const counts = useMemo(() => (project ? imageUseCounts(project) : new Map<string, number>()), [project]);
  const bad = images.filter((image) => licenseOf(image).level === 'bad');
  const shown = onlyBad && bad.length > 0 ? bad : images;
  const selected = images.find((image) => image.id === selectedId) ?? null;

  const fromFile = async () => {
    const file = await openBinaryFile([{ name: t('Immagini'), extensions: [...IMAGE_EXTENSIONS] }]);
    if (!file) return;
    try {
      setSelectedId((await addImageFile(file.name, file.bytes)).id);
    } catch (error) {
      useAppStore.getState().notify((error as Error).message, 'error');
    }
  };

  return (
    <div className="images-panel">
      <div className="images-actions">
        <button type="button" className="button primary" onClick={() => useAppStore.getState().openDialog('imageImport')}>
          <Search size={14} aria-hidden /> {t('Cerca immagini libere')}
        </button>
        <button type="button" className="button" onClick={() => void fromFile()}>
          <FolderOpen size={14} aria-hidden /> {t('Da file')}
        </button>
      </div>
      <p className="small muted">
        {t('Puoi anche incollare o trascinare un’immagine direttamente nel testo. Trascina una miniatura nel testo per inserirla come figura.')}
      </p>
      {bad.length > 0 && (
        <div className="images-filter" role="group">
          <button type="button" aria-pressed={!onlyBad} onClick={() => setOnlyBad(false)}>
            {t('Tutte ({n})', { n: images.length })}
          </button>
          <button type="button" aria-pressed={onlyBad} onClick={() => setOnlyBad(true)}>
            {t('Da verificare ({n})', { n: bad.length })}
          </button>
        </div>
      )}
      {images.length === 0 ? (
        <p className="muted">{t('Nessuna immagine. Cerca tra milioni di immagini con licenza libera o importa le tue.')}</p>
      ) : (
        <div className="image-grid">
          {shown.map((image) => (
            <Thumbnail
              key={image.id}
              image={image}
              uses={counts.get(image.id) ?? 0}
              selected={image.id === selectedId}
              onSelect={() => setSelectedId(image.id === selectedId ? null : image.id)}
            />
          ))}
        </div>
      )}
      {selected && <ImageDetails image={selected} uses={counts.get(selected.id) ?? 0} onRemoved={() => setSelectedId(null)} />}
    </div>
  );
}
