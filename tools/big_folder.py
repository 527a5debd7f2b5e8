#!/usr/bin/env python3
"""Grows a program folder to a large data set for measuring the main window by hand.

    tools/big_folder.py FOLDER KNOWLEDGE [PHRASES]

FOLDER must hold both databases already (a first start of the program with --folder FOLDER, or
`build/bench/ui_main_bench_start --fill FOLDER`). Adds knowledge rows until the table holds
KNOWLEDGE rows (100 to a small category, 10 small categories to a big one, every 50th row common)
and phrases until `simple` holds PHRASES rows (default 200,000), plus a thousand files, tools and
private items. Names are a few syllables and the row's number, as the benches make them.
"""
import random
import sqlite3
import sys
from pathlib import Path

SYLLABLES = "保修退货发票快递尺码颜色安装售后价格优惠活动说明冰箱空调洗衣"
CODES = "BXTHFPKDCMYSAZSHJGYHHDSMBXKTXY"


def name(rng, i):
    n = 2 + rng.randrange(5)
    picks = [rng.randrange(len(SYLLABLES)) for _ in range(n)]
    return "".join(SYLLABLES[p] for p in picks) + str(i), "".join(CODES[p] for p in picks) + str(i)


def count(db, table):
    return db.execute(f"select count(*) from {table}").fetchone()[0]


def category(db, table, label):
    return db.execute(f"insert into {table} (name) values (?)", (label,)).lastrowid


def main():
    folder = Path(sys.argv[1])
    knowledge = int(sys.argv[2])
    phrases = int(sys.argv[3]) if len(sys.argv) > 3 else 200_000
    rng = random.Random(42)
    db = sqlite3.connect(folder / "corvix.dll")
    db.execute("begin")
    have = count(db, "knowledge")
    item = have
    while item < knowledge:
        big = db.execute("insert into type (name,itemid) values (?,2)", (f"大类{item // 1000}",)).lastrowid
        for g in range(10):
            goods = db.execute("insert into goods (name,typeid) values (?,?)",
                               (f"小类{item // 1000}-{g}", big)).lastrowid
            rows = []
            for k in range(100):
                n, c = name(rng, item)
                rows.append((n, f"回复内容 {item}" * 4, c, big, goods, 1 if item % 50 == 0 else 0, item, item, k))
                item += 1
            db.executemany("insert into knowledge (name,description,pycode,typeid,goodsid,commonflag,serialnum,"
                           "bigserialnum,littleserialnum) values (?,?,?,?,?,?,?,?,?)", rows)
            if item >= knowledge:
                break
    # Every row sits in a category, as the program's own windows store them (an export of a row
    # without one cannot be imported back).
    rows = []
    for i in range(count(db, "simple"), phrases):
        if not rows or i % 1000 == 0:
            db.executemany("insert into simple (name,pycode,typeid,serialnum) values (?,?,?,?)", rows)
            rows = []
            kind = category(db, "simpletype", f"简洁{i // 1000}")
        n, c = name(rng, i)
        rows.append((n, c, kind, i))
    db.executemany("insert into simple (name,pycode,typeid,serialnum) values (?,?,?,?)", rows)
    kind = category(db, "filetype", "文件类")
    db.executemany("insert into file (name,extname,pycode,typeid) values (?,'pdf','WJ',?)",
                   [(f"文件{i}", kind) for i in range(count(db, "file"), 1000)])
    db.commit()
    db.close()
    p = sqlite3.connect(folder / "personal.dll")
    p.execute("begin")
    kind = category(p, "toolstype", "工具类")
    p.executemany("insert into tools (name,path,pycode,typeid) values (?,'/bin/true','GJ',?)",
                  [(f"工具{i}", kind) for i in range(count(p, "tools"), 1000)])
    kind = category(p, "personaltype", "私人类")
    # A private item has content, as its window requires (the import refuses one without).
    p.executemany("insert into personal (name,description,pycode,typeid) values (?,?,'SR',?)",
                  [(f"私人{i}", f"私人内容 {i}", kind) for i in range(count(p, "personal"), 1000)])
    p.commit()
    p.close()


if __name__ == "__main__":
    main()
