import { describe, expect, it } from 'vitest';
import { deadlineDays, goalPercent } from './thesisTotals';

describe('side menu footer figures', () => {
  it('caps the goal at 100% and has none without a goal', () => {
    expect(goalPercent(45_000, 30_000)).toBe(100);
    expect(goalPercent(10_000, 30_000)).toBe(33);
    expect(goalPercent(10_000, 0)).toBeNull();
  });

  it('counts calendar days to a deadline in local time', () => {
    const evening = new Date(2027, 2, 10, 23, 30); // 10 March, 23:30 local
    expect(deadlineDays('2027-03-11', evening)).toBe(1);
    expect(deadlineDays('2027-03-10', evening)).toBe(0);
    expect(deadlineDays('2027-03-09', evening)).toBe(-1);
    expect(deadlineDays('2027-03-10', new Date(2027, 2, 10, 0, 0))).toBe(0);
    // across the spring daylight-saving change in Europe
    expect(deadlineDays('2027-04-05', evening)).toBe(26);
    expect(deadlineDays('', evening)).toBeNull();
    expect(deadlineDays('not a date', evening)).toBeNull();
  });
});
