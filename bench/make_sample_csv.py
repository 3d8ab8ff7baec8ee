#!/usr/bin/env python3
"""Writes a deterministic CSV sample: a header and RECORDS-1 data records of
ten fields mixing Japanese text, half-width katakana, ASCII words, integers
and decimals, in Shift_JIS and in UTF-8; or, with --ascii, one copy of the
same records in ASCII only (names and places in Latin letters).
Usage: make_sample_csv.py RECORDS SJIS_OUT UTF8_OUT
       make_sample_csv.py --ascii RECORDS OUT"""

import random
import sys

# Only characters that code page 932 and UTF-8 map one to one, so both copies
# hold the same text.
SURNAMES = ["佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村", "小林", "加藤",
            "吉田", "山田", "佐々木", "山口", "松本", "井上", "木村", "林", "斎藤", "清水"]
GIVEN = ["太郎", "花子", "一郎", "美咲", "健太", "陽菜", "翔", "結衣", "大輔", "さくら",
         "拓海", "愛", "直樹", "優子", "蓮"]
KANA = ["ｻﾄｳ", "ｽｽﾞｷ", "ﾀｶﾊｼ", "ﾀﾅｶ", "ｲﾄｳ", "ﾜﾀﾅﾍﾞ", "ﾔﾏﾓﾄ", "ﾅｶﾑﾗ", "ｺﾊﾞﾔｼ", "ｶﾄｳ",
        "ﾖｼﾀﾞ", "ﾔﾏﾀﾞ", "ｻｻｷ", "ﾔﾏｸﾞﾁ", "ﾏﾂﾓﾄ"]
CITIES = ["東京都千代田区", "大阪府大阪市北区", "愛知県名古屋市中区", "北海道札幌市中央区",
          "福岡県福岡市博多区", "京都府京都市左京区", "神奈川県横浜市西区", "宮城県仙台市青葉区",
          "広島県広島市中区", "沖縄県那覇市"]
PRODUCTS = ["keyboard", "mouse", "monitor", "cable", "adapter", "laptop", "printer",
            "scanner", "headset", "router", "switch", "webcam"]
NOTES = ["至急", "確認済み", "返品あり", "再入荷待ち", "初回注文", "定期便", "代引き", "要連絡"]

# The same words in Latin letters, for the ASCII sample.
LATIN = {
    **dict(zip(SURNAMES, ["Sato", "Suzuki", "Takahashi", "Tanaka", "Ito", "Watanabe",
                          "Yamamoto", "Nakamura", "Kobayashi", "Kato", "Yoshida", "Yamada",
                          "Sasaki", "Yamaguchi", "Matsumoto", "Inoue", "Kimura", "Hayashi",
                          "Saito", "Shimizu"])),
    **dict(zip(GIVEN, ["Taro", "Hanako", "Ichiro", "Misaki", "Kenta", "Hina", "Sho", "Yui",
                       "Daisuke", "Sakura", "Takumi", "Ai", "Naoki", "Yuko", "Ren"])),
    **dict(zip(CITIES, ["Chiyoda, Tokyo", "Kita, Osaka", "Naka, Nagoya", "Chuo, Sapporo",
                        "Hakata, Fukuoka", "Sakyo, Kyoto", "Nishi, Yokohama", "Aoba, Sendai",
                        "Naka, Hiroshima", "Naha, Okinawa"])),
    **dict(zip(NOTES, ["urgent", "checked", "returned", "awaiting stock", "first order",
                       "subscription", "cash on delivery", "call first"])),
}


def record(rng, number):
    name = rng.choice(SURNAMES) + rng.choice(GIVEN)
    kana = rng.choice(KANA) + " " + rng.choice(["ﾀﾛｳ", "ﾊﾅｺ", "ｲﾁﾛｳ", "ﾐｻｷ", "ｹﾝﾀ"])
    quantity = rng.randint(1, 500)
    price = rng.randint(100, 99999) / 100
    note = rng.choice(NOTES) + " " + rng.choice(PRODUCTS).upper() + "-" + str(rng.randint(1, 99))
    return [
        str(number),
        name,
        kana,
        rng.choice(CITIES),
        rng.choice(PRODUCTS),
        str(quantity),
        f"{price:.2f}",
        f"{quantity * price:.2f}",
        f"{rng.uniform(-50, 50):.3f}",
        note,
    ]


def ascii_record(rng, number):
    """The record in Latin letters: the name and the place spelled out (no
    comma), the kana column as the name in capitals."""
    fields = record(rng, number)
    surname = max((s for s in SURNAMES if fields[1].startswith(s)), key=len)
    name = LATIN[surname] + " " + LATIN[fields[1][len(surname):]]
    note, product = fields[9].split(" ", 1)
    fields[1:4] = [name, name.upper(), LATIN[fields[3]].replace(",", "")]
    fields[9] = LATIN[note] + " " + product
    return fields


def sample(records, make_record):
    rng = random.Random(20240601)
    lines = ["id,name,kana,city,product,quantity,price,amount,change,note"]
    lines += [",".join(make_record(rng, n)) for n in range(1, records)]
    return "\n".join(lines) + "\n"


def main():
    if sys.argv[1] == "--ascii":
        records, path = int(sys.argv[2]), sys.argv[3]
        with open(path, "wb") as out:
            out.write(sample(records, ascii_record).encode("ascii"))
        return
    records, sjis_path, utf8_path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    text = sample(records, record)
    with open(sjis_path, "wb") as out:
        out.write(text.encode("cp932"))
    with open(utf8_path, "wb") as out:
        out.write(text.encode("utf-8"))


if __name__ == "__main__":
    main()
