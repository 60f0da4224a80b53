// A colour picker in hue, saturation and value: a field for saturation and brightness, a hue bar,
// number and hex fields, paper swatches and the colours chosen lately. It reports every change
// as "#" and six upper-case hex digits.
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { useTranslate } from '../../i18n';
import {
  WHITE,
  hexToRgb,
  hsvToRgb,
  isHexColor,
  recentPaperColors,
  rememberPaperColor,
  rgbToHex,
  rgbToHsv,
  type Hsv,
  type Rgb,
} from '../paper';

interface ColorPickerProps {
  value: string;
  onChange: (color: string) => void;
  presets: readonly { name: string; color: string }[];
  disabled?: boolean;
}

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));
const normalized = (color: string) => (isHexColor(color) ? rgbToHex(hexToRgb(color)) : WHITE);
const hexOf = (hsv: Hsv) => rgbToHex(hsvToRgb(hsv));
/** A typed number; what is not a number reads as 0. */
const typed = (text: string) => Number(text) || 0;

/** Where the pointer stands inside the element, as shares 0-1 of its width and height. */
function pointerShares(event: PointerEvent<HTMLElement>): { x: number; y: number } {
  const box = event.currentTarget.getBoundingClientRect();
  return {
    x: box.width ? clamp((event.clientX - box.left) / box.width, 0, 1) : 0,
    y: box.height ? clamp((event.clientY - box.top) / box.height, 0, 1) : 0,
  };
}

export function ColorPicker({ value, onChange, presets, disabled = false }: ColorPickerProps) {
  const t = useTranslate();
  const [start] = useState(() => normalized(value));
  const [hsv, setHsvState] = useState<Hsv>(() => rgbToHsv(hexToRgb(start)));
  const [hexDraft, setHexDraft] = useState<string | null>(null);
  const [recent, setRecent] = useState(recentPaperColors);
  // The latest colour for handlers that run before the next render (pointer release, blur).
  const current = useRef(hsv);
  const reported = useRef(start);
  const hex = hexOf(hsv);

  useEffect(() => {
    if (!isHexColor(value)) return;
    const outside = normalized(value);
    if (outside === reported.current) return;
    reported.current = outside;
    current.current = rgbToHsv(hexToRgb(outside));
    setHsvState(current.current);
  }, [value]);

  const apply = (next: Hsv) => {
    current.current = next;
    setHsvState(next);
    const color = hexOf(next);
    reported.current = color;
    onChange(color);
  };
  const applyColor = (color: string) => apply(rgbToHsv(hexToRgb(color)));
  const record = () => setRecent(rememberPaperColor(hexOf(current.current)));

  type Move = (hsv: Hsv, by: number) => Hsv;
  /** A slider driven by the pointer (dragging captures it) and by the arrow keys (by 10 with Shift). */
  const slider = (label: string, fromPointer: (shares: { x: number; y: number }) => Hsv, keys: Record<string, Move>) => ({
    role: 'slider',
    tabIndex: disabled ? -1 : 0,
    'aria-label': label,
    'aria-disabled': disabled,
    onPointerDown: (event: PointerEvent<HTMLElement>) => {
      if (disabled) return;
      event.currentTarget.setPointerCapture?.(event.pointerId);
      apply(fromPointer(pointerShares(event)));
    },
    onPointerMove: (event: PointerEvent<HTMLElement>) => {
      if (event.currentTarget.hasPointerCapture?.(event.pointerId)) apply(fromPointer(pointerShares(event)));
    },
    onPointerUp: () => !disabled && record(),
    onKeyDown: (event: KeyboardEvent) => {
      const move = keys[event.key];
      if (!move || disabled) return;
      event.preventDefault();
      apply(move(current.current, event.shiftKey ? 10 : 1));
    },
    onKeyUp: (event: KeyboardEvent) => event.key in keys && !disabled && record(),
  });

  const rgb = hsvToRgb(hsv);
  const setChannel = (channel: keyof Rgb, text: string) =>
    apply(rgbToHsv({ ...hsvToRgb(current.current), [channel]: clamp(typed(text), 0, 255) }));
  const numberField = (letter: string, name: string, shown: number, max: number, unit: string, onValue: (text: string) => void) => (
    <label className="color-number" title={name}>
      <span aria-hidden>{letter}</span>
      <input
        type="number"
        aria-label={name}
        min={0}
        max={max}
        value={Math.round(shown)}
        disabled={disabled}
        onChange={(event) => onValue(event.target.value)}
        onBlur={record}
      />
      <span>{unit}</span>
    </label>
  );

  const swatch = (color: string, name: string, remember: boolean) => (
    <button
      key={color}
      type="button"
      className="color-swatch"
      style={{ background: color }}
      title={name}
      aria-label={name}
      aria-pressed={color === hex}
      disabled={disabled}
      onClick={() => {
        applyColor(color);
        if (remember) record();
      }}
    />
  );

  return (
    <div className="color-picker">
      <div className="color-picker-main">
        <div
          className="color-field"
          aria-valuetext={t('saturazione {s}%, luminosità {v}%', { s: Math.round(hsv.s), v: Math.round(hsv.v) })}
          style={{ background: `linear-gradient(to top, #000, transparent), linear-gradient(to right, #fff, ${hexOf({ h: hsv.h, s: 100, v: 100 })})` }}
          {...slider(t('Saturazione e luminosità'), ({ x, y }) => ({ ...current.current, s: x * 100, v: (1 - y) * 100 }), {
            ArrowRight: (c, by) => ({ ...c, s: clamp(c.s + by, 0, 100) }),
            ArrowLeft: (c, by) => ({ ...c, s: clamp(c.s - by, 0, 100) }),
            ArrowUp: (c, by) => ({ ...c, v: clamp(c.v + by, 0, 100) }),
            ArrowDown: (c, by) => ({ ...c, v: clamp(c.v - by, 0, 100) }),
          })}
        >
          <span
            className="color-field-cursor"
            style={{ left: `${hsv.s}%`, top: `${100 - hsv.v}%`, borderColor: hsv.v > 60 && hsv.s < 50 ? '#222' : '#fff' }}
          />
        </div>
        <div
          className="color-hue"
          aria-orientation="vertical"
          aria-valuemin={0}
          aria-valuemax={360}
          aria-valuenow={Math.round(hsv.h)}
          {...slider(t('Tinta'), ({ y }) => ({ ...current.current, h: clamp((1 - y) * 360, 0, 359.9) }), {
            ArrowUp: (c, by) => ({ ...c, h: clamp(c.h + by, 0, 359.9) }),
            ArrowDown: (c, by) => ({ ...c, h: clamp(c.h - by, 0, 359.9) }),
          })}
        >
          <span className="color-hue-cursor" style={{ top: `${100 - (hsv.h / 360) * 100}%` }} />
        </div>
        <div className="color-side">
          <div className="color-compare" title={t('In alto il nuovo colore, in basso quello di partenza: clic per tornare a quello di partenza')}>
            <div className="color-compare-new" style={{ background: hex }}>
              <span className="color-compare-label">{t('nuovo')}</span>
            </div>
            <button
              type="button"
              className="color-compare-start"
              style={{ background: start }}
              disabled={disabled}
              onClick={() => {
                applyColor(start);
                record();
              }}
            >
              <span className="color-compare-label">{t('attuale')}</span>
            </button>
          </div>
          <div className="color-numbers">
            {numberField('H', t('Tinta'), hsv.h, 360, '°', (text) => apply({ ...current.current, h: Math.min(clamp(typed(text), 0, 360), 359.9) }))}
            {numberField('S', t('Saturazione'), hsv.s, 100, '%', (text) => apply({ ...current.current, s: clamp(typed(text), 0, 100) }))}
            {numberField('B', t('Luminosità'), hsv.v, 100, '%', (text) => apply({ ...current.current, v: clamp(typed(text), 0, 100) }))}
            {numberField('R', t('Rosso'), rgb.r, 255, '', (text) => setChannel('r', text))}
            {numberField('G', t('Verde'), rgb.g, 255, '', (text) => setChannel('g', text))}
            {numberField('B', t('Blu'), rgb.b, 255, '', (text) => setChannel('b', text))}
          </div>
          <label className="color-hex">
            <span>#</span>
            <input
              type="text"
              aria-label={t('Codice esadecimale')}
              maxLength={6}
              spellCheck={false}
              disabled={disabled}
              value={hexDraft ?? hex.slice(1)}
              onChange={(event) => {
                const digits = event.target.value.replace(/[^0-9a-f]/gi, '').toUpperCase().slice(0, 6);
                setHexDraft(digits);
                if (digits.length === 6) applyColor(`#${digits}`);
              }}
              onBlur={() => {
                setHexDraft(null);
                record();
              }}
            />
          </label>
        </div>
      </div>
      <div className="color-swatches">
        <span className="color-swatches-label">{t('Carte')}</span>
        {presets.map((preset) => swatch(preset.color, t(preset.name), true))}
      </div>
      {recent.length > 0 && (
        <div className="color-swatches">
          <span className="color-swatches-label">{t('Recenti')}</span>
          {recent.map((color) => swatch(color, color, false))}
        </div>
      )}
    </div>
  );
}
