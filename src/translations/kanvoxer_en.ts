<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>AudioOutputNotices</name>
    <message>
        <source>オリジナル音源と内蔵 GM 音源のオーディオ出力装置を開けませんでした</source>
        <translation>The built-in synthesizer and the built-in GM synthesizer could not open the audio output</translation>
    </message>
    <message>
        <source>オリジナル音源と内蔵 GM 音源のオーディオ出力装置が使えなくなりました。音は鳴りません</source>
        <translation>The built-in synthesizer and the built-in GM synthesizer lost their audio output. They make no sound</translation>
    </message>
</context>
<context>
    <name>CAboutBox</name>
    <message>
        <source>カンヴォクサ のバージョン情報</source>
        <translation>About カンヴォクサ</translation>
    </message>
    <message>
        <source>URLを開きます</source>
        <translation>Opens the web address</translation>
    </message>
</context>
<context>
    <name>CAudioEngine</name>
    <message>
        <source>（遅延 %1 ms）</source>
        <translation> (latency %1 ms)</translation>
    </message>
</context>
<context>
    <name>CBaseFrequency</name>
    <message>
        <source>基準音の設定</source>
        <translation>Base Frequency</translation>
    </message>
    <message>
        <source>基準音(A4)</source>
        <translation>Pitch of A4</translation>
    </message>
    <message>
        <source>指定可能範囲 (300 - 600 )</source>
        <translation>Allowed range (300 - 600)</translation>
    </message>
    <message>
        <source>数字を入力してください。</source>
        <translation>Please enter a number.</translation>
    </message>
    <message>
        <source>%1 から %2 までの数字を入力してください。</source>
        <translation>Please enter a number from %1 to %2.</translation>
    </message>
</context>
<context>
    <name>CFluidSynthOut</name>
    <message>
        <source>（音色ファイルなし）</source>
        <translation> (no SoundFont)</translation>
    </message>
    <message>
        <source>内蔵 GM 音源のオーディオ出力装置を開けませんでした</source>
        <translation>The built-in GM synthesizer could not open the audio output</translation>
    </message>
    <message>
        <source>内蔵 GM 音源のオーディオ出力装置が使えなくなりました。音は鳴りません</source>
        <translation>The built-in GM synthesizer lost its audio output. It makes no sound</translation>
    </message>
    <message>
        <source>内蔵 GM 音源</source>
        <translation>Built-in GM synthesizer</translation>
    </message>
</context>
<context>
    <name>CInstrumentSelect</name>
    <message>
        <source>楽器の選択</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>MIDI 音色一覧</source>
        <translation>MIDI instruments</translation>
    </message>
</context>
<context>
    <name>CMainFrame</name>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>設定(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>名前を付けて保存</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>KVX メモリ情報(*.kvx)</source>
        <translation>KVX memories (*.kvx)</translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>%1 への変更を保存しますか?</source>
        <translation>Save the changes to %1?</translation>
    </message>
    <message>
        <source>保存しないと、録音したフレーズなど、最後に保存してからの変更は失われます。</source>
        <translation>If you do not save, the changes since the last save, recorded phrases among them, are lost.</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存しない</source>
        <translation>Don&apos;t Save</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>前回は保存していない変更を残したまま終了しました。そのときのメモリを開きますか?</source>
        <translation>The program ended last time with changes that were not saved. Open the memories as they were then?</translation>
    </message>
    <message>
        <source>文書: %1
開かないときは、写しを %2 に残します。</source>
        <translation>Document: %1
If you do not open them, the copy is kept as %2.</translation>
    </message>
    <message>
        <source>開かない</source>
        <translation>Don&apos;t Open</translation>
    </message>
</context>
<context>
    <name>CMidiDeviceDialog</name>
    <message>
        <source>MIDI デバイス の選択</source>
        <translation>MIDI Devices</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>MIDI In デバイス</source>
        <translation>MIDI In device</translation>
    </message>
    <message>
        <source>MIDI Out デバイス</source>
        <translation>MIDI Out device</translation>
    </message>
    <message>
        <source>チューニング方式</source>
        <translation>Tuning method</translation>
    </message>
    <message>
        <source>GS スケール・チューニング(標準)</source>
        <translation>GS scale tuning (standard)</translation>
    </message>
    <message>
        <source>MTS オクターブ・チューニング(2バイト形式)</source>
        <translation>MTS octave tuning (2-byte form)</translation>
    </message>
    <message>
        <source>MTS シングル・ノート・チューニング(全128鍵)</source>
        <translation>MTS single-note tuning (all 128 keys)</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>CMidiPort</name>
    <message>
        <source>SysExバッファの準備に失敗しました</source>
        <translation>Could not prepare the SysEx buffer</translation>
    </message>
    <message>
        <source>SysExバッファの書き込みに失敗しました</source>
        <translation>Could not send the SysEx buffer</translation>
    </message>
</context>
<context>
    <name>Performance</name>
    <message>
        <source>デハイスなし</source>
        <translation>No device</translation>
    </message>
</context>
<context>
    <name>CPitchMeterSettingsDialog</name>
    <message>
        <source>出力と同じ</source>
        <translation>Same as output</translation>
    </message>
    <message>
        <source>使わない</source>
        <translation>Not used</translation>
    </message>
    <message>
        <source>音程メーターの設定</source>
        <translation>Pitch Meter Settings</translation>
    </message>
    <message>
        <source> セント</source>
        <translation> cents</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>音声システム</source>
        <translation>Audio system</translation>
    </message>
    <message>
        <source>入力デバイス</source>
        <translation>Input device</translation>
    </message>
    <message>
        <source>緑の範囲 (±)</source>
        <translation>Green range (±)</translation>
    </message>
    <message>
        <source>黄の範囲 (±)</source>
        <translation>Yellow range (±)</translation>
    </message>
    <message>
        <source>離した音を目標に残す時間</source>
        <translation>Keep a released note as target for</translation>
    </message>
    <message>
        <source>既定の入力</source>
        <translation>Default input</translation>
    </message>
</context>
<context>
    <name>CPitchMeterWindow</name>
    <message>
        <source>音程メーター</source>
        <translation>Pitch Meter</translation>
    </message>
    <message>
        <source>設定...</source>
        <translation>Settings...</translation>
    </message>
    <message>
        <source>記録を保存...</source>
        <translation>Save Log...</translation>
    </message>
    <message>
        <source>まとめを保存...</source>
        <translation>Save Summary...</translation>
    </message>
    <message>
        <source>消去</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>音程メーターは入力なしで開いています。「設定...」でほかの入力を選べます。</source>
        <translation>The pitch meter is open without an input. Choose another input under &quot;Settings...&quot;.</translation>
    </message>
    <message>
        <source>音声入力を開けませんでした。</source>
        <translation>Could not open the audio input.</translation>
    </message>
    <message>
        <source>音程の記録ファイルに書き込めません。</source>
        <translation>Cannot write to the pitch log file.</translation>
    </message>
    <message>
        <source>入力: %1（%2 Hz）</source>
        <translation>Input: %1 (%2 Hz)</translation>
    </message>
    <message>
        <source>入力が途切れました。音程メーターは止まっています。「設定...」で入力を選び直してください。</source>
        <translation>The input was lost. The pitch meter has stopped. Choose the input again under &quot;Settings...&quot;.</translation>
    </message>
    <message>
        <source>入力を使わない設定です。</source>
        <translation>No input: the audio system is set to “Not used”.</translation>
    </message>
    <message>
        <source>入力なし</source>
        <translation>No input</translation>
    </message>
    <message>
        <source>入力なし: %1</source>
        <translation>No input: %1</translation>
    </message>
    <message>
        <source>止まっています。</source>
        <translation>Stopped.</translation>
    </message>
    <message>
        <source>記録を保存</source>
        <translation>Save Log</translation>
    </message>
    <message>
        <source>まとめを保存</source>
        <translation>Save Summary</translation>
    </message>
    <message>
        <source>CSV ファイル (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>ファイルに保存できませんでした。</source>
        <translation>Could not save the file.</translation>
    </message>
</context>
<context>
    <name>CPitchNeedle</name>
    <message>
        <source>鍵盤の音</source>
        <translation>Keyboard note</translation>
    </message>
    <message>
        <source>いちばん近い音</source>
        <translation>Nearest note</translation>
    </message>
    <message>
        <source>・</source>
        <translation> · </translation>
    </message>
    <message numerus="yes">
        <source>%n オクターブ上</source>
        <translation>
            <numerusform>%n octave up</numerusform>
            <numerusform>%n octaves up</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n オクターブ下</source>
        <translation>
            <numerusform>%n octave down</numerusform>
            <numerusform>%n octaves down</numerusform>
        </translation>
    </message>
    <message>
        <source>セント</source>
        <translation>cents</translation>
    </message>
</context>
<context>
    <name>CRtAudioCapture</name>
    <message>
        <source>入力を使わない設定になっています。</source>
        <translation>No input: the audio system is set to “Not used”.</translation>
    </message>
    <message>
        <source>%1 を使えません。</source>
        <translation>%1 is not available.</translation>
    </message>
    <message>
        <source>%1 に入力デバイス「%2」が見つかりません。</source>
        <translation>%1 has no input device &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>%1 に入力デバイスがありません。</source>
        <translation>%1 has no input device.</translation>
    </message>
    <message>
        <source>JACK サーバーが動いていません。</source>
        <translation>The JACK server is not running.</translation>
    </message>
</context>
<context>
    <name>CRtAudioOutput</name>
    <message>
        <source>このプログラムには組み込まれていません</source>
        <translation>not built into this program</translation>
    </message>
    <message>
        <source>出力装置がありません</source>
        <translation>no output device</translation>
    </message>
    <message>
        <source>JACK サーバーが終了しました</source>
        <translation>the JACK server has stopped</translation>
    </message>
    <message>
        <source>JACK サーバーが動いていません</source>
        <translation>the JACK server is not running</translation>
    </message>
</context>
<context>
    <name>MemoriesDocument</name>
    <message>
        <source>無題</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>ファイルが見つかりません。</source>
        <translation>The file was not found.</translation>
    </message>
    <message>
        <source>このファイルを読む権限がありません。</source>
        <translation>You have no permission to read this file.</translation>
    </message>
    <message>
        <source>フォルダや装置は開けません。</source>
        <translation>A folder or a device cannot be opened.</translation>
    </message>
    <message>
        <source>カンヴォクサのメモリ情報ファイルではありません（文字でないバイトがあります）。</source>
        <translation>This is not a memory file of カンヴォクサ (it holds bytes that are no text).</translation>
    </message>
    <message>
        <source>カンヴォクサのメモリ情報ファイルではありません（読める行が一つもありません）。</source>
        <translation>This is not a memory file of カンヴォクサ (not one line of it can be read).</translation>
    </message>
    <message>
        <source>%1 行目: 出来事「%2」が16進数ではありません</source>
        <translation>Line %1: the event &quot;%2&quot; is not a hexadecimal number</translation>
    </message>
    <message>
        <source>%1 行目: 時刻「%2」が数ではありません</source>
        <translation>Line %1: the time &quot;%2&quot; is not a number</translation>
    </message>
    <message>
        <source>%1 行目: 行末の「%2」は出来事と時刻の組になっていないため読み込みませんでした</source>
        <translation>Line %1: &quot;%2&quot; at the end of the line is no pair of event and time and was left out</translation>
    </message>
    <message>
        <source>%1 行目: 1000 組を超える出来事は読み込みませんでした</source>
        <translation>Line %1: the events beyond 1000 were left out</translation>
    </message>
    <message>
        <source>%1 行目: 最初の音の「%2」が16進数ではありません</source>
        <translation>Line %1: the first note &quot;%2&quot; is not a hexadecimal number</translation>
    </message>
    <message>
        <source>ほか %1 件</source>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>読めない値は頭の読める数字まで（なければ 0）として読み込みました。</source>
        <translation>Values that could not be read were read as far as their leading digits (0 if none).</translation>
    </message>
    <message>
        <source>メモリ情報ファイルに読めない値がありました。</source>
        <translation>The memory file holds values that could not be read.</translation>
    </message>
</context>
<context>
    <name>KeyboardView</name>
    <message>
        <source>MIDI 出力</source>
        <translation>MIDI Out</translation>
    </message>
    <message>
        <source>楽器名</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>音律</source>
        <translation>Tuning</translation>
    </message>
    <message>
        <source>状態</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>←:半音下げる ↓:そのまま →:半音上げる</source>
        <translation>←:semitone down ↓:same →:semitone up</translation>
    </message>
</context>
<context>
    <name>CSmfCommands</name>
    <message>
        <source>スタンダード MIDI ファイル (*.mid *.midi *.smf)</source>
        <translation>Standard MIDI files (*.mid *.midi *.smf)</translation>
    </message>
    <message>
        <source>%1_メモリ%2.mid</source>
        <translation>%1_memory%2.mid</translation>
    </message>
    <message>
        <source>SMFをメモリに読み込む</source>
        <translation>Import SMF into Memory</translation>
    </message>
    <message>
        <source>SMFで書き出す</source>
        <translation>Export Memory as SMF</translation>
    </message>
    <message>
        <source>SMFを書き出すフォルダ</source>
        <translation>Folder for the SMF files</translation>
    </message>
    <message>
        <source>チャンネル %1(打楽器)</source>
        <translation>Channel %1 (percussion)</translation>
    </message>
    <message>
        <source>チャンネル %1</source>
        <translation>Channel %1</translation>
    </message>
    <message>
        <source>このファイルには音符のあるチャンネルがいくつもあります。読み込むチャンネル:</source>
        <translation>This file has notes on several channels. Channel to import:</translation>
    </message>
    <message>
        <source>SMFを書き出せませんでした。</source>
        <translation>Could not export the SMF.</translation>
    </message>
    <message>
        <source>書き出したファイル: %1</source>
        <translation>Files written: %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1 に8つのメモリを書き出しました。</source>
        <translation>The eight memories were written to %1.</translation>
    </message>
    <message>
        <source>SMFを読み込めませんでした。</source>
        <translation>Could not import the SMF.</translation>
    </message>
    <message>
        <source>このファイルには音符がありません。</source>
        <translation>This file has no notes.</translation>
    </message>
    <message>
        <source>メモリに入りきらないため、最初の %1 個の音符イベントだけを読み込みました(%2 個は読み込んでいません)。</source>
        <translation>The memory is too small: only the first %1 note events were imported (%2 were left out).</translation>
    </message>
    <message>
        <source>ファイルの一部が壊れていたため、読めたところまでを読み込みました。</source>
        <translation>Part of the file is damaged; everything up to that point was imported.</translation>
    </message>
    <message>
        <source>メモリ%1 に読み込みました。</source>
        <translation>Imported into memory %1.</translation>
    </message>
</context>
<context>
    <name>CTemperamentSelect</name>
    <message>
        <source>音律の選択</source>
        <translation>Temperament</translation>
    </message>
    <message>
        <source>サンプル音の再生</source>
        <translation>Play a sample</translation>
    </message>
    <message>
        <source>選択したメモリ</source>
        <translation>Selected memory</translation>
    </message>
    <message>
        <source>単位:cent</source>
        <translation>Unit: cent</translation>
    </message>
    <message>
        <source>Scalaファイルを読み込む...</source>
        <translation>Import Scala File...</translation>
    </message>
    <message>
        <source>Scalaファイルに書き出す...</source>
        <translation>Export Scala File...</translation>
    </message>
    <message>
        <source>Scala スケール (*.scl)</source>
        <translation>Scala scales (*.scl)</translation>
    </message>
    <message>
        <source>Scalaファイルに書き出す</source>
        <translation>Export Scala File</translation>
    </message>
    <message>
        <source>Scalaファイルを読み込む</source>
        <translation>Import Scala File</translation>
    </message>
    <message>
        <source>Scala スケールとキーボード・マッピング (*.scl *.kbm)</source>
        <translation>Scala scales and keyboard mappings (*.scl *.kbm)</translation>
    </message>
    <message>
        <source>Scala のスケール・ファイル(.scl)を選んでください。</source>
        <translation>Please choose a Scala scale file (.scl).</translation>
    </message>
    <message>
        <source>Scala ファイルを読み込めませんでした。</source>
        <translation>Could not import the Scala file.</translation>
    </message>
    <message>
        <source>このファイルは基準音(A4)を %1 Hz としています。基準音の設定で変えられます。</source>
        <translation>This file sets the base frequency (A4) to %1 Hz. You can change it under Base Frequency.</translation>
    </message>
    <message>
        <source>「%1」を音律に加えました。</source>
        <translation>&quot;%1&quot; was added to the temperaments.</translation>
    </message>
    <message>
        <source>Scala ファイルを書き出せませんでした。</source>
        <translation>Could not export the Scala file.</translation>
    </message>
    <message>
        <source>音律の一覧</source>
        <translation>Temperaments</translation>
    </message>
</context>
<context>
    <name>CTemperamentTable</name>
    <message>
        <source>平均律</source>
        <translation>Equal temperament</translation>
    </message>
</context>
<context>
    <name>CViewAccessible</name>
    <message>
        <source>鍵盤</source>
        <translation>Keyboard</translation>
    </message>
    <message>
        <source>鳴っている音はありません</source>
        <translation>No notes sounding</translation>
    </message>
    <message>
        <source>%1 が鳴っています</source>
        <translation>%1 sounding</translation>
    </message>
    <message>
        <source>%1。状態: %2</source>
        <translation>%1. Status: %2</translation>
    </message>
</context>
<context>
    <name>CWarmUpDialog</name>
    <message>
        <source>上行</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>下行</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>上行して下行</source>
        <translation>Up, then down</translation>
    </message>
    <message>
        <source>下行して上行</source>
        <translation>Down, then up</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>開始音</source>
        <translation>Starting note</translation>
    </message>
    <message>
        <source>最初の和音</source>
        <translation>First chord</translation>
    </message>
    <message>
        <source>約 %1秒</source>
        <translation>about %1 s</translation>
    </message>
    <message>
        <source>約 %1分%2秒</source>
        <translation>about %1 min %2 s</translation>
    </message>
    <message>
        <source>ウォームアップ</source>
        <translation>Warm-up</translation>
    </message>
    <message>
        <source>メモリ</source>
        <translation>Memory</translation>
    </message>
    <message>
        <source>最低音</source>
        <translation>Lowest note</translation>
    </message>
    <message>
        <source>最高音</source>
        <translation>Highest note</translation>
    </message>
    <message>
        <source>移調の幅</source>
        <translation>Step</translation>
    </message>
    <message numerus="yes">
        <source> 半音</source>
        <translation>
            <numerusform> semitone</numerusform>
            <numerusform> semitones</numerusform>
        </translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>くり返し</source>
        <translation>Repeats</translation>
    </message>
    <message numerus="yes">
        <source> 回</source>
        <translation>
            <numerusform> time</numerusform>
            <numerusform> times</numerusform>
        </translation>
    </message>
    <message>
        <source>休み</source>
        <translation>Rest</translation>
    </message>
    <message numerus="yes">
        <source> 拍</source>
        <translation>
            <numerusform> beat</numerusform>
            <numerusform> beats</numerusform>
        </translation>
    </message>
    <message>
        <source>テンポ</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>合図</source>
        <translation>Cue</translation>
    </message>
    <message>
        <source>合図の長さ</source>
        <translation>Cue length</translation>
    </message>
    <message>
        <source>カウント</source>
        <translation>Count-in</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>メモリ%1</source>
        <translation>Memory %1</translation>
    </message>
    <message>
        <source>メモリ%1 %2</source>
        <translation>Memory %1 %2</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>%1/%2: %3 を演奏しています</source>
        <translation>%1/%2: playing from %3</translation>
    </message>
    <message>
        <source>カウントしています</source>
        <translation>Counting in</translation>
    </message>
    <message>
        <source>MIDI 出力が開いていません</source>
        <translation>No MIDI output is open</translation>
    </message>
    <message>
        <source>録音中は始められません</source>
        <translation>Cannot start while recording</translation>
    </message>
    <message>
        <source>メモリが空です</source>
        <translation>The memory is empty</translation>
    </message>
    <message>
        <source>音域に収まる開始音がありません</source>
        <translation>No starting note fits the range</translation>
    </message>
    <message>
        <source>%1 ステップ、%2&#x3000;Space: 開始/停止</source>
        <translation>%1 steps, %2    Space: start/stop</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 音域外のため飛ばします</source>
        <translation>%1 out of range, skipped</translation>
    </message>
</context>
<context>
    <name>CommandTable</name>
    <message>
        <source>ファイルを開く</source>
        <translation>&amp;Open...</translation>
    </message>
    <message>
        <source>既存のファイルを開く</source>
        <translation>Open an existing file</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>作業中の情報を保存</source>
        <translation>Save the current memories</translation>
    </message>
    <message>
        <source>名前を付けて保存</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>作業中のファイルを新しい名前で保存</source>
        <translation>Save the current file under a new name</translation>
    </message>
    <message>
        <source>名前をつけて保存</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>最近使ったファイル</source>
        <translation>Recent File</translation>
    </message>
    <message>
        <source>指定のファイルを開く</source>
        <translation>Open this file</translation>
    </message>
    <message>
        <source>SMFをメモリに読み込む...</source>
        <translation>&amp;Import SMF into Memory...</translation>
    </message>
    <message>
        <source>スタンダード MIDI ファイルの音符を、選択しているメモリに読み込みます</source>
        <translation>Import the notes of a Standard MIDI File into the selected memory</translation>
    </message>
    <message>
        <source>SMFをメモリに読み込む</source>
        <translation>Import SMF into Memory</translation>
    </message>
    <message>
        <source>SMFで書き出す...</source>
        <translation>&amp;Export Memory as SMF...</translation>
    </message>
    <message>
        <source>選択しているメモリをスタンダード MIDI ファイルに書き出します</source>
        <translation>Export the selected memory as a Standard MIDI File</translation>
    </message>
    <message>
        <source>SMFで書き出す</source>
        <translation>Export Memory as SMF</translation>
    </message>
    <message>
        <source>すべてのメモリをSMFで書き出す...</source>
        <translation>Export A&amp;ll Memories as SMF...</translation>
    </message>
    <message>
        <source>8つのメモリを、メモリごとに1つのスタンダード MIDI ファイルに書き出します</source>
        <translation>Export the eight memories, one Standard MIDI File each</translation>
    </message>
    <message>
        <source>すべてのメモリをSMFで書き出す</source>
        <translation>Export All Memories as SMF</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>アプリケーションを終了し、ファイルの保存を指示</source>
        <translation>Quit the application, offering to save the file</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>MIDI デバイスの選択</source>
        <translation>&amp;MIDI Devices...</translation>
    </message>
    <message>
        <source>MIDI デバイスを選択します</source>
        <translation>Choose the MIDI devices</translation>
    </message>
    <message>
        <source>楽器の選択</source>
        <translation>&amp;Instrument...</translation>
    </message>
    <message>
        <source>楽器を選択します</source>
        <translation>Choose the instrument</translation>
    </message>
    <message>
        <source>音律の選択</source>
        <translation>&amp;Temperament...</translation>
    </message>
    <message>
        <source>音律を選択します</source>
        <translation>Choose the temperament</translation>
    </message>
    <message>
        <source>基準音の設定</source>
        <translation>&amp;Base Frequency...</translation>
    </message>
    <message>
        <source>基準音を設定します</source>
        <translation>Set the base frequency</translation>
    </message>
    <message>
        <source>音程メーター</source>
        <translation>&amp;Pitch Meter</translation>
    </message>
    <message>
        <source>歌う声の音程を測って表示します</source>
        <translation>Measure and show the pitch of the singing voice</translation>
    </message>
    <message>
        <source>ウォームアップ</source>
        <translation>&amp;Warm-up...</translation>
    </message>
    <message>
        <source>選択しているメモリを、開始音を動かしながら自動でくり返し再生します</source>
        <translation>Repeat the selected memory by itself, moving its starting note</translation>
    </message>
    <message>
        <source>プログラムの説明</source>
        <translation>&amp;Read Me</translation>
    </message>
    <message>
        <source>ReadMe.txt を参照します。</source>
        <translation>Open the program description (ReadMe-en.txt).</translation>
    </message>
    <message>
        <source>ReadMe.txt の参照</source>
        <translation>Open ReadMe-en.txt</translation>
    </message>
    <message>
        <source>音律定義ファイルの参照</source>
        <translation>&amp;Temperament Definitions</translation>
    </message>
    <message>
        <source>音律定義ファイル(tuning.txt) を参照します。</source>
        <translation>Open the temperament definitions file (tuning.txt).</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)...</source>
        <translation>&amp;About カンヴォクサ...</translation>
    </message>
    <message>
        <source>プログラムの情報、バージョン、著作権を表示します</source>
        <translation>Show the program information, version and copyright</translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation>About</translation>
    </message>
    <message>
        <source>現在選択しているメモリに新しいフレーズを録音します</source>
        <translation>Record a new phrase into the selected memory</translation>
    </message>
    <message>
        <source>選択しているメモリに録音</source>
        <translation>Record into the selected memory</translation>
    </message>
    <message>
        <source>新規にファイルを作成</source>
        <translation>Create a new file</translation>
    </message>
    <message>
        <source>新規ファイル</source>
        <translation>New file</translation>
    </message>
    <message>
        <source>演奏を開始します</source>
        <translation>Start playing</translation>
    </message>
    <message>
        <source>演奏の開始</source>
        <translation>Start playing</translation>
    </message>
    <message>
        <source>演奏を停止します</source>
        <translation>Stop playing</translation>
    </message>
    <message>
        <source>演奏の停止</source>
        <translation>Stop playing</translation>
    </message>
    <message>
        <source>メモリ%1を選択します</source>
        <translation>Select memory %1</translation>
    </message>
    <message>
        <source>メモリ%1を選択</source>
        <translation>Select memory %1</translation>
    </message>
    <message>
        <source>ファイルを開く</source>
        <comment>tooltip</comment>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存</source>
        <comment>tooltip</comment>
        <translation>Save</translation>
    </message>
    <message>
        <source>MIDI デバイスの選択</source>
        <comment>tooltip</comment>
        <translation>MIDI Devices</translation>
    </message>
    <message>
        <source>楽器の選択</source>
        <comment>tooltip</comment>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>音律の選択</source>
        <comment>tooltip</comment>
        <translation>Temperament</translation>
    </message>
    <message>
        <source>基準音の設定</source>
        <comment>tooltip</comment>
        <translation>Base Frequency</translation>
    </message>
    <message>
        <source>音程メーター</source>
        <comment>tooltip</comment>
        <translation>Pitch Meter</translation>
    </message>
    <message>
        <source>ウォームアップ</source>
        <comment>tooltip</comment>
        <translation>Warm-up</translation>
    </message>
    <message>
        <source>音律定義ファイルの参照</source>
        <comment>tooltip</comment>
        <translation>Temperament Definitions</translation>
    </message>
</context>
<context>
    <name>DataFiles</name>
    <message>
        <source>ユーザーのデータフォルダーがわかりません (HOME が設定されていません)</source>
        <translation>The user&apos;s data folder is unknown (HOME is not set)</translation>
    </message>
    <message>
        <source>フォルダー %1 を作れません</source>
        <translation>Cannot create the folder %1</translation>
    </message>
</context>
<context>
    <name>DeviceOptions</name>
    <message>
        <source>%1: MIDI のシステム &apos;%2&apos; は使えません (alsa, jack, all)</source>
        <translation>%1: the MIDI system &apos;%2&apos; is not available (alsa, jack, all)</translation>
    </message>
    <message>
        <source>%1: 音声のシステム &apos;%2&apos; は使えません (pulse, alsa, jack, null)</source>
        <translation>%1: the audio system &apos;%2&apos; is not available (pulse, alsa, jack, null)</translation>
    </message>
    <message>
        <source>%1: 記録するファイルの名前がありません</source>
        <translation>%1: the name of the log file is missing</translation>
    </message>
    <message>
        <source>%1: 言語 &apos;%2&apos; は使えません (ja, en)</source>
        <translation>%1: the language &apos;%2&apos; is not available (ja, en)</translation>
    </message>
    <message>
        <source>%1: 先読みは %2 から %3 ミリ秒です (&apos;%4&apos; は使えません)</source>
        <translation>%1: the lead is %2 to %3 milliseconds (&apos;%4&apos; cannot be used)</translation>
    </message>
    <message>
        <source>MIDI 機器を探すシステム。省略すると ALSA と JACK の両方から探します。</source>
        <translation>The system to look for MIDI devices in. Without it, both ALSA and JACK are searched.</translation>
    </message>
    <message>
        <source>音を出すシステム。省略すると開けるものを順に試します。null は音を出しません。</source>
        <translation>The system that plays the sound. Without it, each is tried in turn until one opens. null plays no sound.</translation>
    </message>
    <message>
        <source>General MIDI 音源に使う SoundFont (.sf2)。省略するとインストール済みのものを使います。</source>
        <translation>The SoundFont (.sf2) of the General MIDI synthesizer. Without it, an installed one is used.</translation>
    </message>
    <message>
        <source>オリジナル音源が先に用意しておく音の長さを固定します (20〜200 ミリ秒)。省略すると次の周期から鳴らし、音が途切れたときだけ長くします。</source>
        <translation>Fixes how far ahead the built-in synthesizer prepares its sound (20 to 200 milliseconds). Without it, sound starts from the next period and the lead grows only when the sound breaks up.</translation>
    </message>
    <message>
        <source>音程メーターが声を聞くシステム。省略すると設定のまま、設定がなければ音を出すシステムと同じです。指定は設定に残ります。</source>
        <translation>The system the pitch meter listens on. Without it, the setting stays; without a setting, the same as the sound output. The choice is kept in the settings.</translation>
    </message>
    <message>
        <source>音程メーターの入力デバイスの名前 (一部でも可)。省略すると設定のまま、設定がなければ既定の入力です。指定は設定に残ります。</source>
        <translation>The name of the pitch meter&apos;s input device (a part will do). Without it, the setting stays; without a setting, the default input. The choice is kept in the settings.</translation>
    </message>
    <message>
        <source>起動時に音程メーターを開きます。</source>
        <translation>Opens the pitch meter at start.</translation>
    </message>
    <message>
        <source>音程メーターが聞いている間、測った音程をこの CSV ファイルに書き足します。</source>
        <translation>While the pitch meter listens, appends the measured pitches to this CSV file.</translation>
    </message>
    <message>
        <source>表示の言語 (日本語 ja、英語 en)。省略すると設定のまま、設定がなければデスクトップの言語です。</source>
        <translation>The language of the texts (ja Japanese, en English). Without it, the setting; without a setting, the desktop&apos;s language.</translation>
    </message>
    <message>
        <source>カンヴォクサ: 歌の練習のためのキーボード</source>
        <translation>カンヴォクサ: a practice keyboard for singers</translation>
    </message>
    <message>
        <source> (環境変数 %1)</source>
        <translation> (environment variable %1)</translation>
    </message>
    <message>
        <source>この説明を表示して終わります。</source>
        <translation>Shows this help and exits.</translation>
    </message>
    <message>
        <source>バージョンを表示して終わります。</source>
        <translation>Shows the version and exits.</translation>
    </message>
    <message>
        <source>起動時に開くメモリ情報ファイル。省略すると新しい「無題」で始まります。</source>
        <translation>The memory file to open at start. Without it, a new &quot;Untitled&quot; file is started.</translation>
    </message>
    <message>
        <source>開く文書は一つだけです。&apos;%1&apos; は開きません。</source>
        <translation>Only one document is opened. &apos;%1&apos; is not opened.</translation>
    </message>
    <message>
        <source>(--help でオプションの一覧を表示します)</source>
        <translation>(--help lists the options)</translation>
    </message>
    <message>
        <source>%1: SoundFont &apos;%2&apos; は使えません (%3)</source>
        <translation>%1: the SoundFont &apos;%2&apos; cannot be used (%3)</translation>
    </message>
    <message>
        <source>環境変数の値を使えないため、既定の値で起動します。</source>
        <translation>An environment variable has a value that cannot be used; the program starts with the default.</translation>
    </message>
    <message>
        <source>ファイルがありません</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>ファイルではありません</source>
        <translation>not a file</translation>
    </message>
    <message>
        <source>読む権限がありません</source>
        <translation>no permission to read it</translation>
    </message>
    <message>
        <source>SoundFont (.sf2) ではありません</source>
        <translation>not a SoundFont (.sf2)</translation>
    </message>
</context>
<context>
    <name>HelpDocuments</name>
    <message>
        <source>写し先: %1</source>
        <translation>Copy: %1</translation>
    </message>
    <message>
        <source>代わりにインストールされたファイル %1 を開きます。</source>
        <translation>The installed file %1 is opened instead.</translation>
    </message>
    <message>
        <source>説明書の写しを作れませんでした。</source>
        <translation>Could not make a copy of the guide.</translation>
    </message>
    <message>
        <source>音律定義ファイルを書き込める場所に写せませんでした。</source>
        <translation>Could not copy the temperament definitions file to a writable place.</translation>
    </message>
</context>
<context>
    <name>History</name>
    <message>
        <source>録音はモノラルのはずが %1 チャンネルあります。</source>
        <translation>A take should be mono, but this one has %1 channels.</translation>
    </message>
    <message>
        <source>列の数が %1 で、見出しの %2 と合いません。</source>
        <translation>It has %1 columns, but the header has %2.</translation>
    </message>
    <message>
        <source>take_id「%1」は UUID ではありません。</source>
        <translation>take_id &quot;%1&quot; is not a UUID.</translation>
    </message>
    <message>
        <source>singer が空です。</source>
        <translation>singer is empty.</translation>
    </message>
    <message>
        <source>run_start「%1」は日時 (ISO 8601) ではありません。</source>
        <translation>run_start &quot;%1&quot; is not a date and time (ISO 8601).</translation>
    </message>
    <message>
        <source>passed の値「%1」は 1、0 または空のどれでもありません。</source>
        <translation>passed is &quot;%1&quot;, not 1, 0 or empty.</translation>
    </message>
    <message>
        <source>%1 が空です。</source>
        <translation>%1 is empty.</translation>
    </message>
    <message>
        <source>%1 の値「%2」は数ではありません。</source>
        <translation>%1 is &quot;%2&quot;, which is not a number.</translation>
    </message>
    <message>
        <source>%1 の値 %2 が %3 から %4 までの範囲にありません。</source>
        <translation>%1 is %2, outside %3 to %4.</translation>
    </message>
    <message>
        <source>%1 の値「%2」は整数ではありません。</source>
        <translation>%1 is &quot;%2&quot;, which is not a whole number.</translation>
    </message>
    <message>
        <source>引用符 (&quot;) が閉じていません。</source>
        <translation>A quotation mark (&quot;) is not closed.</translation>
    </message>
    <message>
        <source>同じ take_id の前の行と %1 が違います。</source>
        <translation>Its %1 differs from an earlier row of the same take_id.</translation>
    </message>
    <message>
        <source>練習の記録を開けません。SQLite のドライバー (libqt6sql6-sqlite) が入っていません。</source>
        <translation>The practice history cannot be opened: the SQLite driver (libqt6sql6-sqlite) is not installed.</translation>
    </message>
    <message>
        <source>練習の記録はほかのプログラムが使っています。そのプログラムを閉じてからやり直してください。</source>
        <translation>Another program is using the practice history. Close that program and try again.</translation>
    </message>
    <message>
        <source>練習の記録のファイルが壊れていたので、「%1」として残し、新しい記録を始めました。録音はそのまま残っています。</source>
        <translation>The practice history file was damaged. It has been kept as &quot;%1&quot; and a new history started. Your recordings are untouched.</translation>
    </message>
    <message>
        <source>練習の記録を開くことも新しく作ることもできません。</source>
        <translation>The practice history can be neither opened nor made anew.</translation>
    </message>
    <message>
        <source>練習の記録は新しい版のカンヴォクサで書かれています。この版では開きません。</source>
        <translation>The practice history was written by a newer version of カンヴォクサ. This version does not open it.</translation>
    </message>
    <message>
        <source>練習の記録に書き込めませんでした。変更は記録されていません。</source>
        <translation>Could not write to the practice history. The change was not saved.</translation>
    </message>
    <message>
        <source>練習の記録を読めませんでした。</source>
        <translation>Could not read the practice history.</translation>
    </message>
    <message>
        <source>その録音は練習の記録にありません。</source>
        <translation>That take is not in the practice history.</translation>
    </message>
    <message>
        <source>ファイル「%1」を読み書きできませんでした。</source>
        <translation>Could not read or write the file &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>読み込むファイルの 1 行目に列「%1」がありません。何も読み込んでいません。</source>
        <translation>The first line of the file has no column &quot;%1&quot;. Nothing was imported.</translation>
    </message>
    <message>
        <source>読み込むファイルの %1 行目: %2 何も読み込んでいません。</source>
        <translation>Line %1 of the file: %2 Nothing was imported.</translation>
    </message>
    <message>
        <source>録音のファイルを作れません。録音していません。</source>
        <translation>Cannot make the recording file. Nothing is being recorded.</translation>
    </message>
    <message>
        <source>ディスクがいっぱいになったので録音を止めました。そこまでの録音は残っています。</source>
        <translation>The disk is full, so recording stopped. What was recorded until then is kept.</translation>
    </message>
    <message>
        <source>録音のファイルが大きくなりすぎたので録音を止めました。そこまでの録音は残っています。</source>
        <translation>The recording file grew too large, so recording stopped. What was recorded until then is kept.</translation>
    </message>
    <message>
        <source>録音のファイルに書き込めなくなったので録音を止めました。そこまでの録音は残っています。</source>
        <translation>The recording file could no longer be written, so recording stopped. What was recorded until then is kept.</translation>
    </message>
    <message>
        <source>入力が途切れたので録音を止めました。そこまでの録音は残っています。</source>
        <translation>The input was lost, so recording stopped. What was recorded until then is kept.</translation>
    </message>
    <message>
        <source>音程の記録のファイルではありません。</source>
        <translation>Not a file of pitch readings.</translation>
    </message>
</context>
<context>
    <name>InstrumentNames</name>
    <message>
        <source>1:グランドピアノ</source>
        <translation>1:Acoustic Grand Piano</translation>
    </message>
    <message>
        <source>2:明るいグランドピアノ</source>
        <translation>2:Bright Acoustic Piano</translation>
    </message>
    <message>
        <source>3:エレクトリック・グランドピアノ</source>
        <translation>3:Electric Grand Piano</translation>
    </message>
    <message>
        <source>4:ホンキートンクピアノ</source>
        <translation>4:Honky-tonk Piano</translation>
    </message>
    <message>
        <source>5:エレクトリック・ピアノ1</source>
        <translation>5:Electric Piano 1</translation>
    </message>
    <message>
        <source>6:エレクトリック・ピアノ2</source>
        <translation>6:Electric Piano 2</translation>
    </message>
    <message>
        <source>7:チェンバロ</source>
        <translation>7:Harpsichord</translation>
    </message>
    <message>
        <source>8:クラビ</source>
        <translation>8:Clavi</translation>
    </message>
    <message>
        <source>9:チェレスタ</source>
        <translation>9:Celesta</translation>
    </message>
    <message>
        <source>10:鉄琴(グロッケンシュピール)</source>
        <translation>10:Glockenspiel</translation>
    </message>
    <message>
        <source>11:オルゴール</source>
        <translation>11:Music Box</translation>
    </message>
    <message>
        <source>12:ビブラフォン</source>
        <translation>12:Vibraphone</translation>
    </message>
    <message>
        <source>13:マリンバ</source>
        <translation>13:Marimba</translation>
    </message>
    <message>
        <source>14:木琴(シロフォン)</source>
        <translation>14:Xylophone</translation>
    </message>
    <message>
        <source>15:チューブラー・ベル</source>
        <translation>15:Tubular Bells</translation>
    </message>
    <message>
        <source>16:ダルシマー</source>
        <translation>16:Dulcimer</translation>
    </message>
    <message>
        <source>17:オルガン</source>
        <translation>17:Drawbar Organ</translation>
    </message>
    <message>
        <source>18:打楽器的オルガン</source>
        <translation>18:Percussive Organ</translation>
    </message>
    <message>
        <source>19:ロックオルガン</source>
        <translation>19:Rock Organ</translation>
    </message>
    <message>
        <source>20:教会のオルガン</source>
        <translation>20:Church Organ</translation>
    </message>
    <message>
        <source>21:リードオルガン</source>
        <translation>21:Reed Organ</translation>
    </message>
    <message>
        <source>22:アコーディオン</source>
        <translation>22:Accordion</translation>
    </message>
    <message>
        <source>23:ハーモニカ</source>
        <translation>23:Harmonica</translation>
    </message>
    <message>
        <source>24:バンドネオン</source>
        <translation>24:Tango Accordion</translation>
    </message>
    <message>
        <source>25:クラッシックギター</source>
        <translation>25:Acoustic Guitar (nylon)</translation>
    </message>
    <message>
        <source>26:フォークギター</source>
        <translation>26:Acoustic Guitar (steel)</translation>
    </message>
    <message>
        <source>27:エレキギター(ジャズ用)</source>
        <translation>27:Electric Guitar (jazz)</translation>
    </message>
    <message>
        <source>28:エレキギター(クリーン)</source>
        <translation>28:Electric Guitar (clean)</translation>
    </message>
    <message>
        <source>29:エレキギター(ミュート奏法)</source>
        <translation>29:Electric Guitar (muted)</translation>
    </message>
    <message>
        <source>30:エレキギター(オーバードライブをかけた)</source>
        <translation>30:Overdriven Guitar</translation>
    </message>
    <message>
        <source>31:エレキギター(ディストーションをかけた)</source>
        <translation>31:Distortion Guitar</translation>
    </message>
    <message>
        <source>32:エレキギター(ピッキング・ハーモニクス)</source>
        <translation>32:Guitar Harmonics</translation>
    </message>
    <message>
        <source>33:ウッドベース</source>
        <translation>33:Acoustic Bass</translation>
    </message>
    <message>
        <source>34:エレクトリック・ベース(指)</source>
        <translation>34:Electric Bass (finger)</translation>
    </message>
    <message>
        <source>35:エレクトリック・ベース(ピック)</source>
        <translation>35:Electric Bass (pick)</translation>
    </message>
    <message>
        <source>36:フレットレス・ベース</source>
        <translation>36:Fretless Bass</translation>
    </message>
    <message>
        <source>37:チョッパー・ベース1</source>
        <translation>37:Slap Bass 1</translation>
    </message>
    <message>
        <source>38:チョッパー・ベース2</source>
        <translation>38:Slap Bass 2</translation>
    </message>
    <message>
        <source>39:シンセベース1</source>
        <translation>39:Synth Bass 1</translation>
    </message>
    <message>
        <source>40:シンセベース2</source>
        <translation>40:Synth Bass 2</translation>
    </message>
    <message>
        <source>41:バイオリン</source>
        <translation>41:Violin</translation>
    </message>
    <message>
        <source>42:ビオラ</source>
        <translation>42:Viola</translation>
    </message>
    <message>
        <source>43:チェロ</source>
        <translation>43:Cello</translation>
    </message>
    <message>
        <source>44:コントラバス</source>
        <translation>44:Contrabass</translation>
    </message>
    <message>
        <source>45:トレモロ奏法の弦楽器</source>
        <translation>45:Tremolo Strings</translation>
    </message>
    <message>
        <source>46:ピチカート奏法の弦楽器</source>
        <translation>46:Pizzicato Strings</translation>
    </message>
    <message>
        <source>47:ハープ</source>
        <translation>47:Orchestral Harp</translation>
    </message>
    <message>
        <source>48:ティンパニー</source>
        <translation>48:Timpani</translation>
    </message>
    <message>
        <source>49:弦楽器のアンサンブル1</source>
        <translation>49:String Ensemble 1</translation>
    </message>
    <message>
        <source>50:弦楽器のアンサンブル2</source>
        <translation>50:String Ensemble 2</translation>
    </message>
    <message>
        <source>51:シンセ・ストリングス1</source>
        <translation>51:Synth Strings 1</translation>
    </message>
    <message>
        <source>52:シンセ・ストリングス2</source>
        <translation>52:Synth Strings 2</translation>
    </message>
    <message>
        <source>53:合唱団(アー)</source>
        <translation>53:Choir Aahs</translation>
    </message>
    <message>
        <source>54:声(ウー)</source>
        <translation>54:Voice Oohs</translation>
    </message>
    <message>
        <source>55:シンセボイス</source>
        <translation>55:Synth Voice</translation>
    </message>
    <message>
        <source>56:オーケストラ・ヒット</source>
        <translation>56:Orchestra Hit</translation>
    </message>
    <message>
        <source>57:トランペット</source>
        <translation>57:Trumpet</translation>
    </message>
    <message>
        <source>58:トロンボーン</source>
        <translation>58:Trombone</translation>
    </message>
    <message>
        <source>59:チューバ</source>
        <translation>59:Tuba</translation>
    </message>
    <message>
        <source>60:トランペット(ミュートをつけた)</source>
        <translation>60:Muted Trumpet</translation>
    </message>
    <message>
        <source>61:ホルン</source>
        <translation>61:French Horn</translation>
    </message>
    <message>
        <source>62:ブラス</source>
        <translation>62:Brass Section</translation>
    </message>
    <message>
        <source>63:シンセ・ブラス1</source>
        <translation>63:Synth Brass 1</translation>
    </message>
    <message>
        <source>64:シンセ・ブラス2</source>
        <translation>64:Synth Brass 2</translation>
    </message>
    <message>
        <source>65:ソプラノサックス</source>
        <translation>65:Soprano Sax</translation>
    </message>
    <message>
        <source>66:アルトサックス</source>
        <translation>66:Alto Sax</translation>
    </message>
    <message>
        <source>67:テナーサックス</source>
        <translation>67:Tenor Sax</translation>
    </message>
    <message>
        <source>68:バリトンサックス</source>
        <translation>68:Baritone Sax</translation>
    </message>
    <message>
        <source>69:オーボエ</source>
        <translation>69:Oboe</translation>
    </message>
    <message>
        <source>70:イングリッシュ・ホルン</source>
        <translation>70:English Horn</translation>
    </message>
    <message>
        <source>71:ファゴット(バスーン)</source>
        <translation>71:Bassoon</translation>
    </message>
    <message>
        <source>72:クラリネット</source>
        <translation>72:Clarinet</translation>
    </message>
    <message>
        <source>73:ピッコロ</source>
        <translation>73:Piccolo</translation>
    </message>
    <message>
        <source>74:フルート</source>
        <translation>74:Flute</translation>
    </message>
    <message>
        <source>75:リコーダー</source>
        <translation>75:Recorder</translation>
    </message>
    <message>
        <source>76:パン・フルート</source>
        <translation>76:Pan Flute</translation>
    </message>
    <message>
        <source>77:ビンを横から吹いた音(ボトル・ブロー)</source>
        <translation>77:Blown Bottle</translation>
    </message>
    <message>
        <source>78:尺八</source>
        <translation>78:Shakuhachi</translation>
    </message>
    <message>
        <source>79:ホイッスル</source>
        <translation>79:Whistle</translation>
    </message>
    <message>
        <source>80:オカリナ</source>
        <translation>80:Ocarina</translation>
    </message>
    <message>
        <source>81:シンセリード1(square)</source>
        <translation>81:Lead 1 (square)</translation>
    </message>
    <message>
        <source>82:シンセリード2(sawtooth)</source>
        <translation>82:Lead 2 (sawtooth)</translation>
    </message>
    <message>
        <source>83:シンセリード3(calliope)</source>
        <translation>83:Lead 3 (calliope)</translation>
    </message>
    <message>
        <source>84:シンセリード4(chiff)</source>
        <translation>84:Lead 4 (chiff)</translation>
    </message>
    <message>
        <source>85:シンセリード5(charang)</source>
        <translation>85:Lead 5 (charang)</translation>
    </message>
    <message>
        <source>86:シンセリード6(voice)</source>
        <translation>86:Lead 6 (voice)</translation>
    </message>
    <message>
        <source>87:シンセリード7(fifths)</source>
        <translation>87:Lead 7 (fifths)</translation>
    </message>
    <message>
        <source>88:シンセリード8(bass + lead)</source>
        <translation>88:Lead 8 (bass + lead)</translation>
    </message>
    <message>
        <source>89:シンセパッド1(new age)</source>
        <translation>89:Pad 1 (new age)</translation>
    </message>
    <message>
        <source>90:シンセパッド2(warm)</source>
        <translation>90:Pad 2 (warm)</translation>
    </message>
    <message>
        <source>91:シンセパッド3(polysynth)</source>
        <translation>91:Pad 3 (polysynth)</translation>
    </message>
    <message>
        <source>92:シンセパッド4(choir)</source>
        <translation>92:Pad 4 (choir)</translation>
    </message>
    <message>
        <source>93:シンセパッド5(bowed)</source>
        <translation>93:Pad 5 (bowed)</translation>
    </message>
    <message>
        <source>94:シンセパッド6(metallic)</source>
        <translation>94:Pad 6 (metallic)</translation>
    </message>
    <message>
        <source>95:シンセパッド7(halo)</source>
        <translation>95:Pad 7 (halo)</translation>
    </message>
    <message>
        <source>96:シンセパッド8(sweep)</source>
        <translation>96:Pad 8 (sweep)</translation>
    </message>
    <message>
        <source>97:効果音1(rain)</source>
        <translation>97:FX 1 (rain)</translation>
    </message>
    <message>
        <source>98:効果音2(soundtrack)</source>
        <translation>98:FX 2 (soundtrack)</translation>
    </message>
    <message>
        <source>99:効果音3(crystal)</source>
        <translation>99:FX 3 (crystal)</translation>
    </message>
    <message>
        <source>100:効果音4(atmosphere)</source>
        <translation>100:FX 4 (atmosphere)</translation>
    </message>
    <message>
        <source>101:効果音5(brightness)</source>
        <translation>101:FX 5 (brightness)</translation>
    </message>
    <message>
        <source>102:効果音6(goblins)</source>
        <translation>102:FX 6 (goblins)</translation>
    </message>
    <message>
        <source>103:効果音7(echoes)</source>
        <translation>103:FX 7 (echoes)</translation>
    </message>
    <message>
        <source>104:効果音8(sci-fi)</source>
        <translation>104:FX 8 (sci-fi)</translation>
    </message>
    <message>
        <source>105:シタール</source>
        <translation>105:Sitar</translation>
    </message>
    <message>
        <source>106:バンジョー</source>
        <translation>106:Banjo</translation>
    </message>
    <message>
        <source>107:三味線</source>
        <translation>107:Shamisen</translation>
    </message>
    <message>
        <source>108:琴</source>
        <translation>108:Koto</translation>
    </message>
    <message>
        <source>109:カリンバ</source>
        <translation>109:Kalimba</translation>
    </message>
    <message>
        <source>110:バグパイプ</source>
        <translation>110:Bagpipe</translation>
    </message>
    <message>
        <source>111:フィドル</source>
        <translation>111:Fiddle</translation>
    </message>
    <message>
        <source>112:シャーナイ</source>
        <translation>112:Shanai</translation>
    </message>
    <message>
        <source>113:鈴(ベル)の音</source>
        <translation>113:Tinkle Bell</translation>
    </message>
    <message>
        <source>114:アゴゴ</source>
        <translation>114:Agogo</translation>
    </message>
    <message>
        <source>115:スティールドラム</source>
        <translation>115:Steel Drums</translation>
    </message>
    <message>
        <source>116:ウッドブロック</source>
        <translation>116:Woodblock</translation>
    </message>
    <message>
        <source>117:太鼓</source>
        <translation>117:Taiko Drum</translation>
    </message>
    <message>
        <source>118:タム</source>
        <translation>118:Melodic Tom</translation>
    </message>
    <message>
        <source>119:シンセ・タム</source>
        <translation>119:Synth Drum</translation>
    </message>
    <message>
        <source>120:リバース・シンバル</source>
        <translation>120:Reverse Cymbal</translation>
    </message>
    <message>
        <source>121:フレットノイズ</source>
        <translation>121:Guitar Fret Noise</translation>
    </message>
    <message>
        <source>122:ブレス・ノイズ</source>
        <translation>122:Breath Noise</translation>
    </message>
    <message>
        <source>123:打ち寄せる波</source>
        <translation>123:Seashore</translation>
    </message>
    <message>
        <source>124:小鳥のさえずり</source>
        <translation>124:Bird Tweet</translation>
    </message>
    <message>
        <source>125:電話の鳴る音</source>
        <translation>125:Telephone Ring</translation>
    </message>
    <message>
        <source>126:ヘリコプター</source>
        <translation>126:Helicopter</translation>
    </message>
    <message>
        <source>127:拍手</source>
        <translation>127:Applause</translation>
    </message>
    <message>
        <source>128:ピストルの発砲音</source>
        <translation>128:Gunshot</translation>
    </message>
    <message>
        <source>オリジナル音源</source>
        <translation>Built-in synthesizer</translation>
    </message>
</context>
<context>
    <name>Intervals</name>
    <message>
        <source>完全1度</source>
        <translation>Perfect unison</translation>
    </message>
    <message>
        <source>短2度</source>
        <translation>Minor second</translation>
    </message>
    <message>
        <source>長2度</source>
        <translation>Major second</translation>
    </message>
    <message>
        <source>短3度</source>
        <translation>Minor third</translation>
    </message>
    <message>
        <source>長3度</source>
        <translation>Major third</translation>
    </message>
    <message>
        <source>完全4度</source>
        <translation>Perfect fourth</translation>
    </message>
    <message>
        <source>増4度</source>
        <translation>Augmented fourth</translation>
    </message>
    <message>
        <source>完全5度</source>
        <translation>Perfect fifth</translation>
    </message>
    <message>
        <source>短6度</source>
        <translation>Minor sixth</translation>
    </message>
    <message>
        <source>長6度</source>
        <translation>Major sixth</translation>
    </message>
    <message>
        <source>短7度</source>
        <translation>Minor seventh</translation>
    </message>
    <message>
        <source>長7度</source>
        <translation>Major seventh</translation>
    </message>
    <message>
        <source>完全8度</source>
        <translation>Perfect octave</translation>
    </message>
</context>
<context>
    <name>MemoryCommands</name>
    <message>
        <source>メモリ情報(%1) %2 再生</source>
        <translation>Memory (%1) %2 Playback</translation>
    </message>
    <message>
        <source>メモリ情報(%1) %2 録音</source>
        <translation>Memory (%1) %2 Recording</translation>
    </message>
    <message>
        <source>演奏</source>
        <translation>Playing</translation>
    </message>
    <message>
        <source>メモリ情報(%1)  再生</source>
        <translation>Memory (%1) Playback</translation>
    </message>
    <message>
        <source>メモリ情報(%1)  録音</source>
        <translation>Memory (%1) Recording</translation>
    </message>
</context>
<context>
    <name>MemoryDocument</name>
    <message>
        <source>書き込みに失敗しました</source>
        <translation>Writing failed</translation>
    </message>
    <message>
        <source>読み込みに失敗しました</source>
        <translation>Reading failed</translation>
    </message>
</context>
<context>
    <name>Scala</name>
    <message>
        <source>%1 に書き込めません: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>%1 を読めません: %2</source>
        <translation>Cannot read %1: %2</translation>
    </message>
    <message>
        <source>%1 が大きすぎます。</source>
        <translation>%1 is too large.</translation>
    </message>
    <message>
        <source>音律定義ファイルを置くフォルダがありません。</source>
        <translation>There is no folder for the temperament definitions file.</translation>
    </message>
    <message>
        <source>音律定義ファイルには %1 個までしか音律を書けません。</source>
        <translation>The temperament definitions file holds at most %1 temperaments.</translation>
    </message>
    <message>
        <source>%1 を作れません。</source>
        <translation>Cannot create %1.</translation>
    </message>
    <message>
        <source>値を読み取れません: 「%1」</source>
        <translation>Cannot read the value: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>比の数の桁が多すぎます: 「%1」</source>
        <translation>The ratio has too many digits: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>負の比は音の高さになりません: 「%1」</source>
        <translation>A negative ratio is no pitch: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>0 を含む比は音の高さになりません: 「%1」</source>
        <translation>A ratio with 0 is no pitch: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1 から %2 までの数ではありません: 「%3」</source>
        <translation>Not a number from %1 to %2: &quot;%3&quot;</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます(%1 KiB まで読み込めます)。</source>
        <translation>The file is too large (up to %1 KiB can be read).</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>File</translation>
    </message>
    <message>
        <source>%1 の %2 行目: %3</source>
        <translation>%1, line %2: %3</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>音の数を読み取れません: 「%1」</source>
        <translation>Cannot read the number of notes: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>音の数 %1 はこのファイルの大きさに合いません。</source>
        <translation>The number of notes %1 does not fit the size of this file.</translation>
    </message>
    <message>
        <source>スケールの説明の行がありません。</source>
        <translation>The line with the scale&apos;s description is missing.</translation>
    </message>
    <message>
        <source>音の数の行がありません。</source>
        <translation>The line with the number of notes is missing.</translation>
    </message>
    <message>
        <source>音の数は %1 ですが、ファイルには音の高さが %2 個しかありません。</source>
        <translation>The number of notes is %1, but the file has only %2 pitches.</translation>
    </message>
    <message>
        <source>パターンの鍵の数</source>
        <translation>size of the map</translation>
    </message>
    <message>
        <source>最初の鍵</source>
        <translation>first key</translation>
    </message>
    <message>
        <source>最後の鍵</source>
        <translation>last key</translation>
    </message>
    <message>
        <source>中央の鍵</source>
        <translation>middle key</translation>
    </message>
    <message>
        <source>基準の鍵</source>
        <translation>reference key</translation>
    </message>
    <message>
        <source>基準の鍵の周波数</source>
        <translation>reference frequency</translation>
    </message>
    <message>
        <source>オクターブにあたる音度</source>
        <translation>formal octave degree</translation>
    </message>
    <message>
        <source>周波数は正の数でなければなりません: 「%1」</source>
        <translation>The frequency must be a positive number: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>ファイルが途中で終わっています(%1の行がありません)。</source>
        <translation>The file ends too early (the line with the %1 is missing).</translation>
    </message>
    <message>
        <source>ファイルを開けません。</source>
        <translation>Cannot open the file.</translation>
    </message>
    <message>
        <source>ファイルを読めません。</source>
        <translation>Cannot read the file.</translation>
    </message>
    <message>
        <source>音の数が %1 です。読み込めるのは12音のスケールだけです。</source>
        <translation>The scale has %1 notes. Only scales of 12 notes can be imported.</translation>
    </message>
    <message>
        <source>キーボード・マッピングの鍵の数が合いません。</source>
        <translation>The number of keys in the keyboard mapping does not match.</translation>
    </message>
    <message>
        <source>基準の鍵 %1 に音が割り当てられていません。</source>
        <translation>The reference key %1 has no note.</translation>
    </message>
    <message>
        <source>%1 の音が平均律から %2 セント離れています。音律にできるのは ±1200 セントまでです。</source>
        <translation>The note %1 is %2 cents from equal temperament. A temperament can differ by up to ±1200 cents.</translation>
    </message>
    <message>
        <source>キーボード・マッピングで音の割り当てられていない鍵は平均律のままにしました: %1。</source>
        <translation>Keys without a note in the keyboard mapping stay in equal temperament: %1.</translation>
    </message>
    <message>
        <source>このスケールは 2/1 でなく %1 セントごとに繰り返します。中央の鍵 %2 からの12鍵を音律にしたので、ほかのオクターブはファイルの高さと違います。</source>
        <translation>This scale repeats every %1 cents, not at 2/1. The temperament was taken from the 12 keys from the middle key %2, so the other octaves differ from the pitches of the file.</translation>
    </message>
    <message>
        <source>このキーボード・マッピングは12鍵ごとに1オクターブ上がる形ではありません。中央の鍵 %1 からの12鍵を音律にしたので、ほかのオクターブはファイルの高さと違います。</source>
        <translation>This keyboard mapping does not rise one octave every 12 keys. The temperament was taken from the 12 keys from the middle key %1, so the other octaves differ from the pitches of the file.</translation>
    </message>
    <message>
        <source>MIDI 音源へのスケール・チューニングで送れるのは -64 から +63 セントまでです。次の音は MIDI 音源では範囲の端の値になります(内蔵音源と内蔵 GM 音源は正確に鳴らします): %1。</source>
        <translation>Scale tuning sent to a MIDI synthesizer covers -64 to +63 cents. These notes take the nearest end of that range on a MIDI synthesizer (the built-in synthesizers play them exactly): %1.</translation>
    </message>
    <message>
        <source>%1 は全体が UTF-8 でも Shift_JIS でもないため、音律を書き足せません(%2 行目)。ファイル全体をどちらかの文字コードで保存し直してください。</source>
        <translation>Cannot add the temperament: %1 is not UTF-8 or Shift_JIS throughout (line %2). Save the whole file again in one of the two encodings.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>Smf</name>
    <message>
        <source>ファイルが大きすぎます(%1 MiB まで読み込めます)。</source>
        <translation>The file is too large (up to %1 MiB can be read).</translation>
    </message>
    <message>
        <source>Standard MIDI File ではありません。</source>
        <translation>This is not a Standard MIDI File.</translation>
    </message>
    <message>
        <source>形式 2 の Standard MIDI File は読み込めません(形式 0 と 1 を読み込めます)。</source>
        <translation>A Standard MIDI File of format 2 cannot be imported (formats 0 and 1 can).</translation>
    </message>
    <message>
        <source>Standard MIDI File の形式 %1 は読み込めません。</source>
        <translation>A Standard MIDI File of format %1 cannot be imported.</translation>
    </message>
    <message>
        <source>時間の単位が読み取れません。</source>
        <translation>Cannot read the time unit.</translation>
    </message>
    <message>
        <source>トラックがありません。</source>
        <translation>There are no tracks.</translation>
    </message>
    <message>
        <source>ファイルを開けません。</source>
        <translation>Cannot open the file.</translation>
    </message>
    <message>
        <source>ファイルを読めません。</source>
        <translation>Cannot read the file.</translation>
    </message>
    <message>
        <source>このファイルには音符がありません。</source>
        <translation>This file has no notes.</translation>
    </message>
    <message>
        <source>チャンネル %1 には音符がありません。</source>
        <translation>Channel %1 has no notes.</translation>
    </message>
</context>
<context>
    <name>WarmUp</name>
    <message>
        <source>ウォームアップ(%1) %2/%3: %4</source>
        <translation>Warm-up (%1) %2/%3: %4</translation>
    </message>
</context>
<context>
    <name>WaveOut</name>
    <message>
        <source>オーディオ出力装置を開けませんでした</source>
        <translation>Could not open the audio output</translation>
    </message>
    <message>
        <source>オーディオ出力装置を閉じられませんでした</source>
        <translation>Could not close the audio output</translation>
    </message>
    <message>
        <source>音声バッファのメモリを確保できませんでした</source>
        <translation>Could not allocate memory for the audio buffers</translation>
    </message>
    <message>
        <source>オーディオ出力装置が使えなくなりました。音は鳴りません</source>
        <translation>The audio output was lost. There is no sound</translation>
    </message>
    <message>
        <source>（オーディオ出力なし）</source>
        <translation> (no audio output)</translation>
    </message>
    <message>
        <source>別のオーディオシステムで鳴らすには、--audio-api=pulse、alsa、jack のいずれかを付けて起動してください。</source>
        <translation>To play through another audio system, start the program with --audio-api=pulse, alsa or jack.</translation>
    </message>
    <message>
        <source>「MIDI デバイス の選択」を閉じたとき、または次に起動したときに、もう一度開きます。</source>
        <translation>It is opened again when &quot;MIDI Devices&quot; is closed, or at the next start.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>kanvoxer: 画面に接続できないため起動できません (DISPLAY も WAYLAND_DISPLAY もありません)
</source>
        <translation>kanvoxer: cannot start without a display (neither DISPLAY nor WAYLAND_DISPLAY is set)
</translation>
    </message>
    <message>
        <source>kanvoxer: 画面 %1 に接続できないため起動できません
</source>
        <translation>kanvoxer: cannot start: the display %1 cannot be reached
</translation>
    </message>
</context>
</TS>
