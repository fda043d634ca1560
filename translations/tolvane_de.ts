<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>BatchEngine</name>
    <message>
        <source>Output folder does not exists! Please select another folder.</source>
        <translation>Der Ausgabeordner existiert nicht. Bitte wählen Sie einen anderen Ordner.</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Conversion list is empty. Please add files before start conversion.</source>
        <translation>Die Konvertierungsliste ist leer. Bitte fügen Sie Dateien hinzu, bevor Sie die Konvertierung starten.</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Conversion already started</source>
        <translation>Die Konvertierung läuft bereits.</translation>
    </message>
    <message>
        <source>Operation in progress</source>
        <translation>Vorgang läuft</translation>
    </message>
    <message>
        <source>ffmpeg was not found next to Tolvane or on PATH. Install it with your package manager, e.g. sudo apt install ffmpeg.</source>
        <translation>ffmpeg wurde weder neben Tolvane noch im PATH gefunden. Installieren Sie es mit Ihrer Paketverwaltung, z. B. sudo apt install ffmpeg.</translation>
    </message>
    <message>
        <source>The encoder &quot;%1&quot; is missing from the ffmpeg at %2. Install the package &quot;libavcodec-extra&quot; and start again, or choose another format.</source>
        <translation>Dem ffmpeg unter %2 fehlt der Encoder „%1“. Installieren Sie das Paket „libavcodec-extra“ und starten Sie erneut, oder wählen Sie ein anderes Format.</translation>
    </message>
    <message>
        <source>This file already exists. Overwrite?</source>
        <translation>Diese Datei existiert bereits. Überschreiben?</translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>Bestätigung</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n files done</source>
        <translation>
            <numerusform>%1 von %n Datei fertig</numerusform>
            <numerusform>%1 von %n Dateien fertig</numerusform>
        </translation>
    </message>
    <message>
        <source>, %1 failed</source>
        <translation>, %1 fehlgeschlagen</translation>
    </message>
    <message>
        <source>, %1 left</source>
        <translation>, noch %1</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Pausiert</translation>
    </message>
    <message>
        <source>%1 converted, %2 failed</source>
        <translation>%1 konvertiert, %2 fehlgeschlagen</translation>
    </message>
    <message>
        <source>, %1 stopped</source>
        <translation>, %1 gestoppt</translation>
    </message>
    <message>
        <source>, %1 skipped</source>
        <translation>, %1 übersprungen</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <translation>%1 in %2</translation>
    </message>
    <message>
        <source>Writing album tags...</source>
        <translation>Album-Tags werden geschrieben …</translation>
    </message>
</context>
<context>
    <name>BatchTexts</name>
    <message>
        <source>%1 files (*.%2)|*.%2</source>
        <translation>%1-Dateien (*.%2)|*.%2</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>--jobs takes a number from 1 to %1: %2</source>
        <translation>--jobs erwartet eine Zahl von 1 bis %1: %2</translation>
    </message>
    <message>
        <source>--existing takes overwrite, skip or rename: %1</source>
        <translation>--existing erwartet overwrite, skip oder rename: %1</translation>
    </message>
    <message>
        <source>--format takes %1: %2</source>
        <translation>--format erwartet %1: %2</translation>
    </message>
    <message>
        <source>--track takes default, all or language codes such as deu,eng: %1</source>
        <translation>--track erwartet default, all oder Sprachcodes wie deu,eng: %1</translation>
    </message>
    <message>
        <source>--loudness takes off, tags or normalize: %1</source>
        <translation>--loudness erwartet off, tags oder normalize: %1</translation>
    </message>
    <message>
        <source>--loudness-target takes a loudness from %1 to %2 LUFS, such as -16.5: %3</source>
        <translation>--loudness-target erwartet eine Lautheit von %1 bis %2 LUFS, etwa -16.5: %3</translation>
    </message>
    <message>
        <source>unknown option %1 (a file of that name goes after --, or as ./%1)</source>
        <translation>unbekannte Option %1 (eine Datei dieses Namens gehört hinter --, oder als ./%1 angegeben)</translation>
    </message>
    <message>
        <source>Usage: tolvane [/AUTOMATE] [FILE | FOLDER | PLAYLIST]...
Extracts the audio of video files into MP3, WAV, AAC, Opus, FLAC or Ogg Vorbis files,
or copies it as it is.

</source>
        <translation>Aufruf: tolvane [/AUTOMATE] [DATEI | ORDNER | PLAYLIST]...
Extrahiert den Ton von Videodateien in MP3-, WAV-, AAC-, Opus-, FLAC- oder Ogg-Vorbis-Dateien
oder kopiert ihn unverändert.

</translation>
    </message>
    <message>
        <source>  FILE        a video file to put on the conversion list
</source>
        <translation>  DATEI       eine Videodatei, die auf die Konvertierungsliste kommt
</translation>
    </message>
    <message>
        <source>  FOLDER      a folder whose video files are added (with subfolders when set)
</source>
        <translation>  ORDNER      ein Ordner, dessen Videodateien hinzugefügt werden (mit Unterordnern, wenn eingestellt)
</translation>
    </message>
    <message>
        <source>  PLAYLIST    an .m3u8 or .m3u playlist whose files are added; relative entries are
              taken from the playlist&apos;s folder, and what is no file here (a folder,
              a URL, a missing file) is left out and told. Nothing is fetched
</source>
        <translation>  PLAYLIST    eine .m3u8- oder .m3u-Wiedergabeliste, deren Dateien hinzugefügt werden; relative
              Einträge gelten ab dem Ordner der Liste, und was hier keine Datei ist (ein Ordner,
              eine URL, eine fehlende Datei), wird ausgelassen und gemeldet. Nichts wird geladen
</translation>
    </message>
    <message>
        <source>  /AUTOMATE   as the first argument: convert the list without user action, then exit;
              runs without a display too
</source>
        <translation>  /AUTOMATE   als erstes Argument: die Liste ohne Zutun konvertieren, dann beenden;
              läuft auch ohne Bildschirm
</translation>
    </message>
    <message>
        <source>  --jobs=N    convert N files at once in this run
</source>
        <translation>  --jobs=N    in diesem Lauf N Dateien gleichzeitig konvertieren
</translation>
    </message>
    <message>
        <source>  --existing=overwrite|skip|rename
              what to do with an output file that exists, in this run, when nobody
              is asked; rename keeps both. Without it an unattended run follows the
              stored choice, except that when the program would ask first, nobody
              answers, so the existing file is kept (Skipped) unless the stored choice
              keeps both
</source>
        <translation>  --existing=overwrite|skip|rename
              was in diesem Lauf mit einer vorhandenen Ausgabedatei geschieht, wenn niemand
              gefragt wird; rename behält beide. Ohne die Option folgt ein unbeaufsichtigter
              Lauf der gespeicherten Wahl; würde das Programm erst fragen, antwortet niemand,
              und die vorhandene Datei bleibt erhalten (Skipped), außer die gespeicherte Wahl
              behält beide
</translation>
    </message>
    <message>
        <source>  --format=mp3|wav|aac|opus|flac|ogg|original
              the output format of this run; original copies the audio as it is
</source>
        <translation>  --format=mp3|wav|aac|opus|flac|ogg|original
              das Ausgabeformat dieses Laufs; original kopiert den Ton unverändert
</translation>
    </message>
    <message>
        <source>  --track=default|all|LANG[,LANG...]
              which audio track of each file in this run: the one the encoder picks,
              every track to its own file (&quot;name [lang]&quot;), or the first in one of the
              languages (de, deu and ger alike), else the default one
</source>
        <translation>  --track=default|all|SPRACHE[,SPRACHE...]
              welche Tonspur jeder Datei in diesem Lauf: die, die der Encoder wählt,
              jede Spur in eine eigene Datei („Name [Sprache]“) oder die erste in einer
              der Sprachen (de, deu und ger gleichermaßen), sonst die Standardspur
</translation>
    </message>
    <message>
        <source>  --split-chapters
              a file with chapters gives one output per chapter, in a folder named
              after it: &quot;01 - chapter title&quot;, ...; each piece gets its own line
</source>
        <translation>  --split-chapters
              eine Datei mit Kapiteln ergibt eine Ausgabe je Kapitel, in einem nach ihr
              benannten Ordner: „01 - Kapiteltitel“, ...; jedes Stück erhält eine eigene Zeile
</translation>
    </message>
    <message>
        <source>  --loudness=off|tags|normalize
              what is done about each output&apos;s loudness in this run: nothing, ReplayGain
              tags that players level the tracks by (the audio untouched), or the audio
              scaled to the target, its true peak kept under the ceiling set in the window
</source>
        <translation>  --loudness=off|tags|normalize
              was in diesem Lauf mit der Lautheit jeder Ausgabe geschieht: nichts, ReplayGain-
              Tags, nach denen Player die Titel angleichen (der Ton bleibt unberührt), oder der
              Ton wird auf das Ziel skaliert und sein True Peak unter der im Fenster
              eingestellten Obergrenze gehalten
</translation>
    </message>
    <message>
        <source>  --loudness-target=LUFS
              the loudness that normalize aims at in this run, -40 to -5 (such as -16.5)
</source>
        <translation>  --loudness-target=LUFS
              die Lautheit, die normalize in diesem Lauf anstrebt, -40 bis -5 (etwa -16.5)
</translation>
    </message>
    <message>
        <source>  --help      show this text
</source>
        <translation>  --help      diesen Text anzeigen
</translation>
    </message>
    <message>
        <source>  --version   show the program&apos;s version
</source>
        <translation>  --version   die Version des Programms anzeigen
</translation>
    </message>
    <message>
        <source>  --          ends the options: what follows is a file or folder even when it starts with -
</source>
        <translation>  --          beendet die Optionen: was folgt, ist eine Datei oder ein Ordner, auch wenn es mit - beginnt
</translation>
    </message>
    <message>
        <source>
With /AUTOMATE the program prints one line per file, its fields separated by tabs:
  Done!&lt;TAB&gt;input&lt;TAB&gt;output       Skipped&lt;TAB&gt;input&lt;TAB&gt;output
  Failed&lt;TAB&gt;input&lt;TAB&gt;reason      Stopped&lt;TAB&gt;input&lt;TAB&gt;output
  Ignored&lt;TAB&gt;path&lt;TAB&gt;reason      (a name or entry that was left out)
In every field a backslash, line feed, carriage return and tab are written as \\, \n,
\r and \t, and other control characters and bytes that are not valid text as \xHH.
</source>
        <translation>
Mit /AUTOMATE gibt das Programm eine Zeile je Datei aus, die Felder durch Tabulatoren getrennt
(die Wörter am Zeilenanfang sind in jeder Sprache dieselben):
  Done!&lt;TAB&gt;Eingabe&lt;TAB&gt;Ausgabe    Skipped&lt;TAB&gt;Eingabe&lt;TAB&gt;Ausgabe
  Failed&lt;TAB&gt;Eingabe&lt;TAB&gt;Grund     Stopped&lt;TAB&gt;Eingabe&lt;TAB&gt;Ausgabe
  Ignored&lt;TAB&gt;Pfad&lt;TAB&gt;Grund       (ein Name oder Eintrag, der ausgelassen wurde)
In jedem Feld werden Backslash, Zeilenvorschub, Wagenrücklauf und Tabulator als \\, \n,
\r und \t geschrieben, andere Steuerzeichen und Bytes, die kein gültiger Text sind, als \xHH.
</translation>
    </message>
    <message>
        <source>A file whose audio was copied, not re-encoded, is also told on standard error as
  copied&lt;TAB&gt;input
</source>
        <translation>Eine Datei, deren Ton kopiert und nicht neu kodiert wurde, wird außerdem auf der
Standardfehlerausgabe gemeldet als
  copied&lt;TAB&gt;Eingabe
</translation>
    </message>
    <message>
        <source>With loudness tags or normalizing on, each file&apos;s measure is also told on standard error as
  loudness&lt;TAB&gt;input&lt;TAB&gt;-23.05 LUFS&lt;TAB&gt;-1.20 dBTP
</source>
        <translation>Mit Lautheits-Tags oder Normalisierung wird außerdem das Messergebnis jeder Datei auf der
Standardfehlerausgabe gemeldet als
  loudness&lt;TAB&gt;Eingabe&lt;TAB&gt;-23.05 LUFS&lt;TAB&gt;-1.20 dBTP
</translation>
    </message>
    <message>
        <source>Messages go to standard error. It exits with
  0    every listed file was converted or skipped
  1    there was nothing to convert
  2    a file failed or the run was stopped
  128+N  ended by signal N (SIGTERM, SIGINT, SIGHUP): running files are stopped,
       their outputs left as they were, and the settings saved
</source>
        <translation>Meldungen gehen auf die Standardfehlerausgabe. Der Exit-Status ist
  0    jede aufgelistete Datei wurde konvertiert oder übersprungen
  1    es gab nichts zu konvertieren
  2    eine Datei ist fehlgeschlagen oder der Lauf wurde gestoppt
  128+N  beendet durch Signal N (SIGTERM, SIGINT, SIGHUP): Laufende Dateien werden gestoppt,
       ihre Ausgaben bleiben, wie sie waren, und die Einstellungen werden gespeichert
</translation>
    </message>
    <message>
        <source>A wrong option, or a value an option does not take, ends the program with 2 before anything
is done.
</source>
        <translation>Eine falsche Option oder ein Wert, den eine Option nicht annimmt, beendet das Programm mit 2,
bevor irgendetwas geschieht.
</translation>
    </message>
    <message>
        <source>Try &apos;tolvane --help&apos; for the arguments.</source>
        <translation>„tolvane --help“ zeigt die möglichen Argumente.</translation>
    </message>
    <message>
        <source>no display to show the window on. Set DISPLAY, or convert without a window:
  tolvane /AUTOMATE FILE_OR_FOLDER...
</source>
        <translation>kein Bildschirm, auf dem das Fenster erscheinen kann. Setzen Sie DISPLAY oder konvertieren Sie
ohne Fenster:
  tolvane /AUTOMATE DATEI_ODER_ORDNER...
</translation>
    </message>
    <message>
        <source>Wrong argument: %1</source>
        <translation>Falsches Argument: %1</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>CompanionTool</name>
    <message>
        <source>Audio Converter</source>
        <translation>Audio-Konverter</translation>
    </message>
    <message>
        <source>CD Ripper</source>
        <translation>CD-Ripper</translation>
    </message>
    <message>
        <source>Audio Editor</source>
        <translation>Audio-Editor</translation>
    </message>
    <message>
        <source>Tag Editor</source>
        <translation>Tag-Editor</translation>
    </message>
    <message>
        <source>Audio Joiner</source>
        <translation>Audio-Zusammenfüger</translation>
    </message>
    <message>
        <source>Sound Recorder</source>
        <translation>Tonaufnahme</translation>
    </message>
    <message>
        <source>Volume Normalizer</source>
        <translation>Lautstärke-Normalisierer</translation>
    </message>
    <message>
        <source>Component not installed.<byte value="xd"/>
Please download and install it from our site.</source>
        <translation>Komponente nicht installiert.<byte value="xd"/>
Bitte laden Sie sie von unserer Website herunter und installieren Sie sie.</translation>
    </message>
</context>
<context>
    <name>ConversionQueue</name>
    <message>
        <source>Could not add file: %1</source>
        <translation>Datei konnte nicht hinzugefügt werden: %1</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>FileProperties</name>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>Sample Rate:</source>
        <translation>Abtastrate:</translation>
    </message>
    <message>
        <source>Channels:</source>
        <translation>Kanäle:</translation>
    </message>
    <message>
        <source>Bitrate:</source>
        <translation>Bitrate:</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Titel:</translation>
    </message>
    <message>
        <source>Copyright:</source>
        <translation>Copyright:</translation>
    </message>
    <message>
        <source>Genre:</source>
        <translation>Genre:</translation>
    </message>
    <message>
        <source>Audio Stream:</source>
        <translation>Audiostream:</translation>
    </message>
    <message>
        <source>Video Stream:</source>
        <translation>Videostream:</translation>
    </message>
    <message>
        <source>Metadata</source>
        <translation>Metadaten</translation>
    </message>
</context>
<context>
    <name>FolderScan</name>
    <message numerus="yes">
        <source>Scanning… %n files found</source>
        <translation>
            <numerusform>Suche … %n Datei gefunden</numerusform>
            <numerusform>Suche … %n Dateien gefunden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files found</source>
        <translation>
            <numerusform>%n Datei gefunden</numerusform>
            <numerusform>%n Dateien gefunden</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>Unable to open help file %1</source>
        <translation>Die Hilfedatei %1 kann nicht geöffnet werden</translation>
    </message>
</context>
<context>
    <name>IgnoredCountLabel</name>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weitere</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ignored</source>
        <translation>
            <numerusform>%n ignoriert</numerusform>
            <numerusform>%n ignoriert</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ListTexts</name>
    <message>
        <source>1 channel</source>
        <translation>1 Kanal</translation>
    </message>
    <message numerus="yes">
        <source>%n channels</source>
        <translation>
            <numerusform>%n Kanal</numerusform>
            <numerusform>%n Kanäle</numerusform>
        </translation>
    </message>
    <message>
        <source>AVI Files</source>
        <translation>AVI-Dateien</translation>
    </message>
    <message>
        <source>DivX Files</source>
        <translation>DivX-Dateien</translation>
    </message>
    <message>
        <source>MPEG Files</source>
        <translation>MPEG-Dateien</translation>
    </message>
    <message>
        <source>Windows Media Video</source>
        <translation>Windows Media Video</translation>
    </message>
    <message>
        <source>Matroska Files</source>
        <translation>Matroska-Dateien</translation>
    </message>
    <message>
        <source>VideoCD Files</source>
        <translation>VideoCD-Dateien</translation>
    </message>
    <message>
        <source>QuickTime Files</source>
        <translation>QuickTime-Dateien</translation>
    </message>
    <message>
        <source>MPEG-4 Files</source>
        <translation>MPEG-4-Dateien</translation>
    </message>
    <message>
        <source>WebM Files</source>
        <translation>WebM-Dateien</translation>
    </message>
    <message>
        <source>MPEG Transport Streams</source>
        <translation>MPEG-Transportströme</translation>
    </message>
    <message>
        <source>Flash Video</source>
        <translation>Flash-Video</translation>
    </message>
    <message>
        <source>DVD Video</source>
        <translation>DVD-Video</translation>
    </message>
    <message>
        <source>Ogg Video</source>
        <translation>Ogg-Video</translation>
    </message>
    <message>
        <source>RealMedia Files</source>
        <translation>RealMedia-Dateien</translation>
    </message>
    <message>
        <source>MXF and NUT Files</source>
        <translation>MXF- und NUT-Dateien</translation>
    </message>
    <message>
        <source>Audio Files</source>
        <translation>Audiodateien</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>Alle Dateien</translation>
    </message>
    <message>
        <source>Video Files</source>
        <translation>Videodateien</translation>
    </message>
</context>
<context>
    <name>LogWindow</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Log - %1</source>
        <translation>Protokoll – %1</translation>
    </message>
    <message>
        <source>This file has not been converted yet.</source>
        <translation>Diese Datei wurde noch nicht konvertiert.</translation>
    </message>
</context>
<context>
    <name>LoudnessJob</name>
    <message>
        <source>Loudness not measured: %1</source>
        <translation>Lautheit nicht gemessen: %1</translation>
    </message>
    <message>
        <source>Loudness not measured: the audio&apos;s format cannot be measured</source>
        <translation>Lautheit nicht gemessen: Das Format des Tons lässt sich nicht messen</translation>
    </message>
    <message>
        <source>Integrated loudness: silent or too short to measure</source>
        <translation>Integrierte Lautheit: still oder zu kurz zum Messen</translation>
    </message>
    <message>
        <source>Integrated loudness: %1 LUFS</source>
        <translation>Integrierte Lautheit: %1 LUFS</translation>
    </message>
    <message>
        <source>True peak: %1 dBTP</source>
        <translation>True Peak: %1 dBTP</translation>
    </message>
    <message>
        <source>Loudness range: %1 LU</source>
        <translation>Lautheitsbereich: %1 LU</translation>
    </message>
</context>
<context>
    <name>Options</name>
    <message>
        <source>MP3 - Lame MP3 Encoder</source>
        <translation>MP3 - Lame-MP3-Encoder</translation>
    </message>
    <message>
        <source>WAV - WAV PCM Encoder</source>
        <translation>WAV - WAV-PCM-Encoder</translation>
    </message>
    <message>
        <source>AAC - Advanced Audio Coding (.m4a)</source>
        <translation>AAC - Advanced Audio Coding (.m4a)</translation>
    </message>
    <message>
        <source>Opus (.opus)</source>
        <translation>Opus (.opus)</translation>
    </message>
    <message>
        <source>FLAC - Free Lossless Audio Codec (.flac)</source>
        <translation>FLAC - Free Lossless Audio Codec (.flac)</translation>
    </message>
    <message>
        <source>Ogg Vorbis (.ogg)</source>
        <translation>Ogg Vorbis (.ogg)</translation>
    </message>
    <message>
        <source>Original audio - no re-encoding</source>
        <translation>Originalton - ohne Neukodierung</translation>
    </message>
    <message>
        <source>MP3 files (*.mp3)|*.mp3</source>
        <translation>MP3-Dateien (*.mp3)|*.mp3</translation>
    </message>
    <message>
        <source>WAV files (*.wav)|*.wav</source>
        <translation>WAV-Dateien (*.wav)|*.wav</translation>
    </message>
    <message>
        <source>M4A files (*.m4a)|*.m4a</source>
        <translation>M4A-Dateien (*.m4a)|*.m4a</translation>
    </message>
    <message>
        <source>Opus files (*.opus)|*.opus</source>
        <translation>Opus-Dateien (*.opus)|*.opus</translation>
    </message>
    <message>
        <source>FLAC files (*.flac)|*.flac</source>
        <translation>FLAC-Dateien (*.flac)|*.flac</translation>
    </message>
    <message>
        <source>Ogg Vorbis files (*.ogg)|*.ogg</source>
        <translation>Ogg-Vorbis-Dateien (*.ogg)|*.ogg</translation>
    </message>
    <message>
        <source>All files (*)|*</source>
        <translation>Alle Dateien (*)|*</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>keep</source>
        <translation>beibehalten</translation>
    </message>
    <message>
        <source>Off (constant bitrate)</source>
        <translation>Aus (konstante Bitrate)</translation>
    </message>
    <message>
        <source>V0 (best)</source>
        <translation>V0 (beste)</translation>
    </message>
    <message>
        <source>V9 (smallest)</source>
        <translation>V9 (kleinste)</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keines</translation>
    </message>
    <message>
        <source>Picture in the video file</source>
        <translation>Bild in der Videodatei</translation>
    </message>
    <message>
        <source>Picture in the video file, else a frame from the video</source>
        <translation>Bild in der Videodatei, sonst ein Einzelbild des Videos</translation>
    </message>
    <message>
        <source>Default track</source>
        <translation>Standardspur</translation>
    </message>
    <message>
        <source>Preferred languages</source>
        <translation>Bevorzugte Sprachen</translation>
    </message>
    <message>
        <source>Every track to its own file</source>
        <translation>Jede Spur in eine eigene Datei</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Überschreiben</translation>
    </message>
    <message>
        <source>Skip the file</source>
        <translation>Datei überspringen</translation>
    </message>
    <message>
        <source>Keep both (add a number)</source>
        <translation>Beide behalten (Nummer anhängen)</translation>
    </message>
</context>
<context>
    <name>OutputPanel</name>
    <message>
        <source>Output Format:</source>
        <translation>Ausgabeformat:</translation>
    </message>
    <message>
        <source>Encoder options</source>
        <translation>Encoder-Optionen</translation>
    </message>
    <message>
        <source>Need more formats?</source>
        <translation>Weitere Formate?</translation>
    </message>
    <message>
        <source>Output Folder:</source>
        <translation>Ausgabeordner:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
</context>
<context>
    <name>Playlist</name>
    <message>
        <source>Playlists</source>
        <translation>Wiedergabelisten</translation>
    </message>
    <message>
        <source>1 file was left out of the playlist: its name holds a line break, which a line of a playlist cannot hold.</source>
        <translation>1 Datei wurde in der Wiedergabeliste ausgelassen: Ihr Name enthält einen Zeilenumbruch, den eine Zeile einer Wiedergabeliste nicht aufnehmen kann.</translation>
    </message>
    <message numerus="yes">
        <source>%n files were left out of the playlist: their names hold a line break, which a line of a playlist cannot hold.</source>
        <translation>
            <numerusform>%n Datei wurde in der Wiedergabeliste ausgelassen: Ihr Name enthält einen Zeilenumbruch, den eine Zeile einer Wiedergabeliste nicht aufnehmen kann.</numerusform>
            <numerusform>%n Dateien wurden in der Wiedergabeliste ausgelassen: Ihre Namen enthalten einen Zeilenumbruch, den eine Zeile einer Wiedergabeliste nicht aufnehmen kann.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>QueueKeeper</name>
    <message>
        <source>The kept list %1 and could not be set aside (%2); the list is not kept.</source>
        <translation>Die aufbewahrte Liste %1 und konnte nicht beiseitegelegt werden (%2); die Liste wird nicht aufbewahrt.</translation>
    </message>
    <message>
        <source>The kept list %1; it was set aside as %2.</source>
        <translation>Die aufbewahrte Liste %1; sie wurde als %2 beiseitegelegt.</translation>
    </message>
    <message>
        <source>The list is not kept: the folder %1 could not be made.</source>
        <translation>Die Liste wird nicht aufbewahrt: Der Ordner %1 konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The list is not kept: %1.</source>
        <translation>Die Liste wird nicht aufbewahrt: %1.</translation>
    </message>
    <message>
        <source>The list is not kept: another Tolvane window keeps its own.</source>
        <translation>Die Liste wird nicht aufbewahrt: Ein anderes Tolvane-Fenster bewahrt seine eigene auf.</translation>
    </message>
    <message>
        <source>is not a file</source>
        <translation>ist keine Datei</translation>
    </message>
    <message>
        <source>is too large to be one</source>
        <translation>ist zu groß, um eine zu sein</translation>
    </message>
    <message>
        <source>could not be read (%1)</source>
        <translation>konnte nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>is not one Tolvane can read</source>
        <translation>ist keine, die Tolvane lesen kann</translation>
    </message>
    <message>
        <source>The list is no longer kept: %1</source>
        <translation>Die Liste wird nicht mehr aufbewahrt: %1</translation>
    </message>
    <message>
        <source>1 file came back from the last session.</source>
        <translation>1 Datei aus der letzten Sitzung ist wieder da.</translation>
    </message>
    <message numerus="yes">
        <source>%n files came back from the last session.</source>
        <translation>
            <numerusform>%n Datei aus der letzten Sitzung ist wieder da.</numerusform>
            <numerusform>%n Dateien aus der letzten Sitzung sind wieder da.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>QueueModel</name>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>Reason</name>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>cannot read the file: %1</source>
        <translation>Datei nicht lesbar: %1</translation>
    </message>
    <message>
        <source>cannot read: %1</source>
        <translation>nicht lesbar: %1</translation>
    </message>
    <message>
        <source>cannot read the folder: %1</source>
        <translation>Ordner nicht lesbar: %1</translation>
    </message>
    <message>
        <source>the link leads to no file</source>
        <translation>der Link führt zu keiner Datei</translation>
    </message>
    <message>
        <source>the path is too long</source>
        <translation>der Pfad ist zu lang</translation>
    </message>
    <message>
        <source>the name is not valid in the current encoding</source>
        <translation>der Name ist in der aktuellen Kodierung ungültig</translation>
    </message>
    <message>
        <source>no such file or folder</source>
        <translation>Datei oder Ordner existiert nicht</translation>
    </message>
    <message>
        <source>not a video file of a known type</source>
        <translation>keine Videodatei eines bekannten Typs</translation>
    </message>
    <message>
        <source>no audio stream</source>
        <translation>kein Audiostream</translation>
    </message>
    <message>
        <source>a URL, not a local file</source>
        <translation>eine URL, keine lokale Datei</translation>
    </message>
    <message>
        <source>not a valid file name</source>
        <translation>kein gültiger Dateiname</translation>
    </message>
    <message>
        <source>a playlist in a playlist is not opened</source>
        <translation>eine Wiedergabeliste in einer Wiedergabeliste wird nicht geöffnet</translation>
    </message>
    <message>
        <source>the playlist is larger than %1 MB</source>
        <translation>die Wiedergabeliste ist größer als %1 MB</translation>
    </message>
    <message>
        <source>the file is no longer there</source>
        <translation>die Datei ist nicht mehr vorhanden</translation>
    </message>
    <message>
        <source>could not create the folder %1</source>
        <translation>der Ordner %1 konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>the output %1 is a source file</source>
        <translation>die Ausgabe %1 ist eine Quelldatei</translation>
    </message>
    <message>
        <source>copied without re-encoding</source>
        <translation>ohne Neukodierung kopiert</translation>
    </message>
    <message>
        <source>no audio track in %1: the default track was taken</source>
        <translation>keine Tonspur in %1: die Standardspur wurde genommen</translation>
    </message>
    <message>
        <source>converted whole: the chapters could not be read</source>
        <translation>als Ganzes konvertiert: die Kapitel konnten nicht gelesen werden</translation>
    </message>
    <message>
        <source>WAV cannot hold %1 as it is: decoded to %2 without rounding</source>
        <translation>WAV kann %1 nicht unverändert aufnehmen: ohne Rundung nach %2 dekodiert</translation>
    </message>
    <message>
        <source>%1-bit floating-point PCM of this byte order</source>
        <translation>%1-Bit-Gleitkomma-PCM in dieser Bytereihenfolge</translation>
    </message>
    <message>
        <source>signed 8-bit PCM</source>
        <translation>vorzeichenbehaftetes 8-Bit-PCM</translation>
    </message>
    <message>
        <source>%1-bit PCM</source>
        <translation>%1-Bit-PCM</translation>
    </message>
    <message>
        <source>unsigned %1-bit PCM</source>
        <translation>vorzeichenloses %1-Bit-PCM</translation>
    </message>
    <message>
        <source>big-endian %1-bit PCM</source>
        <translation>Big-Endian-%1-Bit-PCM</translation>
    </message>
    <message>
        <source>chapters encoded to FLAC without loss: a copied piece would keep the whole file&apos;s length and checksum in its header</source>
        <translation>Kapitel verlustfrei als FLAC kodiert: Ein kopiertes Stück behielte Länge und Prüfsumme der ganzen Datei in seinem Kopf</translation>
    </message>
    <message>
        <source>re-encoded to change its loudness</source>
        <translation>neu kodiert, um die Lautheit zu ändern</translation>
    </message>
    <message>
        <source>cover left out: %1</source>
        <translation>Cover ausgelassen: %1</translation>
    </message>
    <message>
        <source>no frame could be taken from the video</source>
        <translation>dem Video ließ sich kein Einzelbild entnehmen</translation>
    </message>
    <message>
        <source>the picture in the file could not be read</source>
        <translation>das Bild in der Datei konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>could not write %1: %2</source>
        <translation>%1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>%1 files carry no loudness tags</source>
        <translation>%1-Dateien tragen keine Lautheits-Tags</translation>
    </message>
    <message>
        <source>the tag writer could not be loaded: %1</source>
        <translation>das Tag-Modul konnte nicht geladen werden: %1</translation>
    </message>
    <message>
        <source>the loudness tags could not be written</source>
        <translation>die Lautheits-Tags konnten nicht geschrieben werden</translation>
    </message>
    <message>
        <source>%1 is not beside the program</source>
        <translation>%1 liegt nicht neben dem Programm</translation>
    </message>
    <message>
        <source>the encoder wrote no file</source>
        <translation>der Encoder hat keine Datei geschrieben</translation>
    </message>
    <message>
        <source>the encoder wrote an empty file</source>
        <translation>der Encoder hat eine leere Datei geschrieben</translation>
    </message>
    <message>
        <source>the encoder wrote no audio</source>
        <translation>der Encoder hat keinen Ton geschrieben</translation>
    </message>
    <message>
        <source>the encoder stopped responding</source>
        <translation>der Encoder reagiert nicht mehr</translation>
    </message>
    <message>
        <source>The encoder ended with exit status %1</source>
        <translation>Der Encoder endete mit Exit-Status %1</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>could not rename the output to %1: %2</source>
        <translation>die Ausgabe konnte nicht in %1 umbenannt werden: %2</translation>
    </message>
    <message>
        <source>the decoder could not be loaded: %1</source>
        <translation>der Decoder konnte nicht geladen werden: %1</translation>
    </message>
    <message>
        <source>no channels or rate to measure</source>
        <translation>keine Kanäle oder Abtastrate zum Messen</translation>
    </message>
    <message>
        <source>the audio could not be decoded: %1</source>
        <translation>der Ton konnte nicht dekodiert werden: %1</translation>
    </message>
    <message>
        <source>the file could not be read: %1</source>
        <translation>die Datei konnte nicht gelesen werden: %1</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Invalid data type for &apos;%1&apos;</source>
        <translation>Ungültiger Datentyp für „%1“</translation>
    </message>
    <message>
        <source>Failed to get data for &apos;%1&apos;</source>
        <translation>Daten für „%1“ konnten nicht gelesen werden</translation>
    </message>
    <message>
        <source>Failed to set data for &apos;%1&apos;</source>
        <translation>Daten für „%1“ konnten nicht gespeichert werden</translation>
    </message>
    <message>
        <source>it is not a file</source>
        <translation>sie ist keine Datei</translation>
    </message>
    <message>
        <source>it is too large</source>
        <translation>sie ist zu groß</translation>
    </message>
    <message>
        <source>Cannot read the settings file &apos;%1&apos; (%2); it is left unchanged</source>
        <translation>Die Einstellungsdatei „%1“ kann nicht gelesen werden (%2); sie bleibt unverändert</translation>
    </message>
</context>
<context>
    <name>StatusCell</name>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Processing...</source>
        <translation>Wird verarbeitet …</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Fertig!</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Gestoppt</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Übersprungen</translation>
    </message>
    <message>
        <source>Processing... %1%</source>
        <translation>Wird verarbeitet … %1%</translation>
    </message>
</context>
<context>
    <name>TFileInfo</name>
    <message>
        <source>File Properties</source>
        <translation>Dateieigenschaften</translation>
    </message>
    <message>
        <source>The file has no audio</source>
        <translation>Die Datei hat keinen Ton</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Stoppen</translation>
    </message>
    <message>
        <source>&amp;Measure loudness</source>
        <translation>Lautheit &amp;messen</translation>
    </message>
</context>
<context>
    <name>TFileList</name>
    <message>
        <source>As in the settings</source>
        <translation>Wie in den Einstellungen</translation>
    </message>
    <message>
        <source>Every track to its own file</source>
        <translation>Jede Spur in eine eigene Datei</translation>
    </message>
</context>
<context>
    <name>TVInfoDownload</name>
    <message>
        <source>Unable to download file.</source>
        <translation>Die Datei kann nicht heruntergeladen werden.</translation>
    </message>
    <message>
        <source>Couldn&apos;t download file version information from:<byte value="xd"/>
%1 !</source>
        <translation>Die Versionsinformationen konnten nicht heruntergeladen werden von:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
</context>
<context>
    <name>TmGetNewVer</name>
    <message>
        <source>There&apos;s a new version %1 of this program<byte value="xd"/>
avaliable at: %2<byte value="xd"/>
Do you wan&apos;t to download it now ?</source>
        <translation>Eine neue Version %1 dieses Programms<byte value="xd"/>
ist verfügbar unter: %2<byte value="xd"/>
Möchten Sie sie jetzt herunterladen?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>You already have the latest version %1 of this program</source>
        <translation>Sie haben bereits die neueste Version %1 dieses Programms.</translation>
    </message>
</context>
<context>
    <name>Tmainform</name>
    <message>
        <source>Operation in progress. Please wait...</source>
        <translation>Ein Vorgang läuft. Bitte warten …</translation>
    </message>
    <message>
        <source>Operation in progress</source>
        <translation>Vorgang läuft</translation>
    </message>
    <message>
        <source>Conversion finished</source>
        <translation>Konvertierung abgeschlossen</translation>
    </message>
    <message>
        <source>Could not save the list: %1: %2</source>
        <translation>Die Liste konnte nicht gespeichert werden: %1: %2</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>Warnung</translation>
    </message>
</context>
<context>
    <name>Tsettingsform</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Samplerate:</source>
        <translation>Abtastrate:</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modus:</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>Loudness</source>
        <translation>Lautheit</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Decode files to same folder as original file</source>
        <translation>Dateien in den Ordner der Originaldatei dekodieren</translation>
    </message>
    <message>
        <source>Open the output folder when finished</source>
        <translation>Ausgabeordner nach Abschluss öffnen</translation>
    </message>
    <message>
        <source>Recurse SubFolders. Converter will look into all subfolders for audio files.</source>
        <translation>Unterordner einbeziehen. Der Konverter sucht in allen Unterordnern nach Audiodateien.</translation>
    </message>
    <message>
        <source>Prompt before overwriting existing files</source>
        <translation>Vor dem Überschreiben vorhandener Dateien nachfragen</translation>
    </message>
    <message>
        <source>Keep the list when closing</source>
        <translation>Liste beim Schließen aufbewahren</translation>
    </message>
    <message>
        <source>Mode: </source>
        <translation>Modus: </translation>
    </message>
    <message>
        <source>Bitrate:</source>
        <translation>Bitrate:</translation>
    </message>
    <message>
        <source>VBR quality:</source>
        <translation>VBR-Qualität:</translation>
    </message>
    <message>
        <source>Simultaneous conversions:</source>
        <translation>Gleichzeitige Konvertierungen:</translation>
    </message>
    <message>
        <source>When an output file exists:</source>
        <translation>Wenn eine Ausgabedatei existiert:</translation>
    </message>
    <message>
        <source>Copy the audio when it already fits</source>
        <translation>Ton kopieren, wenn er bereits passt</translation>
    </message>
    <message>
        <source>Keep the folders of an added folder</source>
        <translation>Unterordner eines hinzugefügten Ordners beibehalten</translation>
    </message>
    <message>
        <source>{name} {title} {artist} {album} {date} {track} {lang}, and {chapter} {chaptertitle} when split at chapters: empty where the file has none</source>
        <translation>{name} {title} {artist} {album} {date} {track} {lang}, und {chapter} {chaptertitle} beim Teilen an Kapiteln: leer, wo die Datei keine Angabe hat</translation>
    </message>
    <message>
        <source>Output file name:</source>
        <translation>Name der Ausgabedatei:</translation>
    </message>
    <message>
        <source>Audio track:</source>
        <translation>Tonspur:</translation>
    </message>
    <message>
        <source>Language codes, earliest preferred: de, deu and ger alike</source>
        <translation>Sprachcodes, die vorderen bevorzugt: de, deu und ger gleichermaßen</translation>
    </message>
    <message>
        <source>Preferred languages:</source>
        <translation>Bevorzugte Sprachen:</translation>
    </message>
    <message>
        <source>Split at chapters</source>
        <translation>An Kapiteln teilen</translation>
    </message>
    <message>
        <source>A video with chapters gives a file per chapter, in a folder named after it</source>
        <translation>Ein Video mit Kapiteln ergibt eine Datei je Kapitel, in einem nach ihm benannten Ordner</translation>
    </message>
    <message>
        <source>Cover art:</source>
        <translation>Titelbild:</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Write ReplayGain tags</source>
        <translation>ReplayGain-Tags schreiben</translation>
    </message>
    <message>
        <source>Players level the tracks by the tags; the audio is untouched</source>
        <translation>Player gleichen die Titel anhand der Tags an; der Ton bleibt unberührt</translation>
    </message>
    <message>
        <source>Normalise to a target</source>
        <translation>Auf ein Ziel normalisieren</translation>
    </message>
    <message>
        <source>The audio is scaled to the target loudness; its true peak stays under the ceiling</source>
        <translation>Der Ton wird auf die Ziellautheit skaliert; sein True Peak bleibt unter der Obergrenze</translation>
    </message>
    <message>
        <source>Target:</source>
        <translation>Ziel:</translation>
    </message>
    <message>
        <source>True-peak ceiling:</source>
        <translation>True-Peak-Obergrenze:</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Copyright © 2026 Morvexa.</source>
        <translation>Copyright © 2026 Morvexa.</translation>
    </message>
    <message>
        <source>All rights reserved.</source>
        <translation>Alle Rechte vorbehalten.</translation>
    </message>
    <message>
        <source>Web-site:</source>
        <translation>Website:</translation>
    </message>
    <message>
        <source>E-mail:</source>
        <translation>E-Mail:</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>e.g. %1</source>
        <translation>z. B. %1</translation>
    </message>
    <message>
        <source>e.g. %1  (unknown: %2)</source>
        <translation>z. B. %1  (unbekannt: %2)</translation>
    </message>
    <message>
        <source>Compression level:</source>
        <translation>Kompressionsstufe:</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualität:</translation>
    </message>
    <message>
        <source>Holiday</source>
        <comment>an example title</comment>
        <translation>Urlaub</translation>
    </message>
    <message>
        <source>holiday.mp4</source>
        <comment>an example file name</comment>
        <translation>urlaub.mp4</translation>
    </message>
    <message>
        <source>Introduction</source>
        <comment>an example chapter title</comment>
        <translation>Einleitung</translation>
    </message>
</context>
<context>
    <name>WindowCommands</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Add Files...</source>
        <translation>Dateien &amp;hinzufügen …</translation>
    </message>
    <message>
        <source>A&amp;dd Folder</source>
        <translation>&amp;Ordner hinzufügen</translation>
    </message>
    <message>
        <source>De&amp;lete Selected</source>
        <translation>Auswahl &amp;löschen</translation>
    </message>
    <message>
        <source>&amp;Clear All</source>
        <translation>&amp;Alle entfernen</translation>
    </message>
    <message>
        <source>&amp;Open List...</source>
        <translation>Liste ö&amp;ffnen …</translation>
    </message>
    <message>
        <source>&amp;Save List...</source>
        <translation>Liste &amp;speichern …</translation>
    </message>
    <message>
        <source>File &amp;Properties</source>
        <translation>Datei&amp;eigenschaften</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Action</source>
        <translation>&amp;Aktion</translation>
    </message>
    <message>
        <source>&amp;Convert</source>
        <translation>&amp;Konvertieren</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Stoppen</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pausieren</translation>
    </message>
    <message>
        <source>S&amp;ettings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>E&amp;xtras</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation>&amp;Inhalt</translation>
    </message>
    <message>
        <source>Check &amp;updates...</source>
        <translation>Nach &amp;Aktualisierungen suchen …</translation>
    </message>
    <message>
        <source>&amp;Add File...</source>
        <translation>Datei hin&amp;zufügen …</translation>
    </message>
    <message>
        <source>&amp;Delete File...</source>
        <translation>Datei &amp;löschen …</translation>
    </message>
    <message>
        <source>Audio &amp;track</source>
        <translation>&amp;Tonspur</translation>
    </message>
    <message>
        <source>Show &amp;log…</source>
        <translation>&amp;Protokoll anzeigen …</translation>
    </message>
    <message>
        <source>Con&amp;vert</source>
        <translation>&amp;Konvertieren</translation>
    </message>
    <message>
        <source>Add file</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Add file</source>
        <comment>tool tip</comment>
        <translation>Datei hinzufügen</translation>
    </message>
    <message>
        <source>Add folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Add folder</source>
        <comment>tool tip</comment>
        <translation>Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Convert</source>
        <translation>Konvertieren</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation>&amp;Fortsetzen</translation>
    </message>
</context>
</TS>
