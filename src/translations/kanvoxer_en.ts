<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CAboutBox</name>
    <message>
        <source>カンヴォクサ のバージョン情報</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>URLを開きます</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CAudioEngine</name>
    <message>
        <source>（遅延 %1 ms）</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CBaseFrequency</name>
    <message>
        <source>基準音の設定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>基準音(A4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>指定可能範囲 (300 - 600 )</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数字を入力してください。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 から %2 までの数字を入力してください。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CFluidSynthOut</name>
    <message>
        <source>（音色ファイルなし）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>内蔵 GM 音源のオーディオ出力装置を開けませんでした</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>内蔵 GM 音源のオーディオ出力装置が使えなくなりました。音は鳴りません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>内蔵 GM 音源</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CInstrumentSelect</name>
    <message>
        <source>楽器の選択</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIDI 音色一覧</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CMainFrame</name>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>設定(&amp;S)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>名前を付けて保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>開く</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KVX メモリ情報(*.kvx)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CMidiDeviceDialog</name>
    <message>
        <source>MIDI デバイス の選択</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIDI In デバイス</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIDI Out デバイス</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>チューニング方式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GS スケール・チューニング(標準)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MTS オクターブ・チューニング(2バイト形式)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MTS シングル・ノート・チューニング(全128鍵)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>なし</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CMidiPort</name>
    <message>
        <source>SysExバッファの準備に失敗しました</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SysExバッファの書き込みに失敗しました</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SysExバッファの後処理に失敗しました</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPerformance</name>
    <message>
        <source>デハイスなし</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPitchMeterSettingsDialog</name>
    <message>
        <source>出力と同じ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>使わない</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音程メーターの設定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> セント</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 秒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音声システム</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>入力デバイス</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>緑の範囲 (±)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>黄の範囲 (±)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>離した音を目標に残す時間</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>既定の入力</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPitchMeterWindow</name>
    <message>
        <source>音程メーター</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>設定...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>記録を保存...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>まとめを保存...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>消去</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音程メーターは入力なしで開いています。「設定...」でほかの入力を選べます。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音声入力を開けませんでした。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音程の記録ファイルに書き込めません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>入力: %1（%2 Hz）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>入力が途切れました。音程メーターは止まっています。「設定...」で入力を選び直してください。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>入力を使わない設定です。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>入力なし</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>入力なし: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>止まっています。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>記録を保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>まとめを保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV ファイル (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイルに保存できませんでした。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPitchNeedle</name>
    <message>
        <source>鍵盤の音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>いちばん近い音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>・</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n オクターブ上</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n オクターブ下</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>セント</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CRtAudioCapture</name>
    <message>
        <source>入力を使わない設定になっています。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 を使えません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 に入力デバイス「%2」が見つかりません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 に入力デバイスがありません。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CRtAudioOutput</name>
    <message>
        <source>このプログラムには組み込まれていません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>出力装置がありません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JACK サーバーが終了しました</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CRuziZidDoc</name>
    <message>
        <source>無題</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CRuziZidView</name>
    <message>
        <source>MIDI 出力</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>楽器名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音律</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>状態</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>←:半音下げる ↓:そのまま →:半音上げる</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CSmfCommands</name>
    <message>
        <source>スタンダード MIDI ファイル (*.mid *.midi *.smf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1_メモリ%2.mid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SMFをメモリに読み込む</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SMFで書き出す</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SMFを書き出すフォルダ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>チャンネル %1(打楽器)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>チャンネル %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>このファイルには音符のあるチャンネルがいくつもあります。読み込むチャンネル:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SMFを書き出せませんでした。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>書き出したファイル: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>、</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 に8つのメモリを書き出しました。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SMFを読み込めませんでした。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>このファイルには音符がありません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>メモリに入りきらないため、最初の %1 個の音符イベントだけを読み込みました(%2 個は読み込んでいません)。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイルの一部が壊れていたため、読めたところまでを読み込みました。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>メモリ%1 に読み込みました。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CTemperamentSelect</name>
    <message>
        <source>音律の選択</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>サンプル音の再生</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>選択したメモリ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>単位:cent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scalaファイルを読み込む...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scalaファイルに書き出す...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scala スケール (*.scl)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scalaファイルに書き出す</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scalaファイルを読み込む</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scala スケールとキーボード・マッピング (*.scl *.kbm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scala のスケール・ファイル(.scl)を選んでください。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scala ファイルを読み込めませんでした。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>このファイルは基準音(A4)を %1 Hz としています。基準音の設定で変えられます。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>「%1」を音律に加えました。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scala ファイルを書き出せませんでした。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CTemperamentTable</name>
    <message>
        <source>平均律</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CWarmUpDialog</name>
    <message>
        <source>上行</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下行</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上行して下行</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下行して上行</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>なし</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>開始音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最初の和音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>約 %1秒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>約 %1分%2秒</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ウォームアップ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>メモリ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最低音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最高音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>移調の幅</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 半音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>方向</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>くり返し</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 回</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>休み</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 拍</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>テンポ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>合図</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>合図の長さ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>カウント</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>開始</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>メモリ%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>メモリ%1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>停止</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1/%2: %3 を演奏しています</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>カウントしています</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIDI 出力が開いていません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>録音中は始められません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>メモリが空です</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音域に収まる開始音がありません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 ステップ、%2&#x3000;Space: 開始/停止</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 音域外のため飛ばします</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandTable</name>
    <message>
        <source>ファイルを開く</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>既存のファイルを開く</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>作業中の情報を保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>名前を付けて保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>作業中のファイルを新しい名前で保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>名前をつけて保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最近使ったファイル</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>指定のファイルを開く</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SMFをメモリに読み込む...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>スタンダード MIDI ファイルの音符を、選択しているメモリに読み込みます</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SMFをメモリに読み込む</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SMFで書き出す...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>選択しているメモリをスタンダード MIDI ファイルに書き出します</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SMFで書き出す</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>すべてのメモリをSMFで書き出す...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>8つのメモリを、メモリごとに1つのスタンダード MIDI ファイルに書き出します</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>すべてのメモリをSMFで書き出す</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>アプリケーションを終了し、ファイルの保存を指示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>終了</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIDI デバイスの選択</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIDI デバイスを選択します</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>楽器の選択</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>楽器を選択します</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音律の選択</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音律を選択します</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>基準音の設定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>基準音を設定します</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音程メーター</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>歌う声の音程を測って表示します</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ウォームアップ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>選択しているメモリを、開始音を動かしながら自動でくり返し再生します</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>プログラムの説明</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ReadMe.txt を参照します。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ReadMe.txt の参照</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音律定義ファイルの参照</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音律定義ファイル(tuning.txt) を参照します。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>プログラムの情報、バージョン、著作権を表示します</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>現在選択しているメモリに新しいフレーズを録音します</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>選択しているメモリに録音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>新規にファイルを作成</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>新規ファイル</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>演奏を開始します</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>演奏の開始</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>演奏を停止します</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>演奏の停止</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>メモリ%1を選択します</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>メモリ%1を選択</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DataFiles</name>
    <message>
        <source>ユーザーのデータフォルダーがわかりません (HOME が設定されていません)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>フォルダー %1 を作れません</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceOptions</name>
    <message>
        <source>%1: MIDI のシステム &apos;%2&apos; は使えません (alsa, jack, all)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: 音声のシステム &apos;%2&apos; は使えません (pulse, alsa, jack, null)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: 記録するファイルの名前がありません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: 言語 &apos;%2&apos; は使えません (ja, en)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: 先読みは %2 から %3 ミリ秒です (&apos;%4&apos; は使えません)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIDI 機器を探すシステム。省略すると ALSA と JACK の両方から探します。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音を出すシステム。省略すると開けるものを順に試します。null は音を出しません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General MIDI 音源に使う SoundFont (.sf2)。省略するとインストール済みのものを使います。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>オリジナル音源が先に用意しておく音の長さを固定します (20〜200 ミリ秒)。省略すると次の周期から鳴らし、音が途切れたときだけ長くします。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音程メーターが声を聞くシステム。省略すると設定のまま、設定がなければ音を出すシステムと同じです。指定は設定に残ります。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音程メーターの入力デバイスの名前 (一部でも可)。省略すると設定のまま、設定がなければ既定の入力です。指定は設定に残ります。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>起動時に音程メーターを開きます。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音程メーターが聞いている間、測った音程をこの CSV ファイルに書き足します。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>表示の言語 (日本語 ja、英語 en)。省略すると設定のまま、設定がなければデスクトップの言語です。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>カンヴォクサ: 歌の練習のためのキーボード</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (環境変数 %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>この説明を表示して終わります。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>バージョンを表示して終わります。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>起動時に開くメモリ情報ファイル。省略すると新しい「無題」で始まります。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>開く文書は一つだけです。&apos;%1&apos; は開きません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(--help でオプションの一覧を表示します)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelpDocuments</name>
    <message>
        <source>写し先: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>代わりにインストールされたファイル %1 を開きます。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>説明書の写しを作れませんでした。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音律定義ファイルを書き込める場所に写せませんでした。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InstrumentNames</name>
    <message>
        <source>1:グランドピアノ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2:明るいグランドピアノ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3:エレクトリック・グランドピアノ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4:ホンキートンクピアノ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5:エレクトリック・ピアノ1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>6:エレクトリック・ピアノ2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7:チェンバロ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>8:クラビ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>9:チェレスタ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10:鉄琴(グロッケンシュピール)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>11:オルゴール</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>12:ビブラフォン</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>13:マリンバ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>14:木琴(シロフォン)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>15:チューブラー・ベル</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>16:ダルシマー</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>17:オルガン</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>18:打楽器的オルガン</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>19:ロックオルガン</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>20:教会のオルガン</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>21:リードオルガン</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>22:アコーディオン</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>23:ハーモニカ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>24:バンドネオン</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>25:クラッシックギター</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>26:フォークギター</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>27:エレキギター(ジャズ用)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>28:エレキギター(クリーン)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>29:エレキギター(ミュート奏法)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30:エレキギター(オーバードライブをかけた)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>31:エレキギター(ディストーションをかけた)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>32:エレキギター(ピッキング・ハーモニクス)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>33:ウッドベース</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>34:エレクトリック・ベース(指)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>35:エレクトリック・ベース(ピック)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>36:フレットレス・ベース</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>37:チョッパー・ベース1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>38:チョッパー・ベース2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>39:シンセベース1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>40:シンセベース2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>41:バイオリン</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>42:ビオラ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>43:チェロ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>44:コントラバス</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>45:トレモロ奏法の弦楽器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>46:ピチカート奏法の弦楽器</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>47:ハープ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>48:ティンパニー</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>49:弦楽器のアンサンブル1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>50:弦楽器のアンサンブル2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>51:シンセ・ストリングス1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>52:シンセ・ストリングス2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>53:合唱団(アー)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>54:声(ウー)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>55:シンセボイス</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>56:オーケストラ・ヒット</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>57:トランペット</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>58:トロンボーン</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>59:チューバ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>60:トランペット(ミュートをつけた)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>61:ホルン</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>62:ブラス</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>63:シンセ・ブラス1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>64:シンセ・ブラス2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>65:ソプラノサックス</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>66:アルトサックス</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>67:テナーサックス</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>68:バリトンサックス</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>69:オーボエ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>70:イングリッシュ・ホルン</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>71:ファゴット(バスーン)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>72:クラリネット</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>73:ピッコロ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>74:フルート</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>75:リコーダー</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>76:パン・フルート</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>77:ビンを横から吹いた音(ボトル・ブロー)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>78:尺八</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>79:ホイッスル</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>80:オカリナ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>81:シンセリード1(square)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>82:シンセリード2(sawtooth)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>83:シンセリード3(calliope)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>84:シンセリード4(chiff)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>85:シンセリード5(charang)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>86:シンセリード6(voice)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>87:シンセリード7(fifths)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>88:シンセリード8(bass + lead)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>89:シンセパッド1(new age)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>90:シンセパッド2(warm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>91:シンセパッド3(polysynth)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>92:シンセパッド4(choir)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>93:シンセパッド5(bowed)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>94:シンセパッド6(metallic)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>95:シンセパッド7(halo)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>96:シンセパッド8(sweep)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>97:効果音1(rain)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>98:効果音2(soundtrack)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>99:効果音3(crystal)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>100:効果音4(atmosphere)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>101:効果音5(brightness)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>102:効果音6(goblins)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>103:効果音7(echoes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>104:効果音8(sci-fi)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>105:シタール</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>106:バンジョー</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>107:三味線</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>108:琴</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>109:カリンバ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>110:バグパイプ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>111:フィドル</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>112:シャーナイ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>113:鈴(ベル)の音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>114:アゴゴ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>115:スティールドラム</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>116:ウッドブロック</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>117:太鼓</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>118:タム</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>119:シンセ・タム</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>120:リバース・シンバル</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>121:フレットノイズ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>122:ブレス・ノイズ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>123:打ち寄せる波</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>124:小鳥のさえずり</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>125:電話の鳴る音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>126:ヘリコプター</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>127:拍手</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>128:ピストルの発砲音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>オリジナル音源</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MemoryCommands</name>
    <message>
        <source>メモリ情報(%1) %2 再生</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>メモリ情報(%1) %2 録音</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>演奏</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MemoryDocument</name>
    <message>
        <source>書き込みに失敗しました</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>読み込みに失敗しました</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Scala</name>
    <message>
        <source>%1 に書き込めません: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 を読めません: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 が大きすぎます。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音律定義ファイルを置くフォルダがありません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音律定義ファイルには %1 個までしか音律を書けません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 を作れません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>値を読み取れません: 「%1」</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>比の数の桁が多すぎます: 「%1」</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>負の比は音の高さになりません: 「%1」</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0 を含む比は音の高さになりません: 「%1」</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 から %2 までの数ではありません: 「%3」</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイルが大きすぎます(%1 KiB まで読み込めます)。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 の %2 行目: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音の数を読み取れません: 「%1」</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音の数 %1 はこのファイルの大きさに合いません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>スケールの説明の行がありません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音の数の行がありません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音の数は %1 ですが、ファイルには音の高さが %2 個しかありません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>パターンの鍵の数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最初の鍵</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最後の鍵</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中央の鍵</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>基準の鍵</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>基準の鍵の周波数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>オクターブにあたる音度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>周波数は正の数でなければなりません: 「%1」</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイルが途中で終わっています(%1の行がありません)。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイルを開けません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイルを読めません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音の数が %1 です。読み込めるのは12音のスケールだけです。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>キーボード・マッピングの鍵の数が合いません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>基準の鍵 %1 に音が割り当てられていません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 の音が平均律から %2 セント離れています。音律にできるのは ±1200 セントまでです。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>キーボード・マッピングで音の割り当てられていない鍵は平均律のままにしました: %1。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>このスケールは 2/1 でなく %1 セントごとに繰り返します。中央の鍵 %2 からの12鍵を音律にしたので、ほかのオクターブはファイルの高さと違います。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>このキーボード・マッピングは12鍵ごとに1オクターブ上がる形ではありません。中央の鍵 %1 からの12鍵を音律にしたので、ほかのオクターブはファイルの高さと違います。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIDI 音源へのスケール・チューニングで送れるのは -64 から +63 セントまでです。次の音は MIDI 音源では範囲の端の値になります(内蔵音源と内蔵 GM 音源は正確に鳴らします): %1。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Smf</name>
    <message>
        <source>ファイルが大きすぎます(%1 MiB まで読み込めます)。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Standard MIDI File ではありません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>形式 2 の Standard MIDI File は読み込めません(形式 0 と 1 を読み込めます)。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Standard MIDI File の形式 %1 は読み込めません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>時間の単位が読み取れません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>トラックがありません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイルを開けません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイルを読めません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>このファイルには音符がありません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>チャンネル %1 には音符がありません。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WarmUp</name>
    <message>
        <source>ウォームアップ(%1) %2/%3: %4</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WaveOut</name>
    <message>
        <source>オーディオ出力装置を開けませんでした</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>オーディオ出力装置を閉じられませんでした</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>音声バッファのメモリを確保できませんでした</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>オーディオ出力装置が使えなくなりました。音は鳴りません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>（オーディオ出力なし）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>別のオーディオシステムで鳴らすには、--audio-api=pulse、alsa、jack のいずれかを付けて起動してください。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>「MIDI デバイス の選択」を閉じたとき、または次に起動したときに、もう一度開きます。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
