// The pieces of the service settings: a setting's input written as typed, a link opened in the
// desktop's browser, and the test button of one service with its result.
import { useState, type ReactNode } from 'react';
import { Check, Loader2, TriangleAlert } from 'lucide-react';
import { openExternal } from '../document/fileAccess';
import { updateAppSettings, useAppSettings, type AppSettings } from '../document/settings';
import { translate, useTranslate } from '../i18n';
import { testTranslationEngine } from './translate';

// Pages where the user gets each key (deployment settings).
export const KEY_PAGES = {
  deepl: 'https://www.deepl.com/pro-api',
  microsoft: 'https://azure.microsoft.com/products/ai-services/ai-translator',
  google: 'https://cloud.google.com/translate',
  claude: 'https://console.anthropic.com/settings/keys',
};

export type TextSettingKey = { [K in keyof AppSettings]: AppSettings[K] extends string ? K : never }[keyof AppSettings];

export type TestState = { status: 'idle' } | { status: 'busy' } | { status: 'ok'; message: string } | { status: 'error'; message: string };

export function SettingInput({ name, kind, placeholder }: { name: TextSettingKey; kind: 'text' | 'secret' | 'email'; placeholder?: string }) {
  const value = useAppSettings((state) => state.settings[name]);
  return (
    <input
      type={kind === 'secret' ? 'password' : kind}
      autoComplete="off"
      spellCheck={false}
      value={value}
      placeholder={placeholder}
      onChange={(event) => void updateAppSettings({ [name]: event.target.value })}
    />
  );
}

export function ExternalLink({ href, children }: { href: string; children: ReactNode }) {
  return (
    <button type="button" className="link-button" onClick={() => void openExternal(href)}>
      {children}
    </button>
  );
}

const withoutTags = (text: string) => text.replace(/<[^>]*>/g, '');

export function ServiceTest({ state, enabled, onTest }: { state: TestState; enabled: boolean; onTest: () => void }) {
  const t = useTranslate();
  return (
    <>
      <button type="button" className="button small" disabled={!enabled || state.status === 'busy'} onClick={onTest}>
        {state.status === 'busy' && <Loader2 size={12} className="spin" aria-hidden />}
        {t('Prova')}
      </button>
      {state.status === 'ok' && (
        <span className="service-test ok">
          <Check size={14} aria-label={t('Funziona')} />
          {withoutTags(state.message)}
        </span>
      )}
      {state.status === 'error' && (
        <span className="service-test error">
          <TriangleAlert size={14} aria-hidden />
          {translate(state.message)}
        </span>
      )}
    </>
  );
}

export interface ServiceTestOptions {
  /** Only the latest test's result is shown. */
  single?: boolean;
  /** Written before the translated test sentence. */
  okPrefix?: string;
  onSuccess?: () => void;
}

/** The test button of each service, by engine id, with the result kept beside it. */
export function useServiceTests({ single = false, okPrefix = '', onSuccess }: ServiceTestOptions = {}) {
  const [tests, setTests] = useState<Record<string, TestState>>({});
  return (id: string, enabled: boolean) => {
    const state = tests[id] ?? { status: 'idle' };
    const show = (next: TestState) => setTests((all) => (single ? { [id]: next } : { ...all, [id]: next }));
    const run = async () => {
      show({ status: 'busy' });
      try {
        const message = await testTranslationEngine(id);
        show({ status: 'ok', message: okPrefix + message });
        onSuccess?.();
      } catch (error) {
        show({ status: 'error', message: error instanceof Error ? error.message : String(error) });
      }
    };
    return <ServiceTest state={state} enabled={enabled} onTest={() => void run()} />;
  };
}
