#!/usr/bin/python3
# Reads the first sheet of a spreadsheet file with an independent reader and prints it
# as JSON: one list per row, each cell ["T", text], ["N", number, format],
# ["D", "yyyy-mm-dd", format], ["B", true/false] or ["E"] (empty); trailing empty
# cells dropped. With "csv" it reads a CSV file (UTF-8) as the text of each cell,
# trailing empty cells dropped. Usage: leggi_foglio.py xlrd|openpyxl|csv FILE
import datetime
import json
import sys


def taglia(riga):
    while riga and riga[-1] == ["E"]:
        riga.pop()
    return riga


def con_xlrd(nome):
    import xlrd
    libro = xlrd.open_workbook(nome, formatting_info=True)
    foglio = libro.sheet_by_index(0)
    righe = []
    for r in range(foglio.nrows):
        riga = []
        for c in range(foglio.ncols):
            cella = foglio.cell(r, c)
            fmt = libro.format_map[libro.xf_list[cella.xf_index].format_key].format_str
            if cella.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                riga.append(["E"])
            elif cella.ctype == xlrd.XL_CELL_TEXT:
                riga.append(["T", cella.value])
            elif cella.ctype == xlrd.XL_CELL_NUMBER:
                riga.append(["N", cella.value, fmt])
            elif cella.ctype == xlrd.XL_CELL_DATE:
                # xldate_as_datetime reads serials before 01/03/1900 as the
                # 1900 date system means them (xldate_as_tuple refuses them).
                d = xlrd.xldate.xldate_as_datetime(cella.value, libro.datemode)
                riga.append(["D", "%04d-%02d-%02d" % (d.year, d.month, d.day), fmt])
            elif cella.ctype == xlrd.XL_CELL_BOOLEAN:
                riga.append(["B", bool(cella.value)])
            else:
                riga.append(["?", repr(cella.value)])
        righe.append(taglia(riga))
    return libro.sheet_names()[0], righe


def con_openpyxl(nome):
    import openpyxl
    libro = openpyxl.load_workbook(nome, read_only=True)
    foglio = libro.worksheets[0]
    righe = []
    for celle in foglio.iter_rows():
        riga = []
        for cella in celle:
            v = cella.value
            if v is None or v == "":
                riga.append(["E"])
            elif isinstance(v, bool):
                riga.append(["B", v])
            elif isinstance(v, (datetime.datetime, datetime.date)):
                riga.append(["D", v.strftime("%Y-%m-%d"), cella.number_format])
            elif isinstance(v, (int, float)):
                riga.append(["N", float(v), cella.number_format])
            elif isinstance(v, str):
                riga.append(["T", v])
            else:
                riga.append(["?", repr(v)])
        righe.append(taglia(riga))
    return libro.sheetnames[0], righe


def con_csv(nome):
    import csv
    with open(nome, newline="", encoding="utf-8") as f:
        righe = []
        for riga in csv.reader(f):
            while riga and riga[-1] == "":
                riga.pop()
            righe.append(riga)
    return "", righe


lettore = {"xlrd": con_xlrd, "openpyxl": con_openpyxl, "csv": con_csv}[sys.argv[1]]
foglio, righe = lettore(sys.argv[2])
json.dump({"foglio": foglio, "righe": righe}, sys.stdout, ensure_ascii=True)
