// The grid's rows: the ones in view and those either side asked for, never a row past the list.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { rowsToBuild } from '../../src/grid.ts';

test('the rows built are those in view and the asked-for rows either side', () => {
  // [scrolled, view height, row height, rows in the list, rows either side] → [first row, last row]
  const cases: [number, number, number, number, number, number, number][] = [
    [0, 739, 120, 1000, 1, 0, 7], // rows 0-6 in view (6 only partly), one below
    [0, 739, 120, 1000, 0, 0, 6], // the same view without the rows either side
    [0, 720, 120, 1000, 1, 0, 6], // rows 0-5 end exactly at the view's bottom
    [0, 720, 120, 1000, 0, 0, 5],
    [600, 720, 120, 1000, 1, 4, 11], // rows 5-10 in view
    [600, 720, 120, 1000, 0, 5, 10],
    [610, 720, 120, 1000, 1, 4, 12], // rows 5-11 in view, 5 and 11 only partly
    [610, 720, 120, 1000, 0, 5, 11],
    [0, 739, 120, 3, 1, 0, 2], // a short list: all of it
    [0, 739, 120, 3, 0, 0, 2],
    [0, 739, 120, 0, 1, 0, -1], // no rows: nothing to build
    [0, 739, 120, 0, 0, 0, -1],
    [50000, 720, 120, 20, 1, 13, 19], // scrolled past a list that shrank: its last screen, rows 14-19
    [50000, 720, 120, 20, 0, 14, 19],
  ];
  for (const [scrolled, height, rowHeight, rows, overscan, firstRow, lastRow] of cases) {
    assert.deepEqual(rowsToBuild(scrolled, height, rowHeight, rows, overscan), { firstRow, lastRow },
      `scrolled ${scrolled}, view ${height}, ${rows} rows, ${overscan} either side`);
  }
});
