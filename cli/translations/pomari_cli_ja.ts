<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>CommandLineText</name>
    <message>
        <source>Cannot open the catalog file %1.</source>
        <translation>カタログ ファイル %1 を開けません。</translation>
    </message>
    <message>
        <source>Cannot read the catalog file %1.</source>
        <translation>カタログ ファイル %1 を読めません。</translation>
    </message>
    <message>
        <source>--day: YYYY-MM-DD (0001-01-01 to 9999-12-31) or today: %1</source>
        <translation>--day: YYYY-MM-DD (0001-01-01～9999-12-31) または today を指定してください: %1</translation>
    </message>
    <message>
        <source>--%1: YYYY-MM-DD (0001-01-01 to 9999-12-31): %2</source>
        <translation>--%1: YYYY-MM-DD (0001-01-01～9999-12-31) を指定してください: %2</translation>
    </message>
    <message>
        <source>--from %1 is later than --to %2</source>
        <translation>--from %1 が --to %2 より後の日です</translation>
    </message>
    <message>
        <source>warning: %1 holds no records</source>
        <translation>警告: %1 には記録がありません</translation>
    </message>
    <message numerus="yes">
        <source>warning: %n foods left out: their keys are not dates (YYYYMMDD, 00010101 to 99991231)</source>
        <translation>
            <numerusform>警告: %n 品を書き出しませんでした: キーが日付 (YYYYMMDD, 00010101～99991231) ではありません</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>warning: no day shows the meals of %n of the keys: they are not dates (YYYYMMDD, 00010101 to 99991231)</source>
        <translation>
            <numerusform>警告: %n 個のキーの食事はどの日にも表示されません: キーが日付 (YYYYMMDD, 00010101～99991231) ではありません</numerusform>
        </translation>
    </message>
    <message>
        <source>warning: no backup kept: %1</source>
        <translation>警告: バックアップを残せませんでした: %1</translation>
    </message>
    <message>
        <source>warning: %1</source>
        <translation>警告: %1</translation>
    </message>
    <message>
        <source>cannot write to standard output: %1</source>
        <translation>標準出力に書き込めません: %1</translation>
    </message>
    <message>
        <source>With --day, print a line of the day&apos;s nutrients after its text; with --export-csv, add the columns たんぱく質(g),脂質(g),炭水化物(g),食塩相当量(g) after kcal (a value the catalog does not give is empty).</source>
        <translation>--day では日の内容の後に栄養素の行を出力し、--export-csv では kcal の後に たんぱく質(g),脂質(g),炭水化物(g),食塩相当量(g) の列を加えます (カタログにない値は空になります)。</translation>
    </message>
    <message>
        <source>Open the window on today with the quick add dialog.</source>
        <translation>今日の日付でウィンドウを開き、クイック入力のダイアログを表示します。</translation>
    </message>
    <message>
        <source>Print the meals and calories of DATE (YYYY-MM-DD or today) in the log FILE, or in an empty log.</source>
        <translation>記録 FILE (なければ空の記録) の DATE (YYYY-MM-DD または today) の食事とカロリーを出力します。</translation>
    </message>
    <message>
        <source>Print the food catalog.</source>
        <translation>食品のカタログを出力します。</translation>
    </message>
    <message>
        <source>Print the log in FILE as JSON.</source>
        <translation>FILE の記録を JSON で出力します。</translation>
    </message>
    <message>
        <source>Print the log in FILE as CSV (UTF-8 with a byte-order mark), all days or those from --from to --to.</source>
        <translation>FILE の記録を CSV (バイト順マーク付きの UTF-8) で出力します。すべての日、または --from から --to までの日です。</translation>
    </message>
    <message>
        <source>The first day --export-csv writes.</source>
        <translation>--export-csv が書き出す最初の日。</translation>
    </message>
    <message>
        <source>The last day --export-csv writes.</source>
        <translation>--export-csv が書き出す最後の日。</translation>
    </message>
    <message>
        <source>Write the JSON log in FILE to the record file OUT.pmr.</source>
        <translation>FILE の JSON の記録を記録ファイル OUT.pmr に書き込みます。</translation>
    </message>
    <message>
        <source>Print the backups of the log FILE, newest first, one a line: the time of the save, size in bytes, days recorded, first and last day, path (tab separated).</source>
        <translation>記録 FILE のバックアップを新しい順に 1 行ずつ出力します: 保存した日時、バイト数、記録のある日数、最初と最後の日、パス (タブ区切り)。</translation>
    </message>
    <message>
        <source>Install the desktop entry, the .pmr file type and the icons for this user.</source>
        <translation>このユーザーにデスクトップ エントリ、.pmr のファイルの種類、アイコンをインストールします。</translation>
    </message>
    <message>
        <source>Remove what --register installed.</source>
        <translation>--register がインストールしたものを削除します。</translation>
    </message>
    <message>
        <source>Print this help.</source>
        <translation>このヘルプを出力します。</translation>
    </message>
    <message>
        <source>Print this help and the window system&apos;s options.</source>
        <translation>このヘルプとウィンドウ システムのオプションを出力します。</translation>
    </message>
    <message>
        <source>Print the version.</source>
        <translation>バージョンを出力します。</translation>
    </message>
    <message>
        <source>Read the food catalog from DIR (the window, --day, --list-catalog and --export-csv).</source>
        <translation>食品のカタログを DIR から読みます (ウィンドウ、--day、--list-catalog、--export-csv)。</translation>
    </message>
    <message>
        <source>The window system plugin (xcb, wayland, offscreen).</source>
        <translation>ウィンドウ システムのプラグイン (xcb、wayland、offscreen)。</translation>
    </message>
    <message>
        <source>Where to look for window system plugins.</source>
        <translation>ウィンドウ システムのプラグインを探す場所。</translation>
    </message>
    <message>
        <source>The platform theme.</source>
        <translation>プラットフォームのテーマ。</translation>
    </message>
    <message>
        <source>An additional input plugin.</source>
        <translation>追加の入力プラグイン。</translation>
    </message>
    <message>
        <source>The main window&apos;s geometry (WxH+X+Y).</source>
        <translation>メイン ウィンドウの位置と大きさ (WxH+X+Y)。</translation>
    </message>
    <message>
        <source>The main window&apos;s icon.</source>
        <translation>メイン ウィンドウのアイコン。</translation>
    </message>
    <message>
        <source>The main window&apos;s title.</source>
        <translation>メイン ウィンドウのタイトル。</translation>
    </message>
    <message>
        <source>Restore the session SESSION.</source>
        <translation>セッション SESSION を復元します。</translation>
    </message>
    <message>
        <source>The X11 display (xcb).</source>
        <translation>X11 のディスプレイ (xcb)。</translation>
    </message>
    <message>
        <source>The main window&apos;s geometry (xcb).</source>
        <translation>メイン ウィンドウの位置と大きさ (xcb)。</translation>
    </message>
    <message>
        <source>The widget style.</source>
        <translation>ウィジェットのスタイル。</translation>
    </message>
    <message>
        <source>A style sheet for the widgets.</source>
        <translation>ウィジェットのスタイル シート。</translation>
    </message>
    <message>
        <source>Lay out from right to left.</source>
        <translation>右から左へ配置します。</translation>
    </message>
    <message>
        <source>Print the number of widgets left at exit.</source>
        <translation>終了時に残っているウィジェットの数を出力します。</translation>
    </message>
    <message>
        <source>Usage:</source>
        <translation>使い方:</translation>
    </message>
    <message>
        <source>%1 is given more than once</source>
        <translation>%1 が 2 回以上指定されています</translation>
    </message>
    <message>
        <source>%1 and %2 cannot be used together</source>
        <translation>%1 と %2 は同時に指定できません</translation>
    </message>
    <message>
        <source>the window</source>
        <translation>ウィンドウ</translation>
    </message>
    <message>
        <source>%1 does not apply to %2</source>
        <translation>%1 は %2 には指定できません</translation>
    </message>
    <message>
        <source>--catalog does not apply to %1</source>
        <translation>--catalog は %1 には指定できません</translation>
    </message>
    <message>
        <source>%1 applies to the window only, not to %2</source>
        <translation>%1 はウィンドウだけに指定でき、%2 には指定できません</translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot; for %2</source>
        <translation>%2 に余分な引数 &quot;%1&quot; があります</translation>
    </message>
    <message>
        <source>%1 needs %2</source>
        <translation>%1 には %2 が必要です</translation>
    </message>
    <message>
        <source>argument &quot;%1&quot; is not valid UTF-8, the character encoding of file names: no file can be opened under it</source>
        <translation>引数 &quot;%1&quot; はファイル名の文字コードである UTF-8 として正しくないため、この名前ではファイルを開けません</translation>
    </message>
    <message>
        <source>Pomari: a record of each day&apos;s meals and calories</source>
        <translation>Pomari: 毎日の食事とカロリーの記録</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>オプション:</translation>
    </message>
    <message>
        <source>Arguments:</source>
        <translation>引数:</translation>
    </message>
    <message>
        <source>A record file (.pmr).</source>
        <translation>記録ファイル (.pmr)。</translation>
    </message>
    <message>
        <source>The record file --import-json writes.</source>
        <translation>--import-json が書き込む記録ファイル。</translation>
    </message>
    <message>
        <source>Window system options (the window only):</source>
        <translation>ウィンドウ システムのオプション (ウィンドウだけ):</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>フォルダー %1 を作成できません</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 を読めません: %2</translation>
    </message>
    <message>
        <source>cannot remove %1</source>
        <translation>%1 を削除できません</translation>
    </message>
    <message>
        <source>%1 not found; %2 was not updated</source>
        <translation>%1 が見つからないため、%2 を更新しませんでした</translation>
    </message>
    <message>
        <source>%1 %2 failed%3</source>
        <translation>%1 %2 が失敗しました%3</translation>
    </message>
    <message>
        <source>updated %1</source>
        <translation>%1 を更新しました</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>%1 を読めません</translation>
    </message>
    <message>
        <source>installed %1</source>
        <translation>%1 をインストールしました</translation>
    </message>
    <message>
        <source>set %1=%2 in %3</source>
        <translation>%3 に %1=%2 を設定しました</translation>
    </message>
    <message>
        <source>removed %1</source>
        <translation>%1 を削除しました</translation>
    </message>
    <message>
        <source>removed %1=%2 from %3</source>
        <translation>%3 から %1=%2 を削除しました</translation>
    </message>
    <message>
        <source>Cannot connect to the display (DISPLAY=%1, WAYLAND_DISPLAY=%2).</source>
        <translation>ディスプレイに接続できません。(DISPLAY=%1, WAYLAND_DISPLAY=%2)</translation>
    </message>
    <message>
        <source>Cannot load the window: %1</source>
        <translation>ウィンドウを読み込めません: %1</translation>
    </message>
    <message>
        <source>No display (DISPLAY and WAYLAND_DISPLAY are unset); start it under a virtual display with: xvfb-run -a pomari</source>
        <translation>ディスプレイがありません。xvfb-run -a pomari で起動できます。</translation>
    </message>
</context>
<context>
    <name>RecordJson</name>
    <message>
        <source>unknown member %1</source>
        <translation>不明なメンバー %1</translation>
    </message>
    <message>
        <source>member %1 given twice</source>
        <translation>メンバー %1 が 2 回あります</translation>
    </message>
    <message>
        <source>text after the end of the log</source>
        <translation>記録の終わりの後にテキストがあります</translation>
    </message>
    <message>
        <source>member &quot;%1&quot; is missing</source>
        <translation>メンバー &quot;%1&quot; がありません</translation>
    </message>
    <message>
        <source>JSON error at character %1: %2</source>
        <translation>JSON のエラー (位置 %1): %2</translation>
    </message>
    <message>
        <source>expected &apos;%1&apos;</source>
        <translation>&apos;%1&apos; がありません</translation>
    </message>
    <message>
        <source>date key %1 given twice</source>
        <translation>日付のキー %1 が 2 回あります</translation>
    </message>
    <message>
        <source>control character in a string</source>
        <translation>文字列に制御文字があります</translation>
    </message>
    <message>
        <source>bad \u escape</source>
        <translation>\u のエスケープが正しくありません</translation>
    </message>
    <message>
        <source>bad escape</source>
        <translation>エスケープが正しくありません</translation>
    </message>
    <message>
        <source>unterminated string</source>
        <translation>文字列が閉じていません</translation>
    </message>
    <message>
        <source>JSON error at byte %1: malformed UTF-8</source>
        <translation>JSON のエラー (%1 バイト目): UTF-8 として正しくありません</translation>
    </message>
</context>
</TS>
