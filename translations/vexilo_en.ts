<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CommandLine</name>
    <message>
        <source>vexilo: the video was made without its music:</source>
        <translation>vexilo: the video was made without its music:</translation>
    </message>
    <message>
        <source>vexilo: no display found; run it in a desktop session (DISPLAY or WAYLAND_DISPLAY set) or set QT_QPA_PLATFORM, or run a job with --pictures
</source>
        <translation>vexilo: no display found; run it in a desktop session (DISPLAY or WAYLAND_DISPLAY set) or set QT_QPA_PLATFORM, or run a job with --pictures
</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Show this help and exit.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Show the version and exit.</translation>
    </message>
    <message>
        <source>Work in &lt;folder&gt;, made and prepared first.</source>
        <translation>Work in &lt;folder&gt;, made and prepared first.</translation>
    </message>
    <message>
        <source>Work in your own working folder, made and prepared first: $VEXILO_WORKING_FOLDER, or ~/Vexilo when that is not set.</source>
        <translation>Work in your own working folder, made and prepared first: $VEXILO_WORKING_FOLDER, or ~/Vexilo when that is not set.</translation>
    </message>
    <message>
        <source>A portrait video, the template&apos;s size (with --pictures).</source>
        <translation>A portrait video, the template&apos;s size (with --pictures).</translation>
    </message>
    <message>
        <source>A landscape video, the template turned on its side (with --pictures; the default).</source>
        <translation>A landscape video, the template turned on its side (with --pictures; the default).</translation>
    </message>
    <message>
        <source>Add the music of &lt;file&gt; to the video (with --pictures).</source>
        <translation>Add the music of &lt;file&gt; to the video (with --pictures).</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Unexpected argument &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Give --working-folder or --user-folder, not both.</source>
        <translation>Give --working-folder or --user-folder, not both.</translation>
    </message>
    <message>
        <source>--working-folder needs a folder.</source>
        <translation>--working-folder needs a folder.</translation>
    </message>
    <message>
        <source>--%1 belongs to a job: give --pictures too.</source>
        <translation>--%1 belongs to a job: give --pictures too.</translation>
    </message>
    <message>
        <source>--pictures needs a folder.</source>
        <translation>--pictures needs a folder.</translation>
    </message>
    <message>
        <source>--pictures needs --seconds.</source>
        <translation>--pictures needs --seconds.</translation>
    </message>
    <message>
        <source>--seconds takes a whole number of seconds, not &apos;%1&apos;.</source>
        <translation>--seconds takes a whole number of seconds, not &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Give --portrait or --landscape, not both.</source>
        <translation>Give --portrait or --landscape, not both.</translation>
    </message>
    <message>
        <source>--music needs a file.</source>
        <translation>--music needs a file.</translation>
    </message>
    <message>
        <source>Try &apos;vexilo --help&apos; for more information.</source>
        <translation>Try &apos;vexilo --help&apos; for more information.</translation>
    </message>
    <message>
        <source>cannot make the working folder</source>
        <translation>cannot make the working folder</translation>
    </message>
    <message>
        <source>cannot copy the template picture %1 to</source>
        <translation>cannot copy the template picture %1 to</translation>
    </message>
    <message>
        <source>cannot make the link</source>
        <translation>cannot make the link</translation>
    </message>
    <message>
        <source>vexilo: no ffmpeg found on the search path; music can be added once %1 exists</source>
        <translation>vexilo: no ffmpeg found on the search path; music can be added once %1 exists</translation>
    </message>
    <message>
        <source>vexilo: the job was stopped by %1</source>
        <translation>vexilo: the job was stopped by %1</translation>
    </message>
    <message>
        <source>The video&apos;s length in whole seconds, 1 or more (with --pictures).</source>
        <translation>The video&apos;s length in whole seconds, 1 or more (with --pictures).</translation>
    </message>
    <message>
        <source>--seconds takes a length of 1 second or more, not &apos;%1&apos;.</source>
        <translation>--seconds takes a length of 1 second or more, not &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Blend each picture into the next over half a second (with --pictures).</source>
        <translation>Blend each picture into the next over half a second (with --pictures).</translation>
    </message>
    <message>
        <source>Zoom slowly into each picture about the frame&apos;s centre while it is shown (with --pictures).</source>
        <translation>Zoom slowly into each picture about the frame&apos;s centre while it is shown (with --pictures).</translation>
    </message>
    <message>
        <source>Fade the music out to silence over its last 2 seconds (with --pictures and --music).</source>
        <translation>Fade the music out to silence over its last 2 seconds (with --pictures and --music).</translation>
    </message>
    <message>
        <source>Play music shorter than the video again from its start until the end (with --pictures and --music).</source>
        <translation>Play music shorter than the video again from its start until the end (with --pictures and --music).</translation>
    </message>
    <message>
        <source>Turns a folder of pictures into a slideshow video.

Without --pictures it opens the window. The working folder holds the template
backpic.png (its width and height set the frame size: portrait as it is, landscape
turned on its side), the ffmpeg program that adds the music, and the folders a job
makes. Every video made is kept in its videos folder, named by the local date and
time it was made (videos/2026-12-16 14.30.05.mp4), with the music when it was added.

The working folder is the folder the program starts in, taken as it is. With
--working-folder or --user-folder the program works in that folder instead, made
if it is missing and prepared: the installed template is copied in unless a
backpic.png is there, and a link to the installed ffmpeg is made unless an ffmpeg
is there. The menu entry starts the program with --user-folder.

With --pictures and --seconds it runs one job without the window and without a
display: each status text and the progress are printed as lines on standard
output, the reason a job stopped on standard error. The picture folder and the
music file are checked before anything is touched. When the video is made, the
last line on standard output is its path. SIGTERM, SIGINT or SIGHUP stops a job
as closing the window does; a job stopped once its video is whole keeps it, and
its path is the last line all the same.

Exit status: 0 when the video was made; 1 when the job stopped, when its music
could not be added (the video without music is kept) or when the working folder
could not be prepared or holds no backpic.png; 2 for a faulty command line, a
picture folder or music file that cannot be read; 128 + the signal&apos;s number when
a signal stopped the program.

Environment:
  VEXILO_WORKING_FOLDER          the working folder of --user-folder
                                 (default: ~/Vexilo)</source>
        <translation>Turns a folder of pictures into a slideshow video.

Without --pictures it opens the window. The working folder holds the template
backpic.png (its width and height set the frame size: portrait as it is, landscape
turned on its side), the ffmpeg program that adds the music, and the folders a job
makes. Every video made is kept in its videos folder, named by the local date and
time it was made (videos/2026-12-16 14.30.05.mp4), with the music when it was added.

The working folder is the folder the program starts in, taken as it is. With
--working-folder or --user-folder the program works in that folder instead, made
if it is missing and prepared: the installed template is copied in unless a
backpic.png is there, and a link to the installed ffmpeg is made unless an ffmpeg
is there. The menu entry starts the program with --user-folder.

With --pictures and --seconds it runs one job without the window and without a
display: each status text and the progress are printed as lines on standard
output, the reason a job stopped on standard error. The picture folder and the
music file are checked before anything is touched. When the video is made, the
last line on standard output is its path. SIGTERM, SIGINT or SIGHUP stops a job
as closing the window does; a job stopped once its video is whole keeps it, and
its path is the last line all the same.

Exit status: 0 when the video was made; 1 when the job stopped, when its music
could not be added (the video without music is kept) or when the working folder
could not be prepared or holds no backpic.png; 2 for a faulty command line, a
picture folder or music file that cannot be read; 128 + the signal&apos;s number when
a signal stopped the program.

Environment:
  VEXILO_WORKING_FOLDER          the working folder of --user-folder
                                 (default: ~/Vexilo)</translation>
    </message>
    <message>
        <source>Make a video of the pictures in &lt;folder&gt; without the window. Hidden entries, subfolders, videos and the other files beside photos are passed over.</source>
        <translation>Make a video of the pictures in &lt;folder&gt; without the window. Hidden entries, subfolders, videos and the other files beside photos are passed over.</translation>
    </message>
    <message>
        <source>Show the pictures in the order of their names (name, the default) or in the order they were taken (date: by their EXIF date or Google Takeout .json; those without come last, by name) (with --pictures).</source>
        <translation>Show the pictures in the order of their names (name, the default) or in the order they were taken (date: by their EXIF date or Google Takeout .json; those without come last, by name) (with --pictures).</translation>
    </message>
    <message>
        <source>--order takes name or date, not &apos;%1&apos;.</source>
        <translation>--order takes name or date, not &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Write each picture&apos;s words on it: its line in the picture folder&apos;s captions.txt (UTF-8; one line a picture, its file name, a colon and a blank, then the words, as in &quot;IMG_0001.jpg: At the lake&quot;; lines starting with # are passed over), else the description the photo carries (EXIF, XMP or Google Takeout .json) (with --pictures).</source>
        <translation>Write each picture&apos;s words on it: its line in the picture folder&apos;s captions.txt (UTF-8; one line a picture, its file name, a colon and a blank, then the words, as in &quot;IMG_0001.jpg: At the lake&quot;; lines starting with # are passed over), else the description the photo carries (EXIF, XMP or Google Takeout .json) (with --pictures).</translation>
    </message>
    <message>
        <source>Write the day each picture was taken on it, after its words (from its EXIF date or Google Takeout .json) (with --pictures).</source>
        <translation>Write the day each picture was taken on it, after its words (from its EXIF date or Google Takeout .json) (with --pictures).</translation>
    </message>
    <message>
        <source>Write &lt;text&gt; large over the first picture (with --pictures).</source>
        <translation>Write &lt;text&gt; large over the first picture (with --pictures).</translation>
    </message>
</context>
<context>
    <name>Note</name>
    <message>
        <source>%1, %2</source>
        <extracomment>Names in a list.</extracomment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1, …</source>
        <extracomment>A list of names that goes on.</extracomment>
        <translation>%1, …</translation>
    </message>
    <message>
        <source>passed over %1 file that is not a picture: %2</source>
        <translation>passed over %1 file that is not a picture: %2</translation>
    </message>
    <message>
        <source>passed over %1 files that are not pictures: %2</source>
        <translation>passed over %1 files that are not pictures: %2</translation>
    </message>
    <message>
        <source>%1 is cut short: its lower part is missing</source>
        <translation>%1 is cut short: its lower part is missing</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <extracomment>One part of a note after another.</extracomment>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>passed over %1 folder: %2</source>
        <translation>passed over %1 folder: %2</translation>
    </message>
    <message>
        <source>passed over %1 folders: %2</source>
        <translation>passed over %1 folders: %2</translation>
    </message>
    <message>
        <source>%1 picture was left out: the video has room for %2</source>
        <translation>%1 picture was left out: the video has room for %2</translation>
    </message>
    <message>
        <source>%1 pictures were left out: the video has room for %2</source>
        <translation>%1 pictures were left out: the video has room for %2</translation>
    </message>
    <message>
        <source>passed over captions.txt: line %1 is not UTF-8</source>
        <translation>passed over captions.txt: line %1 is not UTF-8</translation>
    </message>
    <message>
        <source>captions.txt names %1 picture that is not there: %2</source>
        <translation>captions.txt names %1 picture that is not there: %2</translation>
    </message>
    <message>
        <source>captions.txt names %1 pictures that are not there: %2</source>
        <translation>captions.txt names %1 pictures that are not there: %2</translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>Unknown option &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation>Unknown options: %1.</translation>
    </message>
    <message>
        <source>Missing value after &apos;%1&apos;.</source>
        <translation>Missing value after &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Unexpected value after &apos;%1&apos;.</source>
        <translation>Unexpected value after &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Usage: %1</source>
        <translation>Usage: %1</translation>
    </message>
    <message>
        <source>[options]</source>
        <translation>[options]</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Options:</translation>
    </message>
</context>
<context>
    <name>Reason</name>
    <message>
        <source>vexilo: the job stopped:</source>
        <translation>vexilo: the job stopped:</translation>
    </message>
    <message>
        <source>vexilo: adding the music failed:</source>
        <translation>vexilo: adding the music failed:</translation>
    </message>
    <message>
        <source>music:</source>
        <translation>music:</translation>
    </message>
    <message>
        <source>vexilo: the job was stopped; its finished video is kept:</source>
        <translation>vexilo: the job was stopped; its finished video is kept:</translation>
    </message>
    <message>
        <source>vexilo: the job was stopped before its music was added; its video without music is kept:</source>
        <translation>vexilo: the job was stopped before its music was added; its video without music is kept:</translation>
    </message>
    <message>
        <source>FFmpeg cannot read it as sound</source>
        <translation>FFmpeg cannot read it as sound</translation>
    </message>
    <message>
        <source>it holds no sound</source>
        <translation>it holds no sound</translation>
    </message>
    <message>
        <source>FFmpeg has no decoder for its sound</source>
        <translation>FFmpeg has no decoder for its sound</translation>
    </message>
    <message>
        <source>no sound could be decoded from its start</source>
        <translation>no sound could be decoded from its start</translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>当前进度%1%</source>
        <translation>Progress %1%</translation>
    </message>
    <message>
        <source>清理文件残留~</source>
        <translation>Clearing out old files...</translation>
    </message>
    <message>
        <source>清理完成~</source>
        <translation>Cleared</translation>
    </message>
    <message>
        <source>设置文件夹 ~</source>
        <translation>Setting up the folders...</translation>
    </message>
    <message>
        <source>设置完成~</source>
        <translation>Set up</translation>
    </message>
    <message>
        <source>图片处理~</source>
        <translation>Fitting the pictures...</translation>
    </message>
    <message>
        <source>处理完成~</source>
        <translation>Pictures fitted</translation>
    </message>
    <message>
        <source>源文件生成~</source>
        <translation>Making the frame files...</translation>
    </message>
    <message>
        <source>生成完成~</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>生成视频，耐心等待~</source>
        <translation>Encoding the video, please wait...</translation>
    </message>
    <message>
        <source>添加音乐失败~</source>
        <translation>Adding the music failed</translation>
    </message>
    <message>
        <source>开始添加音乐~</source>
        <translation>Adding the music...</translation>
    </message>
    <message>
        <source>添加完成~</source>
        <translation>Music added</translation>
    </message>
    <message>
        <source>另一个任务正在使用此文件夹~</source>
        <translation>Another job is using this folder</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>图片文件夹名</source>
        <translation>Picture folder</translation>
    </message>
    <message>
        <source>背景音乐名</source>
        <translation>Music file</translation>
    </message>
    <message>
        <source>1.选择图片文件夹</source>
        <translation>1. Choose pictures</translation>
    </message>
    <message>
        <source>   2.输入视频时间(秒):</source>
        <translation>   2. Length (seconds):</translation>
    </message>
    <message>
        <source>3.开始生成视频   </source>
        <translation>3. Make the video</translation>
    </message>
    <message>
        <source>添加背景音频(可选)</source>
        <translation>Add music (optional)</translation>
    </message>
    <message>
        <source>选择视频样式</source>
        <translation>Orientation</translation>
    </message>
    <message>
        <source>横版</source>
        <translation>Landscape</translation>
    </message>
    <message>
        <source>竖版</source>
        <translation>Portrait</translation>
    </message>
    <message>
        <source>请按步骤开始~</source>
        <translation>Follow the steps to begin</translation>
    </message>
    <message>
        <source>视频保存在:</source>
        <translation>Saved in: </translation>
    </message>
    <message>
        <source>点击打开文件夹</source>
        <translation>Click to open the folder</translation>
    </message>
    <message>
        <source>请输入视频时间(秒)~</source>
        <translation>Please enter the length in seconds</translation>
    </message>
    <message>
        <source>转场淡化</source>
        <translation>Crossfade</translation>
    </message>
    <message>
        <source>换图片时用半秒从一张淡化到下一张</source>
        <translation>At each change of picture, blend into the next over half a second</translation>
    </message>
    <message>
        <source>缓慢推近</source>
        <translation>Slow zoom</translation>
    </message>
    <message>
        <source>每张图片在显示时从画面中心缓慢放大</source>
        <translation>Zoom slowly into each picture about the frame&apos;s centre</translation>
    </message>
    <message>
        <source>音乐淡出</source>
        <translation>Fade out music</translation>
    </message>
    <message>
        <source>音乐在最后2秒渐渐变为无声</source>
        <translation>Fade the music to silence over its last 2 seconds</translation>
    </message>
    <message>
        <source>音乐循环</source>
        <translation>Loop music</translation>
    </message>
    <message>
        <source>音乐比视频短时从头再播放，直到视频结束</source>
        <translation>Play a song shorter than the video again from its start until the end</translation>
    </message>
    <message>
        <source>请选择音乐文件~</source>
        <translation>Please choose a music file</translation>
    </message>
    <message>
        <source>请选择图片文件夹~</source>
        <translation>Please choose a picture folder</translation>
    </message>
    <message>
        <source>还需不到1分钟</source>
        <translation>Less than a minute left</translation>
    </message>
    <message>
        <source>大约还需%1分钟</source>
        <translation>About %1 min left</translation>
    </message>
    <message>
        <source>视频已保存为:
%1</source>
        <translation>The video is saved as:
%1</translation>
    </message>
    <message>
        <source>正在生成视频，要停止并关闭吗？</source>
        <translation>A video is being made. Stop it and close?</translation>
    </message>
    <message>
        <source>图片文字</source>
        <translation>Captions</translation>
    </message>
    <message>
        <source>在每张图片上写它的文字：图片文件夹里 captions.txt 中它的那一行（UTF-8，一行一张图片：文件名、冒号和空格、文字，如“IMG_0001.jpg: 湖边的早晨”；以 # 开头的行略过），没有时用照片自带的说明（EXIF、XMP 或 Google Takeout .json）</source>
        <translation>Write each picture&apos;s words on it: its line in captions.txt in the picture folder (UTF-8, one line a picture: the file name, a colon and a blank, then the words, as in &quot;IMG_0001.jpg: At the lake&quot;; lines starting with # are passed over), else the description the photo carries (EXIF, XMP or Google Takeout .json)</translation>
    </message>
    <message>
        <source>拍摄日期</source>
        <translation>Date taken</translation>
    </message>
    <message>
        <source>在每张图片的文字后写上它的拍摄日期</source>
        <translation>Write the day each picture was taken after its words</translation>
    </message>
    <message>
        <source>顺序:</source>
        <translation>Order:</translation>
    </message>
    <message>
        <source>按文件名</source>
        <translation>By name</translation>
    </message>
    <message>
        <source>按拍摄时间</source>
        <translation>By date taken</translation>
    </message>
    <message>
        <source>按拍摄时间：按 EXIF 日期或 Google Takeout .json，没有日期的按文件名排在最后</source>
        <translation>By date taken: by the EXIF date or Google Takeout .json; pictures without one come last, by name</translation>
    </message>
    <message>
        <source>标题:</source>
        <translation>Title:</translation>
    </message>
    <message>
        <source>写在第一张图片上，字比图片文字大</source>
        <translation>Written over the first picture, larger than the captions</translation>
    </message>
</context>
</TS>
