<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CommandLine</name>
    <message>
        <source>vexilo: the video was made without its music:</source>
        <translation>vexilo: 视频已生成，但没有音乐:</translation>
    </message>
    <message>
        <source>vexilo: no display found; run it in a desktop session (DISPLAY or WAYLAND_DISPLAY set) or set QT_QPA_PLATFORM, or run a job with --pictures
</source>
        <translation>vexilo: 找不到显示器；请在桌面会话中运行（设置了 DISPLAY 或 WAYLAND_DISPLAY），或设置 QT_QPA_PLATFORM，或用 --pictures 运行任务
</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>显示本帮助并退出。</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>显示版本并退出。</translation>
    </message>
    <message>
        <source>Work in &lt;folder&gt;, made and prepared first.</source>
        <translation>在 &lt;folder&gt; 中工作，先创建并准备好它。</translation>
    </message>
    <message>
        <source>Work in your own working folder, made and prepared first: $VEXILO_WORKING_FOLDER, or ~/Vexilo when that is not set.</source>
        <translation>在你自己的工作文件夹中工作，先创建并准备好它：$VEXILO_WORKING_FOLDER，未设置时为 ~/Vexilo。</translation>
    </message>
    <message>
        <source>A portrait video, the template&apos;s size (with --pictures).</source>
        <translation>竖版视频，模板的尺寸（与 --pictures 一起用）。</translation>
    </message>
    <message>
        <source>A landscape video, the template turned on its side (with --pictures; the default).</source>
        <translation>横版视频，模板横过来的尺寸（与 --pictures 一起用；默认）。</translation>
    </message>
    <message>
        <source>Add the music of &lt;file&gt; to the video (with --pictures).</source>
        <translation>把 &lt;file&gt; 的音乐加到视频里（与 --pictures 一起用）。</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>多余的参数“%1”。</translation>
    </message>
    <message>
        <source>Give --working-folder or --user-folder, not both.</source>
        <translation>--working-folder 和 --user-folder 只能给一个。</translation>
    </message>
    <message>
        <source>--working-folder needs a folder.</source>
        <translation>--working-folder 需要一个文件夹。</translation>
    </message>
    <message>
        <source>--%1 belongs to a job: give --pictures too.</source>
        <translation>--%1 属于一个任务：请同时给出 --pictures。</translation>
    </message>
    <message>
        <source>--pictures needs a folder.</source>
        <translation>--pictures 需要一个文件夹。</translation>
    </message>
    <message>
        <source>--pictures needs --seconds.</source>
        <translation>--pictures 需要 --seconds。</translation>
    </message>
    <message>
        <source>--seconds takes a whole number of seconds, not &apos;%1&apos;.</source>
        <translation>--seconds 需要整秒数，而不是“%1”。</translation>
    </message>
    <message>
        <source>Give --portrait or --landscape, not both.</source>
        <translation>--portrait 和 --landscape 只能给一个。</translation>
    </message>
    <message>
        <source>--music needs a file.</source>
        <translation>--music 需要一个文件。</translation>
    </message>
    <message>
        <source>Try &apos;vexilo --help&apos; for more information.</source>
        <translation>运行“vexilo --help”查看更多信息。</translation>
    </message>
    <message>
        <source>cannot make the working folder</source>
        <translation>无法创建工作文件夹</translation>
    </message>
    <message>
        <source>cannot copy the template picture %1 to</source>
        <translation>无法把模板图片 %1 复制到</translation>
    </message>
    <message>
        <source>cannot make the link</source>
        <translation>无法创建链接</translation>
    </message>
    <message>
        <source>vexilo: no ffmpeg found on the search path; music can be added once %1 exists</source>
        <translation>vexilo: 在搜索路径中找不到 ffmpeg；%1 存在后才能添加音乐</translation>
    </message>
    <message>
        <source>vexilo: the job was stopped by %1</source>
        <translation>vexilo: 任务被 %1 中止</translation>
    </message>
    <message>
        <source>The video&apos;s length in whole seconds, 1 or more (with --pictures).</source>
        <translation>视频长度，整秒数，至少为 1（与 --pictures 一起用）。</translation>
    </message>
    <message>
        <source>--seconds takes a length of 1 second or more, not &apos;%1&apos;.</source>
        <translation>--seconds 需要 1 秒或更长的时间，而不是“%1”。</translation>
    </message>
    <message>
        <source>Blend each picture into the next over half a second (with --pictures).</source>
        <translation>每次换图片时，用半秒从一张图片淡化到下一张（与 --pictures 一起用）。</translation>
    </message>
    <message>
        <source>Zoom slowly into each picture about the frame&apos;s centre while it is shown (with --pictures).</source>
        <translation>每张图片显示时从画面中心缓慢放大（与 --pictures 一起用）。</translation>
    </message>
    <message>
        <source>Fade the music out to silence over its last 2 seconds (with --pictures and --music).</source>
        <translation>音乐在最后 2 秒渐渐淡出到无声（与 --pictures 和 --music 一起用）。</translation>
    </message>
    <message>
        <source>Play music shorter than the video again from its start until the end (with --pictures and --music).</source>
        <translation>音乐比视频短时从头再播放，直到视频结束（与 --pictures 和 --music 一起用）。</translation>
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
        <translation>把一个文件夹的图片做成幻灯片视频。

不带 --pictures 时打开窗口。工作文件夹中有模板 backpic.png（它的宽和高决定画面
尺寸：竖版照原样，横版把它横过来）、添加音乐用的 ffmpeg 程序，以及任务创建的文件
夹。每个生成的视频都保存在其中的 videos 文件夹，以生成时的本地日期和时间命名
（videos/2026-12-16 14.30.05.mp4），添加了音乐时带音乐。

工作文件夹就是程序启动时所在的文件夹，原样使用。带 --working-folder 或
--user-folder 时，程序改在那个文件夹中工作，缺少时先创建，并准备好：除非已有
backpic.png，否则复制安装的模板进去；除非已有 ffmpeg，否则创建指向安装的 ffmpeg
的链接。菜单项用 --user-folder 启动程序。

带 --pictures 和 --seconds 时，程序不开窗口、不需要显示器，运行一个任务：每条状态
文字和进度各占一行输出到标准输出，任务中止的原因输出到标准错误。任何文件被改动之前，
先检查图片文件夹和音乐文件。视频生成后，标准输出的最后一行是视频的路径。SIGTERM、
SIGINT 或 SIGHUP 像关闭窗口一样中止任务；视频已完整后才中止的任务仍保存该视频，
标准输出的最后一行同样是它的路径。

退出状态：视频生成时为 0；任务中止、音乐无法添加（保留无音乐的视频）、工作文件夹
无法准备或其中没有 backpic.png 时为 1；命令行有误、图片文件夹或音乐文件无法读取时
为 2；信号中止程序时为 128 + 信号编号。

环境变量：
  VEXILO_WORKING_FOLDER          --user-folder 的工作文件夹
                                 （默认：~/Vexilo）</translation>
    </message>
    <message>
        <source>Make a video of the pictures in &lt;folder&gt; without the window. Hidden entries, subfolders, videos and the other files beside photos are passed over.</source>
        <translation>不打开窗口，用 &lt;folder&gt; 中的图片制作视频。隐藏的项、子文件夹、视频和照片旁的其他文件会被跳过。</translation>
    </message>
    <message>
        <source>Show the pictures in the order of their names (name, the default) or in the order they were taken (date: by their EXIF date or Google Takeout .json; those without come last, by name) (with --pictures).</source>
        <translation>图片的播放顺序：按文件名（name，默认），或按拍摄时间（date：取自 EXIF 日期或 Google Takeout 的 .json；没有拍摄时间的排在最后，按文件名）（与 --pictures 一起使用）。</translation>
    </message>
    <message>
        <source>--order takes name or date, not &apos;%1&apos;.</source>
        <translation>--order 只接受 name 或 date，而不是“%1”。</translation>
    </message>
    <message>
        <source>Write each picture&apos;s words on it: its line in the picture folder&apos;s captions.txt (UTF-8; one line a picture, its file name, a colon and a blank, then the words, as in &quot;IMG_0001.jpg: At the lake&quot;; lines starting with # are passed over), else the description the photo carries (EXIF, XMP or Google Takeout .json) (with --pictures).</source>
        <translation>在每张图片上写它的文字：图片文件夹里 captions.txt 中它的那一行（UTF-8；一行一张图片：文件名、冒号和空格、文字，如“IMG_0001.jpg: 湖边的早晨”；以 # 开头的行略过），没有时用照片自带的说明（EXIF、XMP 或 Google Takeout 的 .json）（与 --pictures 一起使用）。</translation>
    </message>
    <message>
        <source>Write the day each picture was taken on it, after its words (from its EXIF date or Google Takeout .json) (with --pictures).</source>
        <translation>在每张图片的文字后写上它的拍摄日期（取自 EXIF 日期或 Google Takeout 的 .json）（与 --pictures 一起使用）。</translation>
    </message>
    <message>
        <source>Write &lt;text&gt; large over the first picture (with --pictures).</source>
        <translation>把 &lt;text&gt; 用大字写在第一张图片上（与 --pictures 一起使用）。</translation>
    </message>
</context>
<context>
    <name>Note</name>
    <message>
        <source>%1, %2</source>
        <extracomment>Names in a list.</extracomment>
        <translation>%1、%2</translation>
    </message>
    <message>
        <source>%1, …</source>
        <extracomment>A list of names that goes on.</extracomment>
        <translation>%1 等</translation>
    </message>
    <message>
        <source>passed over %1 file that is not a picture: %2</source>
        <translation>跳过了 %1 个不是图片的文件：%2</translation>
    </message>
    <message>
        <source>passed over %1 files that are not pictures: %2</source>
        <translation>跳过了 %1 个不是图片的文件：%2</translation>
    </message>
    <message>
        <source>%1 is cut short: its lower part is missing</source>
        <translation>%1 不完整：缺少下半部分</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <extracomment>One part of a note after another.</extracomment>
        <translation>%1；%2</translation>
    </message>
    <message>
        <source>passed over %1 folder: %2</source>
        <translation>跳过了 %1 个文件夹：%2</translation>
    </message>
    <message>
        <source>passed over %1 folders: %2</source>
        <translation>跳过了 %1 个文件夹：%2</translation>
    </message>
    <message>
        <source>%1 picture was left out: the video has room for %2</source>
        <translation>%1 张图片未放进视频：视频只放得下 %2 张</translation>
    </message>
    <message>
        <source>%1 pictures were left out: the video has room for %2</source>
        <translation>%1 张图片未放进视频：视频只放得下 %2 张</translation>
    </message>
    <message>
        <source>passed over captions.txt: line %1 is not UTF-8</source>
        <translation>跳过了 captions.txt：第 %1 行不是 UTF-8</translation>
    </message>
    <message>
        <source>captions.txt names %1 picture that is not there: %2</source>
        <translation>captions.txt 写了 %1 张不存在的图片：%2</translation>
    </message>
    <message>
        <source>captions.txt names %1 pictures that are not there: %2</source>
        <translation>captions.txt 写了 %1 张不存在的图片：%2</translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>未知选项“%1”。</translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation>未知选项：%1。</translation>
    </message>
    <message>
        <source>Missing value after &apos;%1&apos;.</source>
        <translation>“%1”后面缺少值。</translation>
    </message>
    <message>
        <source>Unexpected value after &apos;%1&apos;.</source>
        <translation>“%1”后面多了一个值。</translation>
    </message>
    <message>
        <source>Usage: %1</source>
        <translation>用法：%1</translation>
    </message>
    <message>
        <source>[options]</source>
        <translation>[选项]</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>选项：</translation>
    </message>
</context>
<context>
    <name>Reason</name>
    <message>
        <source>vexilo: the job stopped:</source>
        <translation>vexilo: 任务已中止:</translation>
    </message>
    <message>
        <source>vexilo: adding the music failed:</source>
        <translation>vexilo: 添加音乐失败:</translation>
    </message>
    <message>
        <source>music:</source>
        <translation>音乐:</translation>
    </message>
    <message>
        <source>vexilo: the job was stopped; its finished video is kept:</source>
        <translation>vexilo: 任务已中止；已完成的视频已保存:</translation>
    </message>
    <message>
        <source>vexilo: the job was stopped before its music was added; its video without music is kept:</source>
        <translation>vexilo: 任务在添加音乐前已中止；没有音乐的视频已保存:</translation>
    </message>
    <message>
        <source>FFmpeg cannot read it as sound</source>
        <translation>FFmpeg 无法把它当作声音读取</translation>
    </message>
    <message>
        <source>it holds no sound</source>
        <translation>其中没有声音</translation>
    </message>
    <message>
        <source>FFmpeg has no decoder for its sound</source>
        <translation>FFmpeg 没有能解码其声音的解码器</translation>
    </message>
    <message>
        <source>no sound could be decoded from its start</source>
        <translation>无法从其开头解码出声音</translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>当前进度%1%</source>
        <translation>当前进度%1%</translation>
    </message>
    <message>
        <source>清理文件残留~</source>
        <translation>清理文件残留~</translation>
    </message>
    <message>
        <source>清理完成~</source>
        <translation>清理完成~</translation>
    </message>
    <message>
        <source>设置文件夹 ~</source>
        <translation>设置文件夹 ~</translation>
    </message>
    <message>
        <source>设置完成~</source>
        <translation>设置完成~</translation>
    </message>
    <message>
        <source>图片处理~</source>
        <translation>图片处理~</translation>
    </message>
    <message>
        <source>处理完成~</source>
        <translation>处理完成~</translation>
    </message>
    <message>
        <source>源文件生成~</source>
        <translation>源文件生成~</translation>
    </message>
    <message>
        <source>生成完成~</source>
        <translation>生成完成~</translation>
    </message>
    <message>
        <source>生成视频，耐心等待~</source>
        <translation>生成视频，耐心等待~</translation>
    </message>
    <message>
        <source>添加音乐失败~</source>
        <translation>添加音乐失败~</translation>
    </message>
    <message>
        <source>开始添加音乐~</source>
        <translation>开始添加音乐~</translation>
    </message>
    <message>
        <source>添加完成~</source>
        <translation>添加完成~</translation>
    </message>
    <message>
        <source>另一个任务正在使用此文件夹~</source>
        <translation>另一个任务正在使用此文件夹~</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>图片文件夹名</source>
        <translation>图片文件夹名</translation>
    </message>
    <message>
        <source>背景音乐名</source>
        <translation>背景音乐名</translation>
    </message>
    <message>
        <source>1.选择图片文件夹</source>
        <translation>1.选择图片文件夹</translation>
    </message>
    <message>
        <source>   2.输入视频时间(秒):</source>
        <translation>   2.输入视频时间(秒):</translation>
    </message>
    <message>
        <source>3.开始生成视频   </source>
        <translation>3.开始生成视频   </translation>
    </message>
    <message>
        <source>添加背景音频(可选)</source>
        <translation>添加背景音频(可选)</translation>
    </message>
    <message>
        <source>选择视频样式</source>
        <translation>选择视频样式</translation>
    </message>
    <message>
        <source>横版</source>
        <translation>横版</translation>
    </message>
    <message>
        <source>竖版</source>
        <translation>竖版</translation>
    </message>
    <message>
        <source>请按步骤开始~</source>
        <translation>请按步骤开始~</translation>
    </message>
    <message>
        <source>视频保存在:</source>
        <translation>视频保存在:</translation>
    </message>
    <message>
        <source>点击打开文件夹</source>
        <translation>点击打开文件夹</translation>
    </message>
    <message>
        <source>请输入视频时间(秒)~</source>
        <translation>请输入视频时间(秒)~</translation>
    </message>
    <message>
        <source>转场淡化</source>
        <translation>转场淡化</translation>
    </message>
    <message>
        <source>换图片时用半秒从一张淡化到下一张</source>
        <translation>换图片时用半秒从一张淡化到下一张</translation>
    </message>
    <message>
        <source>缓慢推近</source>
        <translation>缓慢推近</translation>
    </message>
    <message>
        <source>每张图片在显示时从画面中心缓慢放大</source>
        <translation>每张图片在显示时从画面中心缓慢放大</translation>
    </message>
    <message>
        <source>音乐淡出</source>
        <translation>音乐淡出</translation>
    </message>
    <message>
        <source>音乐在最后2秒渐渐变为无声</source>
        <translation>音乐在最后2秒渐渐变为无声</translation>
    </message>
    <message>
        <source>音乐循环</source>
        <translation>音乐循环</translation>
    </message>
    <message>
        <source>音乐比视频短时从头再播放，直到视频结束</source>
        <translation>音乐比视频短时从头再播放，直到视频结束</translation>
    </message>
    <message>
        <source>请选择音乐文件~</source>
        <translation>请选择音乐文件~</translation>
    </message>
    <message>
        <source>请选择图片文件夹~</source>
        <translation>请选择图片文件夹~</translation>
    </message>
    <message>
        <source>还需不到1分钟</source>
        <translation>还需不到1分钟</translation>
    </message>
    <message>
        <source>大约还需%1分钟</source>
        <translation>大约还需%1分钟</translation>
    </message>
    <message>
        <source>视频已保存为:
%1</source>
        <translation>视频已保存为:
%1</translation>
    </message>
    <message>
        <source>正在生成视频，要停止并关闭吗？</source>
        <translation>正在生成视频，要停止并关闭吗？</translation>
    </message>
    <message>
        <source>图片文字</source>
        <translation>图片文字</translation>
    </message>
    <message>
        <source>在每张图片上写它的文字：图片文件夹里 captions.txt 中它的那一行（UTF-8，一行一张图片：文件名、冒号和空格、文字，如“IMG_0001.jpg: 湖边的早晨”；以 # 开头的行略过），没有时用照片自带的说明（EXIF、XMP 或 Google Takeout .json）</source>
        <translation>在每张图片上写它的文字：图片文件夹里 captions.txt 中它的那一行（UTF-8，一行一张图片：文件名、冒号和空格、文字，如“IMG_0001.jpg: 湖边的早晨”；以 # 开头的行略过），没有时用照片自带的说明（EXIF、XMP 或 Google Takeout .json）</translation>
    </message>
    <message>
        <source>拍摄日期</source>
        <translation>拍摄日期</translation>
    </message>
    <message>
        <source>在每张图片的文字后写上它的拍摄日期</source>
        <translation>在每张图片的文字后写上它的拍摄日期</translation>
    </message>
    <message>
        <source>顺序:</source>
        <translation>顺序:</translation>
    </message>
    <message>
        <source>按文件名</source>
        <translation>按文件名</translation>
    </message>
    <message>
        <source>按拍摄时间</source>
        <translation>按拍摄时间</translation>
    </message>
    <message>
        <source>按拍摄时间：按 EXIF 日期或 Google Takeout .json，没有日期的按文件名排在最后</source>
        <translation>按拍摄时间：按 EXIF 日期或 Google Takeout .json，没有日期的按文件名排在最后</translation>
    </message>
    <message>
        <source>标题:</source>
        <translation>标题:</translation>
    </message>
    <message>
        <source>写在第一张图片上，字比图片文字大</source>
        <translation>写在第一张图片上，字比图片文字大</translation>
    </message>
</context>
</TS>
