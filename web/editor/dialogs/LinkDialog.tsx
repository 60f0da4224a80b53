// Inserts, changes or removes a web link on the selection or at the cursor.
import { useState } from 'react';
import type { Editor } from '@tiptap/core';
import { Field, Modal } from '../../ui/Modal';
import { useAppStore } from '../../document/store';
import { useTranslate } from '../../i18n';
import { getActiveEditor } from '../activeEditor';
import { selectedText } from '../editorActions';
import { linkedText } from '../editorInput';
import { isSafeLinkUrl } from '../../document/safeUrl';

/** An address as the user meant it: "https://" in front unless it names http, https or mailto. */
export function completeLinkAddress(address: string): string {
  const trimmed = address.trim();
  return /^(https?|mailto):/i.test(trimmed) ? trimmed : `https://${trimmed}`;
}

function applyLink(editor: Editor, address: string, text: string, onLink: boolean): boolean {
  const chain = editor.chain().focus();
  if (!address.trim()) {
    chain.extendMarkRange('link').unsetLink().run();
    return true;
  }
  const href = completeLinkAddress(address);
  if (!isSafeLinkUrl(href)) return false;
  if (editor.state.selection.empty && !onLink) {
    chain.insertContent([linkedText(text.trim() || href, href), { type: 'text', text: ' ' }]).run();
  } else {
    chain.extendMarkRange('link').setLink({ href }).run();
  }
  return true;
}

export function LinkDialog() {
  const t = useTranslate();
  const editor = getActiveEditor();
  const closeDialog = useAppStore((s) => s.closeDialog);
  const resources = useAppStore((s) => s.project?.resources ?? []);
  const notify = useAppStore((s) => s.notify);
  const onLink = !!editor?.isActive('link');
  const hasSelection = !!editor && !editor.state.selection.empty;
  const [address, setAddress] = useState(() => (onLink ? String(editor?.getAttributes('link').href ?? '') : ''));
  const [text, setText] = useState(() => (editor ? selectedText(editor) : ''));
  if (!editor) return null;

  const apply = () => {
    if (applyLink(editor, address, text, onLink)) closeDialog();
    else notify(t('Indirizzo non valido: sono ammessi solo link web, e-mail e telefono'), 'warn');
  };
  const footer = (
    <>
      {onLink && (
        <button type="button" className="button" onClick={() => applyLink(editor, '', '', true) && closeDialog()}>
          {t('Rimuovi link')}
        </button>
      )}
      <button type="button" className="button" onClick={closeDialog}>
        {t('Annulla')}
      </button>
      <button type="button" className="button primary" onClick={apply}>
        {t('Applica')}
      </button>
    </>
  );
  return (
    <Modal title={onLink ? t('Modifica link') : t('Inserisci link')} onClose={closeDialog} footer={footer}>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          apply();
        }}
      >
        <Field label={t('Indirizzo (URL)')}>
          <input data-autofocus type="text" inputMode="url" value={address} placeholder="https://…" onChange={(e) => setAddress(e.target.value)} />
        </Field>
        {!hasSelection && !onLink && (
          <Field label={t('Testo del link')}>
            <input type="text" value={text} placeholder={t('Facoltativo')} onChange={(e) => setText(e.target.value)} />
          </Field>
        )}
        {resources.length > 0 && (
          <Field label={t('Oppure scegli tra le risorse salvate')}>
            <select
              value=""
              onChange={(e) => {
                const resource = resources.find((r) => r.id === e.target.value);
                if (!resource) return;
                setAddress(resource.url);
                if (!text.trim()) setText(resource.title);
              }}
            >
              <option value="">—</option>
              {resources.map((resource) => (
                <option key={resource.id} value={resource.id}>
                  {resource.title || resource.url}
                </option>
              ))}
            </select>
          </Field>
        )}
        <button type="submit" hidden />
      </form>
    </Modal>
  );
}
