// A hidden password input with a show/hide toggle.
import { useState } from 'react';
import { useTranslate } from '../../i18n';

export interface PasswordInputProps {
  value: string;
  onChange: (value: string) => void;
  autoFocus?: boolean;
}

export function PasswordInput({ value, onChange, autoFocus }: PasswordInputProps) {
  const t = useTranslate();
  const [shown, setShown] = useState(false);
  return (
    <span className="password-input">
      <input
        type={shown ? 'text' : 'password'}
        value={value}
        autoComplete="off"
        spellCheck={false}
        autoFocus={autoFocus}
        data-autofocus={autoFocus || undefined}
        onChange={(event) => onChange(event.target.value)}
      />
      <button type="button" className="button small" onClick={() => setShown(!shown)}>
        {shown ? t('Nascondi') : t('Mostra')}
      </button>
    </span>
  );
}
