// A problem found in a text by the proofreading services or the dictionaries, in one shape.

export type IssueKind = 'spelling' | 'grammar' | 'style';

export interface Issue {
  /** Where the problem starts in the checked text, in UTF-16 code units. */
  offset: number;
  length: number;
  message: string;
  short: string;
  /** At most six corrections, best first. */
  replacements: string[];
  kind: IssueKind;
  ruleId: string;
}
