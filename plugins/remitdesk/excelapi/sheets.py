#!/usr/bin/python3
"""Writes the payee import template and the test sheets with xlwt.

  sheets.py template OUT.xls OUT.cpp   the template and a source carrying its bytes
  sheets.py tests DIR                   the test sheets
"""
import os
import sys

import xlwt

TITLES = ["收款人姓名", "收款人账号", "收款人开户行", "开户行行号",
          "付款金额", "收款人手机号", "用途", "备注"]
# Accounts, branch numbers and mobiles are kept as typed, not turned into numbers.
TEXT_COLUMNS = (1, 3, 5)


def new_sheet():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    text = xlwt.easyxf(num_format_str="@")
    for c in TEXT_COLUMNS:
        sheet.col(c).set_style(text)
    for c, title in enumerate(TITLES):
        sheet.write(0, c, title)
    return book, sheet, text


def sheet_with(path, rows):
    """rows: lists of cells; a str is written as text, a number as a number, None skipped."""
    book, sheet, text = new_sheet()
    for r, row in enumerate(rows, start=1):
        for c, value in enumerate(row):
            if value is None:
                continue
            if isinstance(value, str) and c in TEXT_COLUMNS:
                sheet.write(r, c, value, text)
            else:
                sheet.write(r, c, value)
    book.save(path)


def payee(i, amount="100.00"):
    return ["收款人%d" % i, "62220200000000%05d" % i, "测试银行第%d支行" % i,
            "1021000%05d" % i, amount, "1380013%04d" % i, "货款", "第%d行" % i]


def write_template(xls, cpp):
    book, _, _ = new_sheet()
    book.save(xls)
    data = open(xls, "rb").read()
    lines = []
    for i in range(0, len(data), 16):
        lines.append("    " + "".join("%d," % b for b in data[i:i + 16]))
    with open(cpp, "w") as out:
        out.write("// Made at build time from the import template; do not edit.\n")
        out.write("#include <cstddef>\n\n")
        out.write("extern const unsigned char kImportTemplateXls[] = {\n")
        out.write("\n".join(lines))
        out.write("\n};\nextern const std::size_t kImportTemplateXlsSize = %d;\n" % len(data))


def write_tests(folder):
    os.makedirs(folder, exist_ok=True)
    at = lambda name: os.path.join(folder, name)
    # Cell kinds: texts, integers, decimals, a large number, a GBK-less character.
    sheet_with(at("cells.xls"), [
        ["张三", "6222020200001234567", "工商银行", 102100099996, 500000.0, 13800138000, "货款", "(NULL)"],
        ["李四", 6222020200001234567, "建设银行", "105100000017", 0.99, "13800138000.0", ".5", 12.5],
        ["王五", "1,000", "12abc", " 7.25 ", 499999.99, -3, 1e14, "\u0e01"],
        ["长" * 200],
    ])
    rows = [payee(i) for i in range(1, 12)]
    sheet_with(at("eleven.xls"), rows)
    sheet_with(at("gap.xls"), rows[:3] + [["", "x"]] + rows[3:6])
    sheet_with(at("empty_row2.xls"), [["", "6222"]])
    # Import checks: one sheet per amount, the mobile forms and the end of the data.
    for i, amount in enumerate([500000.0, 499999.99, 0.99, 1.0, "abc", "1,000", " 7.25 ", ""]):
        sheet_with(at("amount_%d.xls" % i), [payee(1, amount)])
    mobiles = [payee(i) for i in range(1, 6)]
    mobiles[0][5], mobiles[0][7] = "13800138000.0", "(NULL)"
    mobiles[1][5] = 13800138000
    mobiles[2][5] = ".5"
    mobiles[3][0] = "(NULL)"
    sheet_with(at("mobiles.xls"), mobiles)
    wide = payee(1)
    wide[1] = 6222020200000000001
    sheet_with(at("account_number.xls"), [payee(2), wide])
    # A large import for the benchmarks.
    sheet_with(at("payees_10000.xls"), [payee(i, 100.0 + i % 97) for i in range(1, 10001)])
    # The first bytes of a workbook, then nothing: the file is damaged.
    good = open(at("eleven.xls"), "rb").read()
    open(at("damaged.xls"), "wb").write(good[:700])
    # An .xlsx is a zip archive FreeXL does not read.
    open(at("book.xlsx"), "wb").write(b"PK\x03\x04" + b"\x00" * 60)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "template":
        write_template(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "tests":
        write_tests(sys.argv[2])
    else:
        sys.exit(__doc__)
