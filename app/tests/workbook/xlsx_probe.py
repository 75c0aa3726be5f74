"""Checks and edits workbooks with openpyxl, a reader independent of ours.

  dump IN              print the first sheet's layout as JSON
  fill IN OUT JSON     set the cells of the first sheet ({"D2": "text"}) and save
  make OUT JSON        write a workbook: {"sheets": [{"name": ..., "rows": [[value, ...], ...]}]}
"""
import json
import sys

import openpyxl


def colour(fill):
    if fill is None or fill.fill_type is None:
        return None
    return fill.fgColor.rgb


def rgb(color):
    return color.rgb if color is not None and color.type == "rgb" else None


def dump(path):
    workbook = openpyxl.load_workbook(path)
    sheet = workbook.worksheets[0]
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            cells[cell.coordinate] = {
                "value": cell.value,
                "bold": bool(cell.font.b),
                "font": cell.font.name,
                "size": cell.font.sz,
                "fill": colour(cell.fill),
                "horizontal": cell.alignment.horizontal,
                "vertical": cell.alignment.vertical,
                "locked": cell.protection.locked,
                "fontColour": rgb(cell.font.color),
                "border": [[side.style, rgb(side.color)]
                           for side in (cell.border.left, cell.border.right, cell.border.top, cell.border.bottom)],
            }
    columns = {key: {"width": dim.width, "hidden": bool(dim.hidden)} for key, dim in sheet.column_dimensions.items()}
    rows = {str(key): dim.ht for key, dim in sheet.row_dimensions.items() if dim.ht is not None}
    protection = sheet.protection
    images = [{"row": image.anchor._from.row + 1, "col": image.anchor._from.col + 1} for image in sheet._images]
    print(json.dumps({
        "sheets": workbook.sheetnames,
        "cells": cells,
        "columns": columns,
        "rows": rows,
        "images": images,
        "freeze": sheet.freeze_panes,
        "protection": {
            "sheet": bool(protection.sheet),
            "password": protection.password,
            "objects": bool(protection.objects),
            "scenarios": bool(protection.scenarios),
            "formatCells": bool(protection.formatCells),
            "formatColumns": bool(protection.formatColumns),
            "formatRows": bool(protection.formatRows),
            "insertColumns": bool(protection.insertColumns),
            "insertRows": bool(protection.insertRows),
            "insertHyperlinks": bool(protection.insertHyperlinks),
            "deleteColumns": bool(protection.deleteColumns),
            "deleteRows": bool(protection.deleteRows),
            "selectLockedCells": bool(protection.selectLockedCells),
            "selectUnlockedCells": bool(protection.selectUnlockedCells),
            "sort": bool(protection.sort),
            "autoFilter": bool(protection.autoFilter),
            "pivotTables": bool(protection.pivotTables),
        },
    }, ensure_ascii=False))


def fill(source, target, values):
    workbook = openpyxl.load_workbook(source)
    sheet = workbook.worksheets[0]
    for reference, value in json.loads(values).items():
        sheet[reference] = value
    workbook.save(target)


def make(target, spec):
    workbook = openpyxl.Workbook()
    workbook.remove(workbook.active)
    for sheet_spec in json.loads(spec)["sheets"]:
        sheet = workbook.create_sheet(sheet_spec["name"])
        for row in sheet_spec["rows"]:
            sheet.append(row)
    workbook.save(target)


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "dump":
        dump(sys.argv[2])
    elif command == "fill":
        fill(sys.argv[2], sys.argv[3], sys.argv[4])
    elif command == "make":
        make(sys.argv[2], sys.argv[3])
    else:
        sys.exit("unknown command " + command)
