#!/usr/bin/env python3
# Writes openpyxl_full.xlsx: a full workbook as python3-openpyxl (Debian 12) writes it, with
# absolute relationship targets ("/xl/worksheets/sheet1.xml"), inline strings, numbers, truth
# values and a date. Run from this folder; the result is committed beside this script.
import datetime
import openpyxl

book = openpyxl.Workbook()
sheets = [
    ("知识库", [["标题", "内容", "小类", "大类"], [7, "数字标题", 3.5, True], ["日期", datetime.datetime(2024, 1, 2), "小", "大"]]),
    ("公司事务", [["标题", "内容", "网址"], ["事务", "说明", "http://a"]]),
    ("快递", [["名称", "网址"], ["快递", "http://kd"]]),
    ("简洁", [["名称", "分类"], ["您好", "问候"]]),
    ("工具", [["名称", "路径", "描述", "分类"], ["计算", "/bin/bc", 2024, "工具类"]]),
    ("私人知识库", [["标题", "内容", "分类"], ["私人", False, "私类"]]),
]
first = True
for name, rows in sheets:
    sheet = book.active if first else book.create_sheet()
    first = False
    sheet.title = name
    for row in rows:
        sheet.append(row)
book.save("openpyxl_full.xlsx")
