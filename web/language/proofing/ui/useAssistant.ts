// The writing assistant's state for this run of the page: popovers, suggestion cards and the state
// of the proofreading. Never saved with the thesis.
import { create } from 'zustand';
import type { Issue } from '../../issue';
import type { RepetitionMark } from '../repetitions';

export interface ProofPopoverState {
  x: number;
  y: number;
  from: number;
  to: number;
  issue: Issue;
  word: string;
}

/** The clicked mark, and where its popover stands. */
export type RepeatPopoverState = RepetitionMark & { x: number; y: number };

export interface SuggestionCard {
  id: string;
  sentence: string;
  suggestion: string;
  why: string;
  /** The sentence's document range when it was written; −1 when it could not be located. */
  from: number;
  to: number;
  at: number;
}

export const MAX_CARDS = 20;

export interface AssistantState {
  popover: ProofPopoverState | null;
  cards: SuggestionCard[];
  proofBusy: boolean;
  proofError: string | null;
  proofCount: number;
  ignored: ReadonlySet<string>;
  repeatPopover: RepeatPopoverState | null;
  repeatCount: number;
  repeatIgnored: ReadonlySet<string>;
  repeatUsed: ReadonlyMap<string, ReadonlySet<string>>;
}

export const INITIAL_ASSISTANT_STATE: AssistantState = {
  popover: null,
  cards: [],
  proofBusy: false,
  proofError: null,
  proofCount: 0,
  ignored: new Set(),
  repeatPopover: null,
  repeatCount: 0,
  repeatIgnored: new Set(),
  repeatUsed: new Map(),
};

export const useAssistant = create<AssistantState>(() => INITIAL_ASSISTANT_STATE);

export const assistantState = (): AssistantState => useAssistant.getState();

export const ignoreKey = (ruleId: string, word: string): string => `${ruleId}|${word}`;

export function ignoreIssue(ruleId: string, word: string): void {
  useAssistant.setState((state) => ({ ignored: new Set(state.ignored).add(ignoreKey(ruleId, word)), popover: null }));
}

export function ignoreRepetition(lang: string, key: string): void {
  useAssistant.setState((state) => ({ repeatIgnored: new Set(state.repeatIgnored).add(`${lang}|${key}`), repeatPopover: null }));
}

export function recordAlternative(key: string, alternative: string): void {
  useAssistant.setState((state) => {
    const used = new Map(state.repeatUsed);
    used.set(key, new Set(used.get(key) ?? []).add(alternative.toLowerCase()));
    return { repeatUsed: used, repeatPopover: null };
  });
}

export function addCard(card: SuggestionCard): void {
  useAssistant.setState((state) => ({ cards: [card, ...state.cards].slice(0, MAX_CARDS) }));
}

export function removeCard(id: string): void {
  useAssistant.setState((state) => ({ cards: state.cards.filter((card) => card.id !== id) }));
}
