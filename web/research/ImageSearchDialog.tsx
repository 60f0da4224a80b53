// Searching Openverse for Creative Commons and public-domain images, and adding one to the
// thesis with its licence, author and source filled in.
import { useEffect, useRef, useState } from 'react';
import { Loader2 } from 'lucide-react';
import { useAppStore } from '../document/store';
import { useTranslate, translate } from '../i18n';
import { fetchJson, fetchUrl } from '../language/http';
import { Modal } from '../ui/Modal';
import { fitImage } from './images';
import { licenseOf, normalizeLicense } from './imageLicenses';
import { downloadResult, hasMoreResults, imageFromResult, readSearchAnswer, searchUrl, type PlannedUse, type SearchResult } from './imageSearch';
import { insertImageFigure } from './ImageDetails';
import './images.css';

type Status = 'idle' | 'loading' | 'done' | 'error';

/**
 * The thumbnail as a blob: URL once the card is in view. The page may show pictures only from
 * its own origin, so the thumbnail comes through the same road as every other request.
 */
function useThumbnail(url: string): [React.RefObject<HTMLDivElement | null>, string] {
  const ref = useRef<HTMLDivElement>(null);
  const [src, setSrc] = useState('');
  useEffect(() => {
    const element = ref.current;
    if (!url || !element) return;
    let objectUrl = '';
    let cancelled = false;
    const observer = new IntersectionObserver((entries) => {
      if (!entries.some((entry) => entry.isIntersecting)) return;
      observer.disconnect();
      fetchUrl(url).then(
        ({ contentType, bytes }) => {
          if (cancelled || !contentType.startsWith('image/')) return;
          objectUrl = URL.createObjectURL(new Blob([bytes], { type: contentType }));
          setSrc(objectUrl);
        },
        () => {},
      );
    });
    observer.observe(element);
    return () => {
      cancelled = true;
      observer.disconnect();
      if (objectUrl) URL.revokeObjectURL(objectUrl);
    };
  }, [url]);
  return [ref, src];
}

interface CardProps {
  result: SearchResult;
  busy: boolean;
  disabled: boolean;
  onImport: (insert: boolean) => void;
}

function ResultCard({ result, busy, disabled, onImport }: CardProps) {
  const t = useTranslate();
  const [ref, thumbnail] = useThumbnail(result.thumbnail || result.url);
  const license = licenseOf({ license: normalizeLicense(result.license) });
  return (
    <div className="search-card" ref={ref}>
      <div className="search-thumb">{thumbnail && <img src={thumbnail} alt="" />}</div>
      <div className="search-title">{result.title || t('Senza titolo')}</div>
      <div className="small muted">
        {result.creator ? t('di {name}', { name: result.creator }) : t('autore non indicato')}
        {result.source && ` · ${result.source}`}
      </div>
      <span className={`license-badge is-${license.level}`} title={t(license.hint)}>
        {t(license.short)}
        {result.licenseVersion && ` ${result.licenseVersion}`}
      </span>
      <div className="search-actions">
        <button type="button" className="button primary" disabled={disabled} onClick={() => onImport(true)}>
          {busy && <Loader2 size={14} className="spin" aria-hidden />} {t('Inserisci')}
        </button>
        <button type="button" className="button" disabled={disabled} onClick={() => onImport(false)}>
          {t('Salva')}
        </button>
      </div>
    </div>
  );
}

export function ImageSearchDialog() {
  const t = useTranslate();
  const closeDialog = useAppStore((s) => s.closeDialog);
  const [query, setQuery] = useState('');
  const [use, setUse] = useState<PlannedUse>('modification');
  const [results, setResults] = useState<SearchResult[]>([]);
  const [status, setStatus] = useState<Status>('idle');
  const [page, setPage] = useState(1);
  const [sent, setSent] = useState(0);
  const [importing, setImporting] = useState<string | null>(null);

  const search = async (p: number) => {
    if (!query.trim()) return;
    setStatus('loading');
    try {
      const found = readSearchAnswer(await fetchJson(searchUrl(query, use, p)));
      setResults((earlier) => (p === 1 ? found.results : [...earlier, ...found.results]));
      setSent((earlier) => (p === 1 ? found.sent : earlier + found.sent));
      setPage(p);
      setStatus('done');
    } catch {
      setStatus('error');
    }
  };

  const importResult = async (result: SearchResult, insert: boolean) => {
    setImporting(result.id);
    const { notify, addImage } = useAppStore.getState();
    try {
      const { mime, bytes } = await downloadResult(result, fetchUrl);
      const picture = await fitImage(bytes, mime);
      const fields = imageFromResult(result, picture);
      const image = addImage(fields);
      // A refused image (frozen thesis) has been announced by the store.
      if (!image) return;
      if (insert) insertImageFigure(image);
      const short = translate(licenseOf(image).short);
      notify(t('Immagine aggiunta ({info})', { info: result.creator ? `${short}, ${result.creator}` : short }));
      if (insert) closeDialog();
    } catch (error) {
      notify(t('Download non riuscito: {msg}', { msg: (error as Error).message }), 'error');
    } finally {
      setImporting(null);
    }
  };

  return (
    <Modal title={t('Cerca immagini con licenza libera')} onClose={closeDialog} wide="xl">
      <form
        className="search-form"
        onSubmit={(event) => {
          event.preventDefault();
          if (status !== 'loading') void search(1);
        }}
      >
        <input
          type="search"
          data-autofocus
          value={query}
          placeholder={t('Es. piazza del Campo Siena, cellula vegetale, Colosseo…')}
          aria-label={t('Cerca immagini con licenza libera')}
          onChange={(e) => setQuery(e.target.value)}
        />
        <select aria-label={t('Uso previsto')} value={use} onChange={(e) => setUse(e.target.value as PlannedUse)}>
          <option value="modification">{t('Posso ritagliarle e modificarle')}</option>
          <option value="commercial">{t('Anche per uso commerciale')}</option>
          <option value="all">{t('Tutte le licenze libere')}</option>
        </select>
        <button type="submit" className="button primary" disabled={!query.trim() || status === 'loading'}>
          {t('Cerca')}
        </button>
      </form>
      <p className="small muted">
        {t('Risultati da Openverse: solo immagini Creative Commons e di pubblico dominio. Licenza e autore vengono salvati con l’immagine e la didascalia riporta l’attribuzione richiesta.')}
      </p>
      {status === 'error' && <p className="form-error" role="alert">{t('Ricerca non riuscita. Controlla la connessione a internet e riprova.')}</p>}
      {status === 'done' && results.length === 0 && <p className="muted">{t('Nessun risultato. Prova con parole diverse, anche in inglese.')}</p>}
      {status !== 'error' && (
        <div className="search-grid">
          {results.map((result) => (
            <ResultCard
              key={result.id}
              result={result}
              busy={importing === result.id}
              disabled={importing !== null}
              onImport={(insert) => void importResult(result, insert)}
            />
          ))}
        </div>
      )}
      {status === 'loading' && <p className="muted">{t('Ricerca in corso…')}</p>}
      {status === 'done' && hasMoreResults(sent, page) && (
        <button type="button" className="button" onClick={() => void search(page + 1)}>
          {t('Altri risultati')}
        </button>
      )}
    </Modal>
  );
}
