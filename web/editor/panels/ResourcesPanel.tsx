// Link resources: the sites, articles and documents the student keeps coming back to.
import { useState } from 'react';
import { ExternalLink, Link2, Trash2 } from 'lucide-react';
import { useAppStore } from '../../document/store';
import type { LinkResource } from '../../document/project';
import { openExternal } from '../../document/fileAccess';
import { useTranslate } from '../../i18n';
import { getActiveEditor } from '../activeEditor';
import { linkedText, RESOURCE_MIME } from '../editorInput';
import { isSafeWebUrl } from '../../document/safeUrl';

/** A typed address with "https://" in front unless it names a scheme ("letters://"). */
export function completeResourceAddress(address: string): string {
  const trimmed = address.trim();
  return /^[a-z]+:\/\//i.test(trimmed) ? trimmed : `https://${trimmed}`;
}

/** The host name without a leading "www.", or the address itself when it does not parse. */
export function resourceTitleFor(url: string): string {
  try {
    return new URL(url).hostname.replace(/^www\./i, '');
  } catch {
    return url;
  }
}

/** Links the selection to the resource, or inserts its title as linked text followed by a space. */
export function insertResourceLink(resource: LinkResource): void {
  const editor = getActiveEditor();
  if (!editor || !editor.isEditable || !isSafeWebUrl(resource.url)) return;
  if (editor.state.selection.empty) {
    editor.chain().focus().insertContent([linkedText(resource.title || resource.url, resource.url), { type: 'text', text: ' ' }]).run();
  } else {
    editor.chain().focus().setLink({ href: resource.url }).run();
  }
}

function matches(resource: LinkResource, needle: string): boolean {
  return [resource.title, resource.url, resource.note].some((field) => field.toLowerCase().includes(needle));
}

function ResourceItem({ resource }: { resource: LinkResource }) {
  const t = useTranslate();
  const { updateResource, removeResource } = useAppStore.getState();
  return (
    <li
      className="resource-item"
      draggable
      onDragStart={(event) => {
        event.dataTransfer.setData(RESOURCE_MIME, resource.id);
        event.dataTransfer.setData('text/uri-list', resource.url);
      }}
    >
      <input className="resource-title" dir="auto" aria-label={t('Titolo')} value={resource.title} onChange={(e) => updateResource(resource.id, { title: e.target.value })} />
      <div className="resource-url small muted" dir="ltr">{resource.url}</div>
      {resource.note && <p className="resource-note small">{resource.note}</p>}
      <div className="resource-tools">
        <button type="button" className="icon-button" title={t('Apri nel browser')} aria-label={t('Apri nel browser')} onClick={() => isSafeWebUrl(resource.url) && void openExternal(resource.url)}>
          <ExternalLink size={14} aria-hidden />
        </button>
        <button
          type="button"
          className="icon-button"
          title={t('Inserisci come link (sul testo selezionato o al cursore)')}
          aria-label={t('Inserisci come link (sul testo selezionato o al cursore)')}
          onClick={() => insertResourceLink(resource)}
        >
          <Link2 size={14} aria-hidden />
        </button>
        <button type="button" className="icon-button" title={t('Elimina')} aria-label={t('Elimina')} onClick={() => removeResource(resource.id)}>
          <Trash2 size={14} aria-hidden />
        </button>
      </div>
    </li>
  );
}

export function ResourcesPanel() {
  const t = useTranslate();
  const resources = useAppStore((s) => s.project?.resources ?? []);
  const [url, setUrl] = useState('');
  const [title, setTitle] = useState('');
  const [note, setNote] = useState('');
  const [search, setSearch] = useState('');

  const add = () => {
    if (!url.trim()) return;
    const address = completeResourceAddress(url);
    if (!isSafeWebUrl(address)) {
      useAppStore.getState().notify(t('Sono ammessi solo indirizzi web (http o https)'), 'warn');
      return;
    }
    const added = useAppStore.getState().addResource({ url: address, title: title.trim() || resourceTitleFor(address), note: note.trim() });
    // A refused resource (frozen thesis) keeps what was typed.
    if (!added) return;
    setUrl('');
    setTitle('');
    setNote('');
  };
  const onEnter = (event: React.KeyboardEvent) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    add();
  };
  const needle = search.trim().toLowerCase();
  const shown = resources.length > 4 && needle ? resources.filter((r) => matches(r, needle)) : resources;

  return (
    <div className="resources-panel">
      <input type="url" value={url} placeholder="https://…" aria-label={t('Indirizzo')} onChange={(e) => setUrl(e.target.value)} onKeyDown={onEnter} />
      <input type="text" value={title} placeholder={t('Titolo (facoltativo)')} onChange={(e) => setTitle(e.target.value)} onKeyDown={onEnter} />
      <input type="text" value={note} placeholder={t('Nota (facoltativa)')} onChange={(e) => setNote(e.target.value)} onKeyDown={onEnter} />
      <button type="button" className="button primary" disabled={!url.trim()} onClick={add}>
        {t('Salva link')}
      </button>
      {resources.length > 4 && (
        <input type="search" value={search} placeholder={t('Cerca tra le risorse…')} onChange={(e) => setSearch(e.target.value)} />
      )}
      {shown.length === 0 ? (
        <p className="muted">{needle && resources.length > 4 ? t('Nessun risultato.') : t('Salva qui i siti, gli articoli e i documenti che consulti più spesso.')}</p>
      ) : (
        <ul className="resource-list">
          {shown.map((resource) => (
            <ResourceItem key={resource.id} resource={resource} />
          ))}
        </ul>
      )}
    </div>
  );
}
