// A number field that stores only numbers within its range: while the text is empty or out of
// range nothing is written, and leaving the field shows the stored number again.
import { useState } from 'react';

interface RangeNumberInputProps {
  value: number;
  min: number;
  max?: number;
  step: number;
  readOnly?: boolean;
  onChange: (value: number) => void;
}

export function RangeNumberInput({ value, min, max = Number.POSITIVE_INFINITY, step, readOnly, onChange }: RangeNumberInputProps) {
  const [draft, setDraft] = useState<string | null>(null);
  return (
    <input
      type="number"
      min={min}
      max={Number.isFinite(max) ? max : undefined}
      step={step}
      readOnly={readOnly}
      value={draft ?? String(value)}
      onChange={(event) => {
        const text = event.target.value;
        setDraft(text);
        const number = Number(text);
        if (text.trim() !== '' && Number.isFinite(number) && number >= min && number <= max) onChange(number);
      }}
      onBlur={() => setDraft(null)}
    />
  );
}
