// Cropping, turning, mirroring and adjusting a stored image; applied, it replaces the image in
// place, so every figure that shows it changes with it.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { FlipHorizontal, FlipVertical, RotateCcw, RotateCw } from 'lucide-react';
import { useAppStore } from '../document/store';
import { i18nMark, useTranslate } from '../i18n';
import { Modal } from '../ui/Modal';
import {
  applyAdjustments, dragCrop, editedMime, isUnedited, PREVIEW_SIDE, ratioBox, renderEdited, renderTransformed, rotated, sourceSize,
  UNEDITED, WHOLE_IMAGE, type Adjustments, type CropBox, type CropHandle, type EditState,
} from './imageEditing';
import { loadImage } from './images';
import { licenseOf } from './imageLicenses';
import './images.css';

const RATIOS: [string, number | null][] = [[i18nMark('Libero'), null], ['1:1', 1], ['4:3', 4 / 3], ['3:2', 3 / 2], ['16:9', 16 / 9]];
const HANDLES: CropHandle[] = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'];
const SLIDERS: [keyof Omit<Adjustments, 'grayscale'>, string][] = [
  ['brightness', i18nMark('Luminosità')],
  ['contrast', i18nMark('Contrasto')],
  ['saturation', i18nMark('Saturazione')],
];

/** The stored picture, decoded; null while loading and when it cannot be loaded. */
function useLoadedImage(src: string | undefined): HTMLImageElement | null {
  const [loaded, setLoaded] = useState<HTMLImageElement | null>(null);
  useEffect(() => {
    setLoaded(null);
    if (!src) return;
    let current = true;
    loadImage(src).then((image) => current && setLoaded(image), () => {});
    return () => {
      current = false;
    };
  }, [src]);
  return loaded;
}

interface Drag {
  handle: CropHandle;
  startX: number;
  startY: number;
  start: CropBox;
}

export function ImageEditorDialog() {
  const t = useTranslate();
  const closeDialog = useAppStore((s) => s.closeDialog);
  const image = useAppStore((s) => s.project?.images.find((i) => i.id === s.editingImageId) ?? null);
  const loaded = useLoadedImage(image?.src);
  const [state, setState] = useState<EditState>(UNEDITED);
  const [stageSize, setStageSize] = useState({ width: 0, height: 0 });
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const stageRef = useRef<HTMLDivElement>(null);
  const drag = useRef<Drag | null>(null);
  const isSvg = image?.src.startsWith('data:image/svg+xml') ?? false;
  const size = loaded && image ? sourceSize({ width: loaded.naturalWidth, height: loaded.naturalHeight }, image, isSvg) : null;
  const { rotation, flipH, flipV, adjustments } = state;

  useEffect(() => {
    const shown = canvasRef.current;
    if (!loaded || !size || !shown) return;
    try {
      const preview = renderTransformed(loaded, size, { rotation, flipH, flipV }, PREVIEW_SIDE);
      const context = preview.getContext('2d')!;
      const pixels = context.getImageData(0, 0, preview.width, preview.height);
      applyAdjustments(pixels.data, adjustments);
      shown.width = preview.width;
      shown.height = preview.height;
      shown.getContext('2d')?.putImageData(pixels, 0, 0);
      setStageSize({ width: preview.width, height: preview.height });
    } catch {
      // An image the canvas cannot take leaves the stage empty.
    }
    // The size is made anew at each render; its sides are what matters.
  }, [loaded, size?.width, size?.height, rotation, flipH, flipV, adjustments]);

  if (!image) return null;
  const license = licenseOf(image);
  const aspect = stageSize.height > 0 ? stageSize.width / stageSize.height : 1;
  const unedited = isUnedited(state);
  const update = (patch: Partial<EditState>) => setState((s) => ({ ...s, ...patch }));
  const setAdjustment = (patch: Partial<Adjustments>) => setState((s) => ({ ...s, adjustments: { ...s.adjustments, ...patch } }));
  const turn = (by: -90 | 90) => setState((s) => ({ ...s, rotation: rotated(s.rotation, by), crop: WHOLE_IMAGE }));

  const startDrag = (handle: CropHandle) => (event: ReactPointerEvent<HTMLElement>) => {
    event.preventDefault();
    event.stopPropagation();
    stageRef.current?.setPointerCapture(event.pointerId);
    drag.current = { handle, startX: event.clientX, startY: event.clientY, start: state.crop };
  };
  const moveDrag = (event: ReactPointerEvent<HTMLElement>) => {
    const current = drag.current;
    const rect = stageRef.current?.getBoundingClientRect();
    if (!current || !rect || rect.width === 0 || rect.height === 0) return;
    const dx = (event.clientX - current.startX) / rect.width;
    const dy = (event.clientY - current.startY) / rect.height;
    update({ crop: dragCrop(current.start, current.handle, dx, dy, state.ratio, aspect) });
  };

  const apply = () => {
    if (!loaded || !size) return;
    try {
      const edited = renderEdited(loaded, size, state, editedMime(image.src));
      if (!useAppStore.getState().updateImage(image.id, edited)) return;
      useAppStore.getState().notify(t('Immagine modificata: le figure nel testo sono aggiornate'));
      closeDialog();
    } catch (error) {
      useAppStore.getState().notify((error as Error).message, 'error');
    }
  };

  const shortName = t(license.short);
  const { crop } = state;
  return (
    <Modal
      title={`${t('Modifica immagine')} — ${image.name}`}
      onClose={closeDialog}
      wide="xl"
      footer={
        <>
          <button type="button" className="button" disabled={unedited} onClick={() => setState(UNEDITED)}>
            {t('Ripristina')}
          </button>
          <button type="button" className="button" onClick={closeDialog}>
            {t('Annulla')}
          </button>
          <button type="button" className="button primary" disabled={unedited || !loaded || !size} onClick={apply}>
            {t('Applica modifiche')}
          </button>
        </>
      }
    >
      {license.id.includes('nd') && (
        <p className="form-error">{t('La licenza {lic} non consente modifiche: ritagli e regolazioni creerebbero un’opera derivata non permessa.', { lic: shortName })}</p>
      )}
      {license.id.includes('sa') && (
        <p className="small muted">{t('Licenza {lic}: se la modifichi, l’immagine modificata va condivisa con la stessa licenza (la didascalia la riporta già).', { lic: shortName })}</p>
      )}
      <div className="image-editor">
        <div className="editor-stage-area">
          <div className="editor-stage" ref={stageRef} onPointerMove={moveDrag} onPointerUp={() => (drag.current = null)} onPointerCancel={() => (drag.current = null)}>
            <canvas ref={canvasRef} hidden={!loaded} />
            {loaded && (
              <div
                className="crop-box"
                data-testid="crop-box"
                style={{ left: `${crop.x * 100}%`, top: `${crop.y * 100}%`, width: `${crop.w * 100}%`, height: `${crop.h * 100}%` }}
                onPointerDown={startDrag('move')}
              >
                {HANDLES.map((handle) => (
                  <span key={handle} className={`crop-handle is-${handle}`} onPointerDown={startDrag(handle)} />
                ))}
              </div>
            )}
          </div>
        </div>
        <div className="editor-side">
          <h3>{t('Ritaglio')}</h3>
          <div className="editor-buttons">
            {RATIOS.map(([label, ratio]) => (
              <button
                key={label}
                type="button"
                className="button"
                aria-pressed={state.ratio === ratio}
                onClick={() => update(ratio === null ? { ratio: null } : { ratio, crop: ratioBox(ratio, aspect) })}
              >
                {ratio === null ? t(label) : label}
              </button>
            ))}
          </div>
          <h3>{t('Orientamento')}</h3>
          <div className="editor-buttons">
            <button type="button" className="button" onClick={() => turn(-90)}>
              <RotateCcw size={14} aria-hidden /> {t('Ruota a sinistra')}
            </button>
            <button type="button" className="button" onClick={() => turn(90)}>
              <RotateCw size={14} aria-hidden /> {t('Ruota a destra')}
            </button>
            <button type="button" className="button" aria-pressed={flipH} onClick={() => update({ flipH: !flipH })}>
              <FlipHorizontal size={14} aria-hidden /> {t('Specchia orizzontalmente')}
            </button>
            <button type="button" className="button" aria-pressed={flipV} onClick={() => update({ flipV: !flipV })}>
              <FlipVertical size={14} aria-hidden /> {t('Specchia verticalmente')}
            </button>
          </div>
          <h3>{t('Regolazioni')}</h3>
          {SLIDERS.map(([key, label]) => (
            <label key={key} className="editor-slider">
              <span>
                {t(label)} <output>{adjustments[key] > 0 ? `+${adjustments[key]}` : adjustments[key]}</output>
              </span>
              <input
                type="range"
                min={-100}
                max={100}
                value={adjustments[key]}
                onChange={(e) => setAdjustment({ [key]: Number(e.target.value) })}
                onDoubleClick={() => setAdjustment({ [key]: 0 })}
              />
            </label>
          ))}
          <label className="editor-check">
            <input type="checkbox" checked={adjustments.grayscale} onChange={(e) => setAdjustment({ grayscale: e.target.checked })} />
            {t('Bianco e nero (per la stampa)')}
          </label>
        </div>
      </div>
    </Modal>
  );
}
