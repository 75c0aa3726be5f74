// The grid's rows: the ones in view and one either side, never a row past the list.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { rowsToBuild } from '../../src/grid.ts';

test('the rows built are those in view and one either side', () => {
  // [scrolled, view height, row height, rows in the list] → [first row, last row]
  const cases: [number, number, number, number, number, number][] = [
    [0, 739, 120, 1000, 0, 7], // rows 0-6 in view (6 only partly), one below
    [0, 720, 120, 1000, 0, 6], // rows 0-5 end exactly at the view's bottom
    [600, 720, 120, 1000, 4, 11], // rows 5-10 in view
    [610, 720, 120, 1000, 4, 12], // rows 5-11 in view, 5 and 11 only partly
    [0, 739, 120, 3, 0, 2], // a short list: all of it
    [0, 739, 120, 0, 0, -1], // no rows: nothing to build
    [50000, 720, 120, 20, 13, 19], // scrolled past a list that shrank: its last screen, rows 14-19
  ];
  for (const [scrolled, height, rowHeight, rows, firstRow, lastRow] of cases) {
    assert.deepEqual(rowsToBuild(scrolled, height, rowHeight, rows), { firstRow, lastRow },
      `scrolled ${scrolled}, view ${height}, ${rows} rows`);
  }
});
