// Sets a form control's value the way typing does, so that React's change handler runs.
import { act } from 'react';

type Control = HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement;

export function typeInto(control: Control, value: string): void {
  const prototype = Object.getPrototypeOf(control) as Control;
  act(() => {
    Object.getOwnPropertyDescriptor(prototype, 'value')!.set!.call(control, value);
    control.dispatchEvent(new Event(control instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
  });
}
